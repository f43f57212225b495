/*
 * Turns a request into a known user, then a workspace and membership, and answers whether that
 * member holds a permission. resolve_user comes first, because the workspace steps read ctx.user
 * unchecked; they in turn fill the workspace and membership that permitted() reads. Failures come
 * back as HTTP errors, 401 for the token and mostly 403 or 404 after it.
 */
#include "app/guards.h"

#include "auth/tokens.h"
#include "http/url.h"
#include "storage/storage.h"
#include "tickets/wire_values.h"

namespace quelt {
namespace {

std::optional<std::string> bearer_token(const http::request& req) {
    auto header = req.header("Authorization");
    // "Bearer " takes 7 characters, so anything under 8 has no room for a token.
    if (!header || header->size() < 8) return std::nullopt;
    if (http::ascii_lower(header->substr(0, 7)) != "bearer ") return std::nullopt;
    auto token = header->substr(7);
    // Drops extra spaces before the token. If there is nothing but spaces the search gives npos,
    // and erase empties the string, which the next line refuses.
    token.erase(0, token.find_first_not_of(' '));
    if (token.empty()) return std::nullopt;
    return token;
}

// The first source found wins, and an empty organization_id counts as absent. The result is
// nullopt when the token names no workspace either.
std::optional<std::string> requested_workspace(const context& ctx) {
    if (auto it = ctx.params.find("wid"); it != ctx.params.end()) return it->second;
    auto query = ctx.req.query_value("organization_id");
    if (query && !query->empty()) return query;
    return ctx.user->org_id;
}

// Expects id in lower case, since only the token's org_id is lowered for the comparison. A token
// without org_id skips that test and rests on membership. The context is filled after the last
// check, so a refusal leaves it unchanged.
http::outcome<bool> enter_workspace(context& ctx, const std::string& id) {
    if (ctx.user->org_id && http::ascii_lower(*ctx.user->org_id) != id) {
        return http::http_error{403, "Token belongs to another organization"};
    }
    auto access = ctx.svc.store.workspaces().find_access(id, ctx.user->user_id);
    if (!access) return http::http_error{404, "Organization not found"};
    if (!access->membership) return http::http_error{403, "You are not a member of this organization"};
    ctx.workspace = std::move(access->workspace);
    ctx.membership = std::move(access->membership);
    return true;
}

}  // namespace

http::outcome<identity> resolve_user(const http::request& req, services& svc) {
    auto token = bearer_token(req);
    if (!token) return http::http_error{401, "Missing bearer token"};
    auto now = svc.now();
    // A token already verified is answered from here, without checking its signature or claims
    // again.
    if (auto known = svc.tokens->find(*token, now)) return std::move(*known);
    auto checked = svc.signer.verify(*token, now);
    if (checked.failure == jwt_failure::expired) return http::http_error{401, "Token expired"};
    if (!checked.ok()) return http::http_error{401, "Invalid token"};
    auto who = identity_from_claims(checked.claims);
    if (!who) return http::http_error{401, "Invalid token"};
    // Kept together with its own expiry time, and only once both signature and claims have passed,
    // so a refused token is never remembered.
    svc.tokens->keep(*token, checked.claims["exp"].get<int64_t>(), *who);
    return std::move(*who);
}

http::outcome<bool> resolve_workspace(context& ctx) {
    auto target = requested_workspace(ctx);
    if (!target) return http::http_error{403, "A workspace token or organization_id is required"};
    return enter_workspace(ctx, http::ascii_lower(*target));
}

http::outcome<bool> resolve_ticket_workspace(context& ctx, const std::string& raw) {
    if (!tickets::is_uuid(raw)) return http::http_error{400, "Invalid ticket id"};
    auto ws = ctx.svc.store.chat().ticket_workspace(http::ascii_lower(raw));
    // Someone outside the ticket's workspace learns no more than for an id that does not exist.
    if (!ws) return http::http_error{404, "Ticket not found"};
    auto in = enter_workspace(ctx, *ws);
    // Replaces whatever enter_workspace answered, including its 403s, with the answer for an
    // unknown ticket.
    if (!in) return http::http_error{404, "Ticket not found"};
    return in;
}

http::http_error missing_permission(std::string_view resource, std::string_view action) {
    return {403, "You do not have the " + std::string(resource) + ":" + std::string(action) + " permission"};
}

bool permitted(const context& ctx, std::string_view resource, std::string_view action) {
    // Owners pass before the store is asked, so their role's permissions do not matter here.
    if (ctx.membership->is_owner) return true;
    return ctx.svc.store.workspaces().has_permission(ctx.workspace->id, ctx.user->user_id,
                                                     std::string(resource), std::string(action));
}

}  // namespace quelt
