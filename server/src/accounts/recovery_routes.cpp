#include "accounts/account_rules.h"
#include "accounts/codes.h"
#include "accounts/routes.h"
#include "auth/crypto.h"
#include "auth/passwords.h"

namespace quelt::accounts {
namespace {

constexpr const char* forgot_answer = "If this email exists, an OTP has been sent";

// Same answer and the same work whether or not the address has an account: an unknown address has
// its code stored and limited like any other, only mailed to nobody.
http::response forgot_password(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto email = normalise_email(text_field(*body, "email"));
    if (valid_email(email)) send_code(ctx.svc, target_of(ctx, {{"email", email}}), reset_purpose);
    return http::json_response(200, {{"success", true}, {"message", forgot_answer}});
}

// Every refusal costs the same: the new password is hashed before anything is looked up, and a
// code is checked, and a wrong one counted, for an address without an account as for one with.
http::response reset_password(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    std::string password = text_field(*body, "new_password");
    if (auto why = password_problem(password)) return refusal(400, *why);
    auto hash = hash_password(password);
    if (!hash) return http::error_response(500, "Could not store the password");
    std::string code = trimmed(text_field(*body, "otp"));
    if (code.size() != 6) return refusal(400, "Invalid OTP");
    auto target = target_of(ctx, *body);
    auto result = check_code(ctx.svc, target, reset_purpose, code);
    if (!target.user || result != code_check::accepted) return refusal(400, code_refusal(result));
    // Whoever knew the old password may hold a sign-in: all of them end here.
    ctx.svc.store.accounts().reset_password(target.user->id, *hash, ctx.now());
    clear_sign_in_delay(ctx.svc, *target.user, ctx.req.remote_address);
    return http::json_response(200, {{"success", true}, {"message", "Password reset successfully"}});
}

}  // namespace

void register_recovery_routes(router& r) {
    r.post("/api/auth/forgot-password", allow::anyone, forgot_password);
    r.post("/api/auth/reset-password", allow::anyone, reset_password);
}

}  // namespace quelt::accounts
