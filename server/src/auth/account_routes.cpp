/*
 * Serves the JSON endpoints a client uses once somebody has signed in: renewing tokens, describing
 * the account, listing workspaces and issuing a token bound to one workspace. The handlers keep no
 * state of their own; they read through ctx.svc.store and turn failed lookups into error
 * responses. The signed-in handlers dereference ctx.user unchecked, so their routes depend on
 * allow::signed_in.
 */
#include "auth/crypto.h"
#include "auth/routes.h"
#include "auth/tokens.h"
#include "http/url.h"

namespace quelt::auth {
namespace {

// The default branch answers the remaining verdicts with a neutral text; rotate does not get here
// because refresh tests for it first.
const char* refusal_text(refresh_verdict v) {
    switch (v) {
        case refresh_verdict::refuse_revoked:
            return "Refresh token revoked";
        case refresh_verdict::refuse_expired:
            return "Refresh token expired";
        case refresh_verdict::refuse_reused_in_grace:
            return "Refresh token already used";
        case refresh_verdict::revoke_family:
            return "Refresh token reuse detected; the sign-in was revoked";
        default:
            return "Invalid refresh token";
    }
}

// The type is matched as a lower-cased prefix, so "Application/JSON; charset=utf-8" passes. For
// X-Requested-With, presence is enough, whatever the value.
bool json_or_custom_header(const http::request& req) {
    auto type = http::ascii_lower(req.header("Content-Type").value_or(""));
    return type.rfind("application/json", 0) == 0 || req.header("X-Requested-With").has_value();
}

// Swaps the presented refresh token for a new one and adds a fresh access token. A token in the
// body wins; the cookie is consulted when the body has none, or an empty or non-string one.
http::response refresh(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    std::string presented;
    if (auto it = body->find("refresh_token"); it != body->end() && it->is_string())
        presented = it->get<std::string>();
    if (presented.empty()) {
        presented = ctx.req.cookie("refresh_token").value_or("");
        // A cross-site form can post text/plain with the browser's cookies but cannot set a JSON type
        // or a custom header without a preflight, which only allowed origins pass.
        if (!presented.empty() && !json_or_custom_header(ctx.req)) {
            return http::error_response(400, "Refresh by cookie needs a JSON request or X-Requested-With");
        }
    }
    if (presented.empty()) return http::error_response(401, "Refresh token required");
    // The store receives digests of both tokens. The plain text of the new one goes out in the
    // answer alone, so it cannot be looked up and sent again later.
    std::string next = random_token();
    refresh_policy policy{ctx.svc.config.refresh_grace, ctx.svc.config.refresh_token_ttl};
    auto outcome = ctx.svc.store.auth().rotate_refresh_token(secret_digest(presented), secret_digest(next),
                                                             policy, ctx.now());
    if (outcome.verdict != refresh_verdict::rotate)
        return http::error_response(401, refusal_text(outcome.verdict));
    auto user = ctx.svc.store.auth().find_user(outcome.user_id);
    if (!user) return http::error_response(401, "The account no longer exists");
    auto res = http::json_response(200, {{"success", true},
                                         {"access_token", issue_access_token(ctx.svc, *user)},
                                         {"refresh_token", next},
                                         {"token_type", "Bearer"},
                                         {"expires_in", ctx.svc.config.access_token_ttl}});
    // The body holds live tokens, which no cache may keep.
    res.set_header("Cache-Control", "no-store");
    return res;
}

http::response current_user(context& ctx) {
    auto user = ctx.svc.store.auth().find_user(ctx.user->user_id);
    if (!user) return http::error_response(401, "The account no longer exists");
    auto data = user_json(*user);
    auto contact = ctx.svc.store.accounts().contact_of(user->id);
    // The three opening braces make an array holding one object; with two, it would be an array of
    // two name and value arrays.
    data["emails"] = nlohmann::json::array({{{"email", user->email}, {"is_primary", true}}});
    data["phone_numbers"] = nlohmann::json::array();
    if (!contact.phone_number.empty()) {
        data["phone_numbers"].push_back(
            {{"number", contact.phone_number}, {"country_id", contact.country_id}, {"is_primary", true}});
    }
    return http::json_response(200, {{"success", true}, {"data", std::move(data)}});
}

http::response workspaces_of_app(context& ctx) {
    auto list = nlohmann::json::array();
    for (const auto& w :
         ctx.svc.store.workspaces().workspaces_of_user(ctx.user->user_id, ctx.param("app_id"))) {
        list.push_back(workspace_json(w, ctx.svc.config.public_url));
    }
    return http::json_response(200, {{"success", true}, {"data", list}});
}

// Confirms that the signed-in user belongs to the workspace and hands out a token for it. The
// token is issued after the other checks have passed: 400 without an id, 404 for an unknown
// workspace, 403 for a non-member, 401 when the account is gone.
http::response validate_membership(context& ctx) {
    auto id = http::ascii_lower(ctx.req.query_value("organization_id").value_or(""));
    if (id.empty()) return http::error_response(400, "organization_id is required");
    auto& ws = ctx.svc.store.workspaces();
    auto workspace = ws.find_workspace(id);
    if (!workspace) return http::error_response(404, "Organization not found");
    auto membership = ws.find_membership(workspace->id, ctx.user->user_id);
    if (!membership) return http::error_response(403, "You are not a member of this organization");
    auto user = ctx.svc.store.auth().find_user(ctx.user->user_id);
    if (!user) return http::error_response(401, "The account no longer exists");
    // role_id is sent as JSON null when the membership has no role, so the key is present either
    // way.
    return http::json_response(
        200,
        {{"success", true},
         {"message", "Membership confirmed"},
         {"token", issue_workspace_token(ctx.svc, *user, workspace->id)},
         {"data",
          {{"organization", workspace_json(*workspace, ctx.svc.config.public_url)},
           {"user", user_json(*user)},
           {"is_owner", membership->is_owner},
           {"role_id", membership->role_id ? nlohmann::json(*membership->role_id) : nlohmann::json()}}}});
}

}  // namespace

// refresh is open to anyone because a client calls it when its access token may have expired; the
// refresh token itself is the proof.
void register_account_routes(router& r) {
    r.post("/api/auth/refresh", allow::anyone, refresh);
    r.get("/api/auth/user", allow::signed_in, current_user);
    r.get("/api/organization/app/{app_id}", allow::signed_in, workspaces_of_app);
    r.get("/api/auth/validate-user-details", allow::signed_in, validate_membership);
}

}  // namespace quelt::auth
