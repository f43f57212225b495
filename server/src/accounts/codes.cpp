/*
 * Issues and checks six-digit one-time codes. A code_target carries the key its codes are filed
 * under; send_code and check_code must be given the same key and purpose, because both go into the
 * digest that the store is handed. The mail travels to the store in the same call as the digest,
 * and the mailer is woken afterwards to send it.
 */
#include "accounts/codes.h"

#include <sodium.h>

#include <cstdio>

#include "accounts/account_rules.h"
#include "accounts/mail.h"
#include "accounts/routes.h"
#include "auth/crypto.h"

namespace quelt::accounts {
namespace {

// The HMAC stands in for the address or id, so the stored key does not show it; the "address:" and
// "account:" prefixes keep the two kinds apart.
std::string key_of(const services& svc, const std::string& subject) {
    return base64url_encode(hmac_sha256(svc.address_key, subject));
}

std::string code_digest(const std::string& key, const std::string& purpose, const std::string& code) {
    return secret_digest(key + ":" + purpose + ":" + code);
}

mail_message code_mail(const user_record& user, const std::string& purpose, const std::string& code) {
    bool reset = purpose == reset_purpose;
    // The ten minutes in the text repeat code_ttl, 600 seconds; change them together.
    std::string body =
        "Hello " + user.first_name + ",\n\n" +
        (reset ? "Your code to reset your Quelt Desk password is: " : "Your Quelt Desk code is: ") + code +
        "\n\nIt is valid for 10 minutes and can be used once. If you did not ask for it, "
        "ignore this message.\n";
    return make_mail(user.email, reset ? "Your password reset code" : "Your verification code", body);
}

}  // namespace

std::string address_key(const services& svc, const std::string& email) {
    return key_of(svc, "address:" + email);
}

code_target target_of(const services& svc, const user_record& user) {
    return {address_key(svc, normalise_email(user.email)), user};
}

code_target target_of(context& ctx, const nlohmann::json& body) {
    auto& auth = ctx.svc.store.auth();
    if (auto id = text_field(body, "user_id"); !id.empty()) {
        if (auto user = auth.find_user(id)) return target_of(ctx.svc, *user);
        // An unknown id gets a key too, so the caller can go on as with a real account.
        return {key_of(ctx.svc, "account:" + id), std::nullopt};
    }
    auto email = normalise_email(text_field(body, "email"));
    auto user = auth.find_user_by_login(email);
    // An account that the login lookup found by something other than this address is dropped, so a
    // code goes to the address that was given.
    if (user && normalise_email(user->email) != email) user.reset();
    return {address_key(ctx.svc, email), std::move(user)};
}

code_send send_code(services& svc, const code_target& target, const std::string& purpose, bool initial) {
    char digits[8];
    // The draw runs from 0 to 999999 and is padded to six digits, so 42 becomes "000042"; with the
    // closing zero that fills seven of the eight bytes.
    std::snprintf(digits, sizeof digits, "%06u", randombytes_uniform(1000000));
    std::string code = digits;
    code_limits limits;
    limits.initial = initial;
    std::optional<mail_message> mail;
    if (target.user) mail = code_mail(*target.user, purpose, code);
    auto result = svc.store.accounts().issue_code(target.key, purpose, code_digest(target.key, purpose, code),
                                                  svc.now() + code_ttl, mail, limits, svc.now());
    if (result != code_send::sent || !target.user) return result;
    // In a demo without a relay the code is printed, and flushed so that it shows at once even
    // when stdout is a buffered pipe.
    if (svc.config.demo && svc.config.smtp_url.empty()) {
        std::printf("demo one-time code for %s: %s\n", target.user->email.c_str(), code.c_str());
        std::fflush(stdout);
    }
    if (svc.wake_mailer) svc.wake_mailer();
    return result;
}

code_check check_code(services& svc, const code_target& target, const std::string& purpose,
                      const std::string& code) {
    return svc.store.accounts().use_code(target.key, purpose, code_digest(target.key, purpose, code),
                                         svc.now(), max_wrong_codes, code_ttl);
}

void clear_sign_in_delay(services& svc, const user_record& user, const std::string& address) {
    // Cleared under both names the account has, for this one client address.
    svc.sign_in->succeeded(user.email, address);
    svc.sign_in->succeeded(user.username, address);
}

const char* code_refusal(code_check result) {
    switch (result) {
        case code_check::expired:
            return "This code has expired. Request a new one.";
        case code_check::exhausted:
            return "Too many wrong codes. Request a new one.";
        default:
            return "Invalid OTP";
    }
}

}  // namespace quelt::accounts
