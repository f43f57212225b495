/*
 * Lets an organization list, create, re-scope and revoke its API tokens. Handlers take the
 * workspace from the context and pass its id to the token store with each call, and a false result
 * from the store becomes a 404. Creating a token and changing its scopes share one validator, so
 * both accept the same scope lists. The token text leaves in the answer to its creation, while
 * listings show a masked prefix. The function at the end also registers the other integration
 * routes.
 */
#include <algorithm>

#include "auth/crypto.h"
#include "integrations/api_tokens.h"
#include "integrations/routes.h"
#include "tickets/wire_values.h"

namespace quelt::integrations {
namespace {

using nlohmann::json;

integration_store& store(context& ctx) { return ctx.svc.store.integrations(); }

json time_or_null(const std::optional<int64_t>& t) { return t ? json(tickets::iso_time(*t)) : json(nullptr); }

// Builds the view shared by listing and creation. It leaves out the digest, and generate_token
// adds the plain text itself, so a field added here shows up in both answers.
json token_json(const api_token_record& t) {
    json seen = json::array();
    for (const auto& s : t.seen)
        seen.push_back({{"scope", s.scope}, {"last_seen_at", tickets::iso_time(s.last_seen_at)}});
    // A token without a scope list is reported as scopes_assigned false and scopes null, which a
    // client can tell apart from a list.
    return {{"id", t.id},
            {"name", t.name},
            {"masked", masked_token(t.prefix)},
            {"scopes_assigned", t.scopes.has_value()},
            {"scopes", t.scopes ? json(*t.scopes) : json(nullptr)},
            {"observed_scopes", std::move(seen)},
            {"created_at", tickets::iso_time(t.created_at)},
            {"last_used_at", time_or_null(t.last_used_at)},
            {"revoked", t.revoked_at.has_value()}};
}

// A non-empty list of catalogue scopes, kept in catalogue order without repeats.
http::outcome<std::vector<std::string>> read_scopes(const json& body) {
    if (!body.contains("scopes") || !body["scopes"].is_array() || body["scopes"].empty())
        return http::http_error{422, "Select at least one permission for this token."};
    // Unknown scopes are collected rather than refused at the first one, so a single answer names
    // several of them.
    std::vector<std::string> unknown;
    for (const auto& s : body["scopes"]) {
        if (!s.is_string()) return http::http_error{422, "scopes must be a list of permission ids"};
        if (!known_scope(s.get<std::string>())) unknown.push_back(s.get<std::string>());
    }
    if (!unknown.empty()) {
        std::string names;
        for (const auto& u : unknown) names += (names.empty() ? "" : ", ") + u;
        return http::http_error{422, "Unknown permission: " + names.substr(0, 200)};
    }
    // Walking the catalogue instead of the input gives both the order and the removal of repeats:
    // with a catalogue of a, b, c, the input [c, a, c] becomes [a, c].
    std::vector<std::string> out;
    for (const auto& s : scope_catalogue())
        if (std::find(body["scopes"].begin(), body["scopes"].end(), s) != body["scopes"].end())
            out.push_back(s);
    return out;
}

http::response list_tokens(context& ctx) {
    json items = json::array();
    for (const auto& t : store(ctx).list_tokens(ctx.workspace->id)) items.push_back(token_json(t));
    return http::json_response(200, {{"success", true}, {"data", std::move(items)}});
}

http::response generate_token(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    // The type is tested first because value() with a string default throws when the field holds
    // another type. A missing or non-string name becomes empty and is refused below.
    std::string name = body->value("name", json("")).is_string() ? body->value("name", "") : "";
    // A name of blanks only is handled too: the search returns npos, so everything is erased, and
    // on the empty string the next line computes npos + 1, which is 0, and erases nothing.
    name.erase(0, name.find_first_not_of(" \t\r\n"));
    name.erase(name.find_last_not_of(" \t\r\n") + 1);
    if (name.empty()) return http::error_response(422, "Give the token a name");
    if (name.size() > 100) return http::error_response(422, "The token name must be at most 100 characters");
    auto scopes = read_scopes(*body);
    if (!scopes) return scopes.to_response();
    // Minting waits until name and scopes have passed. The record takes the prefix and digest but
    // not the text.
    auto minted = mint_token();
    api_token_record t;
    t.id = new_uuid();
    t.workspace_id = ctx.workspace->id;
    t.name = name;
    t.prefix = minted.prefix;
    t.digest = minted.digest;
    t.owner_user_id = ctx.user->user_id;
    t.scopes = std::move(*scopes);
    t.created_at = ctx.now();
    store(ctx).create_token(t);
    auto data = token_json(t);
    // The record has no copy of the text, so this answer is where the caller must pick it up.
    data["token"] = minted.text;
    return http::json_response(
        201, {{"success", true}, {"message", "API token generated"}, {"data", std::move(data)}});
}

http::response set_scopes(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto scopes = read_scopes(*body);
    if (!scopes) return scopes.to_response();
    // The validated list is passed as the whole new set, not as an addition, so a client must send
    // the scopes it wants to keep as well.
    if (!store(ctx).set_scopes(ctx.workspace->id, ctx.param("token_id"), *scopes))
        return http::error_response(404, "API token not found");
    return http::json_response(200, {{"success", true}, {"message", "Permissions updated"}});
}

http::response revoke_token(context& ctx) {
    if (!store(ctx).revoke(ctx.workspace->id, ctx.param("token_id"), ctx.now()))
        return http::error_response(404, "API token not found");
    return http::json_response(200, {{"success", true}, {"message", "API token revoked"}});
}

}  // namespace

// Listing needs read permission on the organization; the three routes that change tokens need
// update.
void register_token_routes(router& r) {
    r.get("/api/organizations/{wid}/api-tokens", need("organization", "read"), list_tokens);
    r.post("/api/organizations/{wid}/api-tokens", need("organization", "update"), generate_token);
    r.put("/api/organizations/{wid}/api-tokens/{token_id}/scopes", need("organization", "update"),
          set_scopes);
    r.del("/api/organizations/{wid}/api-tokens/{token_id}", need("organization", "update"), revoke_token);
}

void register_routes(router& r) {
    register_token_routes(r);
    register_public_api_routes(r);
    register_knowledge_routes(r);
    register_bridge_routes(r);
    register_webhook_routes(r);
}

}  // namespace quelt::integrations
