/*
 * Opens a new workspace for a signed-in user. The body is read into a creation_request and
 * checked, then the workspace, its roles, the owner's membership, a contact profile, default
 * statuses and SLA policies are stored in one transaction. A taken nickname is looked for twice,
 * before the transaction and after a failed one, and both give the same 409.
 */
#include "accounts/account_rules.h"
#include "accounts/routes.h"
#include "accounts/workspace_setup.h"
#include "auth/crypto.h"
#include "auth/tokens.h"

namespace quelt::accounts {
namespace {

struct creation_request {
    std::string app_id, name, nick_name, email, phone_number;
    nlohmann::json address = nlohmann::json::object();
};

creation_request read_request(const nlohmann::json& body) {
    creation_request r{text_field(body, "app_id"), trimmed(text_field(body, "name")),
                       trimmed(text_field(body, "nick_name")), normalise_email(text_field(body, "email")),
                       trimmed(text_field(body, "phone_number"))};
    // Keys come from a fixed list, so others are dropped and a missing or non-text one becomes "".
    // {"city": "Oslo", "zip": "1"} gives city "Oslo", six empty members and no zip. Without an
    // address object the result stays {}.
    auto it = body.find("address");
    if (it != body.end() && it->is_object()) {
        for (const char* key :
             {"line1", "line2", "city", "region", "postal_code", "country_id", "attribute_id"})
            r.address[key] = trimmed(text_field(*it, key));
    }
    return r;
}

std::optional<std::string> request_problem(const services& svc, const creation_request& r) {
    if (r.app_id != svc.config.app_id) return "Unknown app_id.";
    if (auto why = nickname_problem(r.nick_name)) return why;
    auto length = r.name.size();
    if (length < 4 || length > 50) return "Organization name must be 4 to 50 characters.";
    // Read as unsigned char because a signed one would make UTF-8 bytes negative: 0xC3, the first
    // byte of "é", would be -61, below 0x20, and the name refused.
    for (unsigned char c : r.name)
        if (c < 0x20 || c == 0x7f) return "Organization name cannot hold control characters.";
    if (!valid_email(r.email)) return "Please enter a valid email address.";
    if (r.phone_number.empty()) return "Phone number is required.";
    return std::nullopt;
}

http::response refused(int status, const std::string& why) {
    return http::json_response(
        status, {{"success", false}, {"message", "Failed to create organization"}, {"errors", why}});
}

// Usable at once: the owner administers it, and tickets find their statuses and SLA policies.
http::response create_workspace(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto r = read_request(*body);
    if (auto why = request_problem(ctx.svc, r)) return refused(422, *why);
    // Answers the plain case without opening a transaction. It reserves nothing, so the name can
    // still go before the insert.
    if (ctx.svc.store.workspaces().find_workspace_by_nick(r.nick_name))
        return refused(409, "This nick name is taken; choose another.");
    workspace_record w{new_uuid(), r.nick_name, r.name, "", r.app_id, ctx.user->user_id};
    try {
        // All or nothing: a workspace without its owner, roles or statuses would be unusable.
        ctx.svc.store.atomically([&] {
            // Must come first: it stores the workspace the later rows refer to, and makes the role
            // id that add_member gives the owner.
            auto roles = create_workspace_with_roles(ctx.svc, w);
            ctx.svc.store.workspaces().add_member(w.id, w.owner_user_id, roles.admin, ctx.now());
            ctx.svc.store.accounts().save_workspace_profile(w.id, r.email, r.phone_number, r.address.dump());
            create_default_statuses(ctx.svc, w.id);
            create_default_sla_policies(ctx.svc, w.id);
        });
    } catch (const std::exception&) {
        // Another request took the nickname since the check above.
        if (ctx.svc.store.workspaces().find_workspace_by_nick(r.nick_name))
            return refused(409, "This nick name is taken; choose another.");
        // The nickname is still free, so the failure had another cause and goes on to the caller
        // instead of being reported as a conflict.
        throw;
    }
    return http::json_response(201, {{"success", true},
                                     {"message", "Organization created"},
                                     {"data", workspace_json(w, ctx.svc.config.public_url)}});
}

}  // namespace

void register_workspace_routes(router& r) {
    // No membership can be asked for, as the workspace does not exist yet; the handler relies on
    // ctx.user alone.
    r.post("/api/organization/create", allow::signed_in, create_workspace);
}

}  // namespace quelt::accounts
