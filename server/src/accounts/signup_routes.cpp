#include "accounts/account_rules.h"
#include "accounts/codes.h"
#include "accounts/routes.h"
#include "auth/crypto.h"
#include "auth/passwords.h"
#include "auth/routes.h"
#include "auth/tokens.h"

namespace quelt::accounts {
namespace {

constexpr const char* signup_answer = "Account created. Check your e-mail for the verification code.";

std::optional<std::string> registration_problem(const new_account& a, const std::string& password) {
    if (a.user.first_name.empty() || a.user.last_name.empty() || a.user.username.empty() ||
        a.user.email.empty())
        return "First name, last name, username and email are required.";
    if (!valid_username(a.user.username))
        return "Username must be 3 to 30 letters, digits, \".\", \"_\" or \"-\".";
    if (!valid_email(a.user.email)) return "Please enter a valid email address.";
    return password_problem(password);
}

http::response register_account(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    new_account a;
    a.user.id = new_uuid();
    a.user.email = normalise_email(text_field(*body, "email"));
    a.user.username = trimmed(text_field(*body, "username"));
    a.user.first_name = trimmed(text_field(*body, "first_name"));
    a.user.last_name = trimmed(text_field(*body, "last_name"));
    a.phone_number = trimmed(text_field(*body, "phone_number"));
    a.country_id = trimmed(text_field(*body, "country_id"));
    std::string password = text_field(*body, "password");
    if (auto why = registration_problem(a, password))
        return http::json_response(422,
                                   {{"success", false}, {"message", "Validation failed"}, {"errors", *why}});
    // Hashed before the e-mail is looked up, so a known address answers in the same time.
    auto hash = hash_password(password);
    if (!hash) return http::error_response(500, "Could not store the password");
    a.user.password_hash = *hash;
    // The username is checked alike for any address, and a known address gets what an unknown one
    // gets, a code mailed to it under the same limits; so the answer tells nothing about the address.
    auto& auth = ctx.svc.store.auth();
    auto target = target_of(ctx, {{"email", a.user.email}});
    if (auth.find_user_by_login(a.user.username))
        return http::json_response(409, {{"success", false}, {"message", "This username is taken."}});
    if (target.user) {
        send_code(ctx.svc, target, verify_purpose, true);
    } else {
        target.user = a.user;
        // One transaction either way, so the work done is the same as for a known address.
        ctx.svc.store.atomically([&] {
            if (ctx.svc.store.accounts().create_unverified(a, ctx.now()))
                send_code(ctx.svc, target, verify_purpose, true);
        });
        // The mailer woken inside the transaction may have looked before it was committed.
        if (ctx.svc.wake_mailer) ctx.svc.wake_mailer();
    }
    return http::json_response(201, {{"success", true}, {"message", signup_answer}});
}

}  // namespace

http::response signed_in(context& ctx, const user_record& user, const std::string& message) {
    std::string refresh = random_token();
    const auto& c = ctx.svc.config;
    ctx.svc.store.accounts().start_sign_in({new_uuid(), user.id, auth::client_id, secret_digest(refresh),
                                            ctx.now(), ctx.now() + c.refresh_token_ttl});
    auto res = http::json_response(200, {{"success", true},
                                         {"message", message},
                                         {"access_token", issue_access_token(ctx.svc, user)},
                                         {"refresh_token", refresh},
                                         {"token_type", "Bearer"},
                                         {"expires_in", c.access_token_ttl},
                                         {"data", user_json(user)}});
    res.set_header("Cache-Control", "no-store");
    return res;
}

namespace {

// The code mailed at sign-up or on request: it confirms the address and signs the person in, which
// is also the way back for someone whose password sign-ins an attacker has slowed down.
http::response verify_code(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto target = target_of(ctx, *body);
    std::string code = trimmed(text_field(*body, "otp"));
    if (code.size() != 6) return refusal(400, "Invalid OTP");
    auto result = check_code(ctx.svc, target, verify_purpose, code);
    if (!target.user || result != code_check::accepted) return refusal(400, code_refusal(result));
    ctx.svc.store.accounts().mark_verified(target.user->id);
    clear_sign_in_delay(ctx.svc, *target.user, ctx.req.remote_address);
    return signed_in(ctx, *target.user, "Verified");
}

http::response code_send_answer(code_send result) {
    if (result == code_send::too_soon)
        return refusal(429, "Please wait a minute before asking for another code.");
    if (result == code_send::too_many)
        return refusal(429, "Too many codes were requested. Try again in an hour.");
    return http::json_response(200, {{"success", true}, {"message", "A new code has been sent."}});
}

http::response resend_code(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    return code_send_answer(send_code(ctx.svc, target_of(ctx, *body), verify_purpose));
}

http::response change_unverified_email(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    std::string email = normalise_email(text_field(*body, "new_email"));
    std::string password = text_field(*body, "password");
    if (!valid_email(email)) return refusal(400, "Enter a valid email address");
    auto user = ctx.svc.store.auth().find_user(text_field(*body, "user_id"));
    bool password_ok =
        user ? verify_password(password, user->password_hash) : (verify_against_dummy(password), false);
    if (!password_ok) return refusal(401, "Incorrect password");
    auto& accounts = ctx.svc.store.accounts();
    if (accounts.is_verified(user->id))
        return refusal(409, "This account's e-mail is already confirmed; change it from the profile.");
    // An address that belongs to another account is not taken over, but the answer and the work
    // are those of a change: its code is stored and mailed to nobody, so the answer cannot be used
    // to find out which addresses have accounts.
    code_target target{address_key(ctx.svc, email), std::nullopt};
    auto sent = code_send::sent;
    ctx.svc.store.atomically([&] {
        if (accounts.change_email(user->id, email)) {
            user->email = email;
            target.user = *user;
        }
        sent = send_code(ctx.svc, target, verify_purpose);
    });
    if (ctx.svc.wake_mailer) ctx.svc.wake_mailer();
    return http::json_response(200, {{"success", true},
                                     {"message", "Email changed"},
                                     {"email", email},
                                     {"code_sent", sent == code_send::sent}});
}

}  // namespace

std::string text_field(const nlohmann::json& body, const char* name) {
    if (!body.is_object()) return {};
    auto it = body.find(name);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

http::response refusal(int status, const std::string& text) {
    return http::json_response(status, {{"success", false}, {"error", text}, {"message", text}});
}

void register_signup_routes(router& r) {
    r.post("/api/auth/register", allow::anyone, register_account);
    r.post("/api/auth/verify-otp", allow::anyone, verify_code);
    r.post("/api/auth/resend-otp", allow::anyone, resend_code);
    r.post("/api/auth/change-unverified-email", allow::anyone, change_unverified_email);
}

}  // namespace quelt::accounts
