/*
 * Lets signed-in people change their own profile, address and password, or close the account. Each
 * handler parses the JSON body first and sends a parse error back as it is, then checks the
 * fields, and writes to the account store after the checks have passed. Where the stored address
 * or password hash is needed, the record is read again by ctx.user->user_id, and a record that is
 * gone answers 401.
 */
#include "accounts/account_rules.h"
#include "accounts/codes.h"
#include "accounts/routes.h"
#include "auth/passwords.h"
#include "tickets/wire_values.h"

namespace quelt::accounts {
namespace {

// The reason goes out under both "message" and "errors", so a client may read either.
http::response refused(int status, const std::string& why) {
    return http::json_response(status, {{"success", false}, {"message", why}, {"errors", why}});
}

// Expects trimmed fields, so a name made of blanks is already empty here. The first problem found
// is the one reported.
std::optional<std::string> profile_problem(const profile_update& p) {
    if (p.first_name.empty()) return "First name is required.";
    if (p.last_name.empty()) return "Last name is required.";
    if (!valid_username(p.username))
        return "Username must be 3 to 30 letters, digits, \".\", \"_\" or \"-\".";
    if (p.first_name.size() > 100 || p.last_name.size() > 100) return "Names are at most 100 characters.";
    if (p.phone_number.size() > 20) return "Phone number is at most 20 characters.";
    return std::nullopt;
}

http::response save_profile(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    profile_update p{trimmed(text_field(*body, "first_name")), trimmed(text_field(*body, "last_name")),
                     trimmed(text_field(*body, "username")), trimmed(text_field(*body, "country_id")),
                     trimmed(text_field(*body, "phone"))};
    // Country and phone number go together: when one is missing both are cleared, so a number
    // without a country saves neither, and no error is given.
    if (p.country_id.empty() != p.phone_number.empty()) p.country_id.clear(), p.phone_number.clear();
    if (auto why = profile_problem(p)) return refused(422, *why);
    if (!ctx.svc.store.accounts().update_profile(ctx.user->user_id, p))
        return refused(409, "This username is taken.");
    return http::json_response(200, {{"success", true}, {"message", "Profile updated"}});
}

// The new address takes over at once but counts as unconfirmed: the code mailed to it confirms
// it, and until then signing in asks for that code.
http::response update_email(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto email = normalise_email(text_field(*body, "email"));
    if (!valid_email(email)) return refused(422, "Please enter a valid email address.");
    auto user = ctx.svc.store.auth().find_user(ctx.user->user_id);
    if (!user) return http::error_response(401, "The account no longer exists");
    // Compared in normalised form, so a change of capitals alone counts as unchanged: nothing is
    // written and no code is sent.
    if (normalise_email(user->email) == email)
        return http::json_response(200, {{"success", true}, {"message", "Email unchanged"}});
    if (!ctx.svc.store.accounts().replace_email(user->id, email))
        return refused(409, "This email belongs to another account.");
    // target_of takes both the key and the recipient from this record, so it must hold the new
    // address first; otherwise the code would go to the old mailbox.
    user->email = email;
    send_code(ctx.svc, target_of(ctx.svc, *user), verify_purpose);
    return http::json_response(
        200, {{"success", true}, {"message", "Email changed. Confirm it with the code we sent to it."}});
}

// Every other sign-in ends; this one goes on with the fresh pair in the answer.
http::response change_password(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    std::string current = text_field(*body, "current_password");
    std::string next = text_field(*body, "new_password");
    auto user = ctx.svc.store.auth().find_user(ctx.user->user_id);
    if (!user) return http::error_response(401, "The account no longer exists");
    // The current password is asked for although the person is signed in, so an open session alone
    // is not enough to replace it.
    if (current.empty() || !verify_password(current, user->password_hash))
        return refused(400, "The current password is not correct.");
    if (text_field(*body, "confirm_password") != next) return refused(400, "Passwords do not match.");
    if (auto why = password_problem(next)) return refused(400, *why);
    if (next == current) return refused(400, "New password must be different from the current one.");
    // Hashed before anything is written: if this fails, the old password still holds.
    auto hash = hash_password(next);
    if (!hash) return http::error_response(500, "Could not store the password");
    // The change comes before signed_in, so that the fresh pair is issued after the earlier
    // sign-ins have ended and is not ended with them.
    ctx.svc.store.accounts().change_password(user->id, *hash, ctx.now());
    return signed_in(ctx, *user, "Password changed");
}

// In seconds, 2,592,000: an account closed at 1,000,000 gets a purge_after of 3,592,000.
constexpr int64_t erasure_delay = 30 * 24 * 3600;

// Closed now, erased in 30 days unless the person signs in again; a workspace they own would be
// left without anyone to run it, so that is refused first.
http::response delete_account(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto user = ctx.svc.store.auth().find_user(ctx.user->user_id);
    if (!user) return http::error_response(401, "The account no longer exists");
    if (normalise_email(text_field(*body, "confirm_email")) != normalise_email(user->email))
        return refused(400, "This does not match the email address on your account.");
    auto password = text_field(*body, "password");
    if (password.empty() || !verify_password(password, user->password_hash))
        return refused(400, "The password is not correct.");
    auto ack = body->find("acknowledged");
    // Accepts just the JSON value true: a missing field, the string "true" and the number 1 are
    // refused. The type is tested first because get<bool> throws on another type.
    if (ack == body->end() || !ack->is_boolean() || !ack->get<bool>())
        return refused(400, "Confirm that you understand what closing the account does.");
    auto& accounts = ctx.svc.store.accounts();
    auto owned = accounts.owned_workspace_names(user->id);
    // Nothing has been written yet; the answer names the workspaces, so the person can see which
    // ones to hand over.
    if (!owned.empty()) {
        return http::json_response(409,
                                   {{"success", false},
                                    {"message", "Hand over your organizations before deleting your account."},
                                    {"data", {{"organizations", owned}}}});
    }
    auto purge_after = ctx.now() + erasure_delay;
    accounts.close_account(user->id, ctx.now(), purge_after);
    return http::json_response(200, {{"success", true},
                                     {"message", "Your account has been closed"},
                                     {"data", {{"purge_after", tickets::iso_time(purge_after)}}}});
}

}  // namespace

void register_profile_routes(router& r) {
    // The handlers read ctx.user without testing it, so these routes must stay behind
    // allow::signed_in.
    r.del("/api/auth/account", allow::signed_in, delete_account);
    r.put("/api/auth/profile", allow::signed_in, save_profile);
    r.put("/api/auth/update-email", allow::signed_in, update_email);
    r.put("/api/auth/change-password", allow::signed_in, change_password);
}

}  // namespace quelt::accounts
