/*
 * Serves the HTTP routes for a workspace's staff: listing, reading, editing and removing agents,
 * and inviting new ones by mail. An invitation is stored under the digest of a random token while
 * the mail carries the token itself; accepting it hashes the token again to find the record and
 * then makes the signed-in user a member. Inviting and editing share one body parser and one check
 * on which roles the caller may hand out. Handlers rely on the guard given at registration, since
 * they read the workspace, user and membership from the context without testing them.
 */
#include <sodium.h>

#include "accounts/account_rules.h"
#include "accounts/mail.h"
#include "app/paging.h"
#include "auth/crypto.h"
#include "http/url.h"
#include "team/grants.h"
#include "team/routes.h"
#include "team/team_filter.h"

namespace quelt::team {
namespace {

// An invitation token is kept as the hex of its SHA-256: text on every database, and never the
// token itself.
std::string token_digest(std::string_view token) {
    // sodium_bin2hex ends its output with a NUL, so the buffer has one character more than the hex
    // needs: 32 digest bytes give 64 digits in a buffer of 65. The pop_back below drops that NUL,
    // which would otherwise become part of the stored key.
    auto digest = sha256(token);
    std::string hex(digest.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(digest.data()),
                   digest.size());
    hex.pop_back();
    return hex;
}

using nlohmann::json;

// Pickers load the whole staff in one page: the inbox's assignee filter, the team member editor.
constexpr int max_agents_page = 500;
constexpr size_t max_search = 200;
// In seconds, added to ctx.now() when inviting. The mail text spells out "7 days" itself, so the
// two must change together.
constexpr int64_t invitation_lifetime = 7 * 24 * 3600;

// The id and the name each go out under two keys with the same value. Absent optionals become JSON
// null, except that an owner without a role gets the role name "Owner".
json agent_json(const agent_record& a) {
    auto optional = [](const std::optional<std::string>& v) { return v ? json(*v) : json(); };
    return {{"id", a.id},
            {"user_id", a.id},
            {"email", a.email},
            {"name", a.name},
            {"user_name", a.name},
            {"username", a.username},
            {"role_id", optional(a.role_id)},
            {"role_name", a.is_owner && !a.role_name ? json("Owner") : optional(a.role_name)},
            {"participant_type", a.participant_type},
            {"is_owner", a.is_owner}};
}

team_store& store(context& ctx) { return ctx.svc.store.team(); }
// Lower-cased so that the id compares equal to stored ids whatever case the URL used; edit_agent
// also compares it with the caller's own id.
std::string agent_param(context& ctx) { return http::ascii_lower(ctx.param("agent_id")); }

// A missing q is treated like an empty one, and the limit applies after trimming, so surrounding
// blanks do not count.
http::outcome<std::string> search_text(context& ctx) {
    auto q = accounts::trimmed(ctx.req.query_value("q").value_or(""));
    if (q.size() > max_search) return http::http_error{400, "q must be at most 200 characters"};
    return q;
}

// A page of the staff members `keep` accepts, in the directory's order: a staff is small enough
// to narrow after reading it whole.
template <class Keep>
http::response narrowed_agents(context& ctx, const std::string& q, const paging& p, Keep keep) {
    auto found = store(ctx).list_agents(ctx.workspace->id, q, 1, 100000);
    auto items = json::array();
    int64_t total = 0;
    for (const auto& a : found.items) {
        if (!keep(a)) continue;
        // total counts the accepted agents seen so far, so it gives both the page of this one and,
        // after the loop, the total for the envelope. With limit 20 and page 2, the agents counted
        // 20 to 39 satisfy n / 20 + 1 == 2. Agents on other pages are still counted, which is why
        // the loop does not stop early.
        if (total++ / p.limit + 1 == p.page) items.push_back(agent_json(a));
    }
    return http::json_response(200, list_envelope(std::move(items), p, total));
}

http::response list_agents(context& ctx) {
    auto p = read_paging(ctx.req, 20, max_agents_page);
    if (!p) return p.to_response();
    auto q = search_text(ctx);
    if (!q) return q.to_response();
    // Two layers: the outer result fails when the team filter of the request is refused, the inner
    // one is empty when no team was asked for.
    auto team = requested_team(ctx);
    if (!team) return team.to_response();
    // With a team the filter runs here, over the whole staff, so that pages and total cover only
    // its members. Without one the store does the paging.
    if (*team) {
        const auto& ids = **team;
        return narrowed_agents(ctx, *q, *p, [&](const agent_record& a) { return ids.count(a.id) > 0; });
    }
    auto found = store(ctx).list_agents(ctx.workspace->id, *q, p->page, p->limit);
    auto items = json::array();
    for (const auto& a : found.items) items.push_back(agent_json(a));
    return http::json_response(200, list_envelope(std::move(items), *p, found.total));
}

// Watchers follow tickets but are never given one.
http::response assignable_agents(context& ctx) {
    auto p = read_paging(ctx.req, 50, max_agents_page);
    if (!p) return p.to_response();
    auto q = search_text(ctx);
    if (!q) return q.to_response();
    // Type 2 is an agent, type 1 a watcher.
    return narrowed_agents(ctx, *q, *p, [](const agent_record& a) { return a.participant_type == 2; });
}

http::response get_agent(context& ctx) {
    auto agent = store(ctx).find_agent(ctx.workspace->id, agent_param(ctx));
    if (!agent) return http::error_response(404, "Agent not found");
    return http::json_response(200, {{"success", true}, {"data", agent_json(*agent)}});
}

// What inviting and editing accept. Editing writes both optional fields back, so a body that
// leaves out role_id asks for no role, and one that leaves out participant_type asks for type 2.
struct agent_body {
    std::string email;
    std::optional<std::string> role_id;
    int participant_type = 2;
};

http::outcome<agent_body> read_agent_body(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.error();
    const auto& b = *body;
    agent_body out;
    if (!b.contains("email") || !b["email"].is_string()) return http::http_error{400, "email is required"};
    // Normalised before validation and storage, so later comparisons with an account's address
    // need only normalise the other side.
    out.email = accounts::normalise_email(b["email"].get<std::string>());
    if (!accounts::valid_email(out.email)) return http::http_error{400, "Enter a valid e-mail address"};
    if (b.contains("role_id") && !b["role_id"].is_null()) {
        if (!b["role_id"].is_string()) return http::http_error{400, "role_id must be text"};
        auto role = http::ascii_lower(b["role_id"].get<std::string>());
        // An empty string means no role, the same as null or an absent key.
        if (!role.empty()) out.role_id = std::move(role);
    }
    if (b.contains("participant_type") && !b["participant_type"].is_null()) {
        const auto& t = b["participant_type"];
        // Accepts a number or its text, so 2 and "2" are equal. Text without a leading number
        // makes atoi return 0, and other JSON types give 0 too; the check below refuses both.
        int type = t.is_number_integer() ? t.get<int>()
                   : t.is_string()       ? std::atoi(t.get<std::string>().c_str())
                                         : 0;
        if (type != 1 && type != 2)
            return http::http_error{400, "participant_type must be 1 (watcher) or 2 (agent)"};
        out.participant_type = type;
    }
    return out;
}

// Members other than the owner may hand out only roles whose permissions they hold themselves.
std::optional<http::response> refuse_role_grant(context& ctx, const std::optional<std::string>& role_id) {
    // Giving no role hands out no permissions, so it needs no check.
    if (!role_id || ctx.membership->is_owner) return std::nullopt;
    // Comes first because role_permission_ids takes only the role's id: this lookup is what ties
    // the role to the current workspace.
    if (!store(ctx).find_role(ctx.workspace->id, *role_id)) return http::error_response(400, "Unknown role");
    if (may_grant(ctx, store(ctx).role_permission_ids(*role_id))) return std::nullopt;
    return http::error_response(403, "You can only give roles whose permissions you hold yourself");
}

// Turns a store result into an error answer. Callers handle done themselves, so reaching it here
// is answered with a 500.
http::response agent_failure(agent_change c) {
    switch (c) {
        case agent_change::not_found:
            return http::error_response(404, "Agent not found");
        case agent_change::no_role:
            return http::error_response(400, "Unknown role");
        case agent_change::already_member:
            return http::error_response(409, "This address already belongs to a member");
        case agent_change::done:
            break;
    }
    return http::error_response(500, "Unexpected agent change");
}

std::string invitation_mail(context& ctx, const std::string& token) {
    const auto& cfg = ctx.svc.config;
    // Links lead to the first configured web origin, or to the server's public URL when none is
    // configured.
    std::string base = cfg.web_origins.empty() ? cfg.public_url : cfg.web_origins.front();
    return "You are invited to the helpdesk workspace \"" + ctx.workspace->name + "\" on Quelt Desk.\n\n" +
           "Sign in (or sign up) with this address, then open:\n" + base +
           "/invitations/accept?token=" + token + "\n\nor enter this invitation code in Quelt Desk:\n" +
           token + "\n\nThe invitation is valid for 7 days. If you did not expect it, ignore this message.\n";
}

http::response invite_agent(context& ctx) {
    auto body = read_agent_body(ctx);
    if (!body) return body.to_response();
    if (auto no = refuse_role_grant(ctx, body->role_id)) return *no;
    // The plain token leaves this function only through the mail: the record gets its digest, and
    // the response names just the id, address and expiry.
    auto token = random_token(24);
    invitation_record inv{new_uuid(),
                          ctx.workspace->id,
                          body->email,
                          body->role_id,
                          body->participant_type,
                          token_digest(token),
                          ctx.user->user_id,
                          ctx.now() + invitation_lifetime};
    // Saved before the mail is queued, so a refused invitation sends nothing and a mailed token
    // has a record to match.
    auto saved = store(ctx).save_invitation(inv, ctx.now());
    if (saved != agent_change::done) return agent_failure(saved);
    ctx.svc.store.accounts().enqueue_mail(
        accounts::make_mail(body->email, "Invitation to " + ctx.workspace->name, invitation_mail(ctx, token)),
        ctx.now());
    // The mail is already queued at this point; the hook only prompts the mailer and may be unset.
    if (ctx.svc.wake_mailer) ctx.svc.wake_mailer();
    return http::json_response(
        201, {{"success", true},
              {"message", "Invitation sent"},
              {"data", {{"id", inv.id}, {"email", inv.email}, {"expires_at", inv.expires_at}}}});
}

// Changes an agent's role and type. The checks run from the target to the caller: the agent must
// exist, the address must stay the same, only an owner touches an owner, and other members cannot
// alter their own role or type. The store is written only after all of them pass.
http::response edit_agent(context& ctx) {
    auto id = agent_param(ctx);
    auto agent = store(ctx).find_agent(ctx.workspace->id, id);
    if (!agent) return http::error_response(404, "Agent not found");
    auto body = read_agent_body(ctx);
    if (!body) return body.to_response();
    // The address is the agent's own sign-in; changing it here would hand their account to whoever
    // controls the new one.
    if (body->email != accounts::normalise_email(agent->email))
        return http::error_response(400,
                                    "An agent's e-mail is their sign-in: they change it in their profile");
    if (agent->is_owner && !ctx.membership->is_owner)
        return http::error_response(403, "Only the owner edits the owner");
    // Compares with the stored values, so members may still send their own record back unchanged.
    if (id == ctx.user->user_id && !ctx.membership->is_owner &&
        (body->role_id != agent->role_id || body->participant_type != agent->participant_type))
        return http::error_response(403, "You cannot change your own role or type");
    // Only a new role counts as a grant. Someone can thus change the type of an agent whose role
    // exceeds their own, as long as the role stays as it is.
    if (body->role_id != agent->role_id)
        if (auto no = refuse_role_grant(ctx, body->role_id)) return *no;
    auto done = store(ctx).update_agent(ctx.workspace->id, id, body->role_id, body->participant_type);
    if (done != agent_change::done) return agent_failure(done);
    return http::json_response(200, {{"success", true}, {"message", "Agent updated"}});
}

http::response remove_agent(context& ctx) {
    auto id = agent_param(ctx);
    auto agent = store(ctx).find_agent(ctx.workspace->id, id);
    if (!agent) return http::error_response(404, "Agent not found");
    if (agent->is_owner) return http::error_response(409, "The workspace's owner cannot be removed");
    // The store has the last word, as the member may have gone since the lookup above.
    if (!store(ctx).remove_agent(ctx.workspace->id, id, ctx.now()))
        return http::error_response(404, "Agent not found");
    // Done after the removal has succeeded, so a refused request leaves the member's connections
    // open. The hook may be unset.
    if (ctx.svc.close_member_sockets) ctx.svc.close_member_sockets(ctx.workspace->id, id);
    return http::json_response(200, {{"success", true}, {"message", "Agent removed"}});
}

// The invitee signs in with the invited address and sends the token from the mail.
http::response accept_invitation(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    if (!body->contains("token") || !(*body)["token"].is_string())
        return http::error_response(400, "token is required");
    // Trimmed because the code may be pasted by hand, then hashed the same way as when inviting,
    // since only the digest can be looked up. Unknown, used and expired tokens share one answer.
    auto inv = store(ctx).find_invitation(
        token_digest(accounts::trimmed((*body)["token"].get<std::string>())), ctx.now());
    if (!inv) return http::error_response(404, "This invitation is unknown, used or expired");
    // Holding the token is not enough: the account must have the invited address. inv->email was
    // normalised when the invitation was made.
    if (accounts::normalise_email(ctx.user->email) != inv->email)
        return http::error_response(403, "This invitation is for another e-mail address");
    auto done = store(ctx).accept_invitation(*inv, ctx.user->user_id, ctx.now());
    if (done != agent_change::done) return agent_failure(done);
    auto ws = ctx.svc.store.workspaces().find_workspace(inv->workspace_id);
    json data = {{"organization_id", inv->workspace_id}};
    // Added only when the workspace is found; the join itself is already complete, so a failed
    // lookup does not turn into an error.
    if (ws) data["nick_name"] = ws->nick_name;
    return http::json_response(200,
                               {{"success", true}, {"message", "You joined the workspace"}, {"data", data}});
}

}  // namespace

// Each workspace route names the permission it needs. The picker of assignable agents asks for
// ticket read instead of agent read, so people who work on tickets can use it without access to
// the staff pages. Accepting an invitation needs only a sign-in and has no workspace in its path:
// the invitee is not a member yet, and the token determines the workspace.
void register_routes(router& r) {
    r.get("/api/organizations/{wid}/agent", need("agent", "read"), list_agents);
    r.post("/api/organizations/{wid}/agent", need("agent", "create"), invite_agent);
    r.get("/api/organizations/{wid}/agent/assignable", need("ticket", "read"), assignable_agents);
    r.get("/api/organizations/{wid}/agent/{agent_id}", need("agent", "read"), get_agent);
    r.put("/api/organizations/{wid}/agent/{agent_id}", need("agent", "update"), edit_agent);
    r.del("/api/organizations/{wid}/agent/{agent_id}", need("agent", "delete"), remove_agent);
    r.post("/api/invitations/accept", allow::signed_in, accept_invitation);
    register_role_routes(r);
    register_team_routes(r);
    register_availability_routes(r);
}

}  // namespace quelt::team
