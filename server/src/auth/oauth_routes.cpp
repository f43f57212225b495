/*
 * Runs the OAuth authorization code flow with PKCE for one client. authorize_page shows the
 * sign-in form or, with a live browser session, goes straight to issue_code; authorize_submit
 * checks the posted form and password, then opens a session and issues the code. token_exchange
 * trades that code for an access and a refresh token, and logout ends the sign-in. Codes, sessions
 * and refresh tokens reach the store as digests, while the browser or client holds the plain
 * value. The request parameters travel through the form as hidden fields, so both authorize
 * handlers validate them.
 */
#include <algorithm>

#include "auth/crypto.h"
#include "auth/passwords.h"
#include "auth/pkce.h"
#include "auth/routes.h"
#include "auth/sign_in_page.h"
#include "auth/tokens.h"
#include "http/url.h"

namespace quelt::auth {
namespace {

constexpr const char* session_cookie = "quelt_session";
// Binds a served sign-in form to the browser it was served to; the form carries its HMAC.
constexpr const char* form_cookie = "quelt_form";
constexpr const char* form_token_field = "form_token";
// The parameters that survive the trip through the sign-in form. One missing from this list is
// lost on submit; the password stays out, so hidden_fields does not write it back into the page.
const char* const authorize_fields[] = {"response_type", "client_id",      "redirect_uri",         "state",
                                        "scope",         "code_challenge", "code_challenge_method"};

// Wraps the query of the GET or the body of the POST, so the same checks serve both. get turns a
// missing field into an empty string; has tells the two apart.
struct authorize_request {
    http::query_map fields;
    std::string get(const char* name) const {
        auto it = fields.find(name);
        return it == fields.end() ? std::string() : it->second;
    }
    bool has(const char* name) const { return fields.find(name) != fields.end(); }
};

http::response page_answer(int status, std::string html) {
    return http::html_response(status, std::move(html), sign_in_style_hashes());
}

form_fields hidden_fields(const authorize_request& a) {
    form_fields out;
    for (const char* name : authorize_fields) {
        if (a.has(name)) out.emplace_back(name, a.get(name));
    }
    return out;
}

// Joins with & when the URI already has a query, which keeps its own parameters: x?a=1 with code=7
// becomes x?a=1&code=7.
std::string with_query(const std::string& uri, const form_fields& fields) {
    return uri + (uri.find('?') == std::string::npos ? "?" : "&") + http::encode_form(fields);
}

// Where the client or redirect URI cannot be trusted, nothing is sent back to it.
std::optional<std::string> untrusted_target(const services& svc, const authorize_request& a) {
    if (a.get("client_id") != client_id) return "Unknown client_id.";
    auto allowed = svc.redirect_uris();
    // Compared as whole strings, so a registered URI with an extra path or query does not match.
    if (std::find(allowed.begin(), allowed.end(), a.get("redirect_uri")) == allowed.end()) {
        return "The redirect_uri is not registered for this client.";
    }
    return std::nullopt;
}

// Finds faults that are reported to the client by redirect, as an error code and a description. It
// must run after untrusted_target has passed.
std::optional<std::pair<std::string, std::string>> protocol_error(const authorize_request& a) {
    if (a.get("response_type") != "code")
        return {{"unsupported_response_type", "response_type must be code"}};
    if (a.get("code_challenge_method") != "S256") {
        return {{"invalid_request", "code_challenge_method must be S256"}};
    }
    if (!pkce_challenge_well_formed(a.get("code_challenge")))
        return {{"invalid_request", "code_challenge is missing or malformed"}};
    return std::nullopt;
}

// Gives state back as it was received, on success and on errors alike; an empty state is echoed
// too, since has tests for presence.
http::response redirect_with(const authorize_request& a, form_fields fields) {
    if (a.has("state")) fields.emplace_back("state", a.get("state"));
    return http::redirect_response(with_query(a.get("redirect_uri"), fields));
}

// Stores the code with what token_exchange later checks: client, redirect URI, challenge and
// expiry. The caller must already have validated the request and established who user_id is.
http::response issue_code(context& ctx, const authorize_request& a, const std::string& user_id) {
    std::string code = random_token();
    auth_code_record record{secret_digest(code),
                            a.get("client_id"),
                            a.get("redirect_uri"),
                            a.get("code_challenge"),
                            a.get("scope"),
                            user_id,
                            ctx.now() + ctx.svc.config.auth_code_ttl};
    ctx.svc.store.auth().save_auth_code(record);
    return redirect_with(a, {{"code", code}});
}

std::string cookie_attributes(const services& svc, int64_t max_age);

std::string session_cookie_header(const services& svc, const std::string& value, int64_t max_age) {
    return std::string(session_cookie) + "=" + value + cookie_attributes(svc, max_age);
}

// Validates what every authorize request must carry; answers the refusal when it fails.
std::optional<http::response> refuse_authorize(const services& svc, const authorize_request& a) {
    // The target is checked first because the second check answers by redirecting to it.
    if (auto untrusted = untrusted_target(svc, a)) return page_answer(400, sign_in_error_page(*untrusted));
    if (auto error = protocol_error(a)) {
        return redirect_with(a, {{"error", error->first}, {"error_description", error->second}});
    }
    return std::nullopt;
}

// Path=/oauth keeps the cookies to these routes, and HttpOnly hides them from scripts. Secure
// depends on the public URL, because browsers generally refuse such cookies over plain http.
std::string cookie_attributes(const services& svc, int64_t max_age) {
    std::string attributes = "; Path=/oauth; HttpOnly; SameSite=Lax; Max-Age=" + std::to_string(max_age);
    if (svc.config.public_url.rfind("https:", 0) == 0) attributes += "; Secure";
    return attributes;
}

// The form with its anti-forgery token; a browser without the cookie gets a new one.
http::response form_answer(context& ctx, int status, const authorize_request& a, const std::string& login,
                           const std::string& error) {
    auto cookie = ctx.req.cookie(form_cookie).value_or("");
    // An existing cookie is reused, so opening a second tab does not invalidate the form in the
    // first.
    bool fresh = cookie.empty();
    if (fresh) cookie = random_token();
    auto fields = hidden_fields(a);
    fields.emplace_back(form_token_field, ctx.svc.sign_in->form_token(cookie));
    auto res = page_answer(status, sign_in_page(fields, login, error));
    if (fresh) {
        res.set_header("Set-Cookie", std::string(form_cookie) + "=" + cookie +
                                         cookie_attributes(ctx.svc, ctx.svc.config.browser_session_ttl));
    }
    return res;
}

// Cuts a URL down to scheme, host and port. In an https URL the "://" is found at 5, so the search
// for the path starts at 8, past both slashes. A URL without a path comes back whole.
std::string origin_of(const std::string& url) {
    auto scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    auto path = url.find('/', scheme + 3);
    return path == std::string::npos ? url : url.substr(0, path);
}

// A form posted from another site carries that site's Origin (browsers send one on every
// cross-origin POST); ours is the public URL's, or the one the request names as its Host.
bool foreign_origin(const context& ctx) {
    auto origin = ctx.req.header("Origin");
    // A missing Origin is let through here; refuse_form still checks the form token.
    if (!origin) return false;
    if (*origin == origin_of(ctx.svc.config.public_url)) return false;
    auto host = ctx.req.header("Host");
    // Both schemes are tried because Host does not tell which one the browser used. An Origin of
    // "null" matches neither and counts as foreign.
    return !host || (*origin != "http://" + *host && *origin != "https://" + *host);
}

http::response authorize_page(context& ctx) {
    authorize_request a{ctx.req.query};
    if (auto refused = refuse_authorize(ctx.svc, a)) return *refused;
    // A browser that signed in recently is not asked again unless the client insists.
    auto session = ctx.req.cookie(session_cookie);
    // prompt=login forces the form. The cookie alone is not enough: the store must still know a
    // session under its digest.
    if (session && ctx.req.query_value("prompt").value_or("") != "login") {
        if (auto user = ctx.svc.store.auth().browser_session_user(secret_digest(*session), ctx.now())) {
            return issue_code(ctx, a, *user);
        }
    }
    return form_answer(ctx, 200, a, "", "");
}

std::optional<http::response> refuse_form(context& ctx, const authorize_request& a,
                                          const std::string& login) {
    if (foreign_origin(ctx))
        return page_answer(403, sign_in_error_page("Sign-in forms are only accepted from this site."));
    auto cookie = ctx.req.cookie(form_cookie).value_or("");
    if (!ctx.svc.sign_in->form_token_matches(cookie, a.get(form_token_field))) {
        // Also what a person sees whose form outlived a restart: a fresh form to try again.
        return form_answer(ctx, 403, a, login, "This sign-in form has expired. Please sign in again.");
    }
    return std::nullopt;
}

http::response too_many_attempts(context& ctx, const authorize_request& a, const std::string& login,
                                 int64_t wait) {
    auto res = form_answer(ctx, 429, a, login,
                           "Too many sign-in attempts. Try again in " + std::to_string(wait) + " seconds.");
    res.set_header("Retry-After", std::to_string(wait));
    return res;
}

// The order of the checks matters: the redirect target first, then the form's origin and token,
// then the attempt limits, and last the password, whose hash is the costly step. A request refused
// earlier costs no hash.
http::response authorize_submit(context& ctx) {
    auto form = ctx.form_body();
    if (!form) return page_answer(400, sign_in_error_page(form.error().message));
    authorize_request a{*form};
    if (auto refused = refuse_authorize(ctx.svc, a)) return *refused;
    std::string login = a.get("login");
    std::string password = a.get("password");
    if (auto refused = refuse_form(ctx, a, login)) return *refused;
    const auto& c = ctx.svc.config;
    auth::sign_in_limits limits{c.sign_in_limit_account, c.sign_in_limit_address, c.sign_in_max_delay};
    // admit answers 0 to let the attempt through, otherwise the seconds to wait. It runs before
    // the lookup, so unknown logins are limited like known ones.
    if (auto wait = ctx.svc.sign_in->admit(login, ctx.req.remote_address, ctx.now(), limits)) {
        return too_many_attempts(ctx, a, login, wait);
    }
    auto user = login.empty() ? std::nullopt : ctx.svc.store.auth().find_user_by_login(login);
    // An unknown login costs a verification too, so the answer's time does not tell who has an account.
    bool verified =
        user ? verify_password(password, user->password_hash) : (verify_against_dummy(password), false);
    // The answer is the same for an unknown login and a wrong password. Past this line user is
    // set, since verified cannot be true without it.
    if (!verified) return form_answer(ctx, 401, a, login, "Invalid email or password.");
    ctx.svc.sign_in->succeeded(login, ctx.req.remote_address);
    // Signing in within the 30 days of a closed account takes it back.
    ctx.svc.store.accounts().reopen_account(user->id);
    // The right password for an address nobody has confirmed: the interface asks for the mailed code
    // (which then signs the person in) instead of a sign-in.
    if (!ctx.svc.store.accounts().is_verified(user->id)) {
        // This path creates neither a session nor a code; the client gets the address and user_id
        // to continue with.
        return redirect_with(a,
                             {{"error", "email_not_verified"},
                              {"error_description", "Confirm your e-mail address with the code we send you."},
                              {"email", user->email},
                              {"user_id", user->id}});
    }
    std::string session = random_token();
    // One lifetime serves both the stored session and its cookie, so they end together.
    auto ttl = ctx.svc.config.browser_session_ttl;
    ctx.svc.store.auth().create_browser_session(secret_digest(session), user->id, ctx.now() + ttl);
    auto res = issue_code(ctx, a, user->id);
    res.set_header("Set-Cookie", session_cookie_header(ctx.svc, session, ttl));
    return res;
}

http::response token_error(int status, const char* error, const std::string& description) {
    auto res = http::json_response(
        status, {{"error", error}, {"error_description", description}, {"message", description}});
    res.set_header("Cache-Control", "no-store");
    return res;
}

std::string field(const http::query_map& form, const char* name) {
    auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
}

// Why a code cannot be exchanged by this request; empty when it can.
std::string code_refusal(const auth_code_record& c, const http::query_map& form, int64_t now) {
    // A code is dead from the second of its expiry: issued at 1000 with a lifetime of 60, it works
    // at 1059 but not at 1060.
    if (now >= c.expires_at) return "Authorization code expired";
    if (c.client_id != field(form, "client_id") || c.redirect_uri != field(form, "redirect_uri")) {
        return "redirect_uri or client_id does not match the authorization request";
    }
    // Ties the exchange to whoever started the flow: the caller must know the verifier behind the
    // challenge sent at the beginning.
    if (!pkce_matches(field(form, "code_verifier"), c.code_challenge)) {
        return "code_verifier does not match the code challenge";
    }
    return "";
}

http::response token_exchange(context& ctx) {
    auto form = ctx.form_body();
    if (!form) return token_error(400, "invalid_request", form.error().message);
    if (field(*form, "grant_type") != "authorization_code") {
        return token_error(400, "unsupported_grant_type", "grant_type must be authorization_code");
    }
    if (field(*form, "client_id") != client_id)
        return token_error(401, "invalid_client", "Unknown client_id");
    auto code = field(*form, "code");
    if (code.empty()) return token_error(400, "invalid_request", "code is required");
    auto& auth = ctx.svc.store.auth();
    auto now = ctx.now();
    // Made before the redemption because the sign-in record needs its digest; when the code is
    // refused, the token is discarded.
    std::string refresh = random_token();
    std::string refusal;
    // The store calls back with the record it found, and the returned value decides: an empty
    // optional refuses, a new_sign_in describes the sign-in to create. refusal is captured by
    // reference to carry the reason out to the switch below.
    auto redeemed = auth.redeem_auth_code(secret_digest(code), now, [&](const auth_code_record& c) {
        refusal = code_refusal(c, *form, now);
        if (!refusal.empty()) return std::optional<new_sign_in>();
        return std::optional<new_sign_in>(new_sign_in{new_uuid(), c.user_id, c.client_id,
                                                      secret_digest(refresh), now,
                                                      now + ctx.svc.config.refresh_token_ttl});
    });
    switch (redeemed.result) {
        case code_redemption::kind::unknown:
            return token_error(400, "invalid_grant", "Unknown authorization code");
        case code_redemption::kind::already_used:
            return token_error(400, "invalid_grant", "Authorization code already used");
        case code_redemption::kind::refused:
            return token_error(400, "invalid_grant", refusal);
        case code_redemption::kind::redeemed:
            break;
    }
    const auto& c = redeemed.code;
    auto user = auth.find_user(c.user_id);
    if (!user) return token_error(400, "invalid_grant", "The account no longer exists");
    auto res = http::json_response(200, {{"access_token", issue_access_token(ctx.svc, *user)},
                                         {"refresh_token", refresh},
                                         {"token_type", "Bearer"},
                                         {"expires_in", ctx.svc.config.access_token_ttl},
                                         {"scope", c.scope}});
    res.set_header("Cache-Control", "no-store");
    return res;
}

// Ends both parts of a sign-in: the refresh token named in the form and the browser session named
// by the cookie. Either may be absent without changing the answer.
http::response logout(context& ctx) {
    // Sent as a beacon while the page unloads, which may label the form text/plain.
    auto form = http::parse_form(ctx.req.body);
    if (!form) return http::error_response(400, "Malformed form body");
    auto refresh = field(*form, "refresh_token");
    if (!refresh.empty()) ctx.svc.store.auth().revoke_refresh_token(secret_digest(refresh), ctx.now());
    if (auto session = ctx.req.cookie(session_cookie))
        ctx.svc.store.auth().delete_browser_session(secret_digest(*session));
    auto res = http::json_response(200, {{"success", true}, {"message", "Signed out"}});
    // An empty value with Max-Age=0 makes the browser drop the cookie. Name and Path must match
    // those set at sign-in, which sharing session_cookie_header ensures.
    res.set_header("Set-Cookie", session_cookie_header(ctx.svc, "", 0));
    return res;
}

}  // namespace

// These routes are open to anyone because they are used before an access token exists or while it
// is being given up; the handlers check the session, password, code or refresh token themselves.
void register_oauth_routes(router& r) {
    r.get("/oauth/authorize", allow::anyone, authorize_page);
    r.post("/oauth/authorize", allow::anyone, authorize_submit);
    r.post("/oauth/token", allow::anyone, token_exchange);
    r.post("/oauth/logout", allow::anyone, logout);
}

}  // namespace quelt::auth
