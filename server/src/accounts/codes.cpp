#include "accounts/codes.h"

#include <sodium.h>

#include <cstdio>

#include "accounts/mail.h"
#include "auth/crypto.h"

namespace quelt::accounts {
namespace {

std::string code_digest(const std::string& user_id, const std::string& purpose, const std::string& code) {
    return secret_digest(user_id + ":" + purpose + ":" + code);
}

mail_message code_mail(const user_record& user, const std::string& purpose, const std::string& code) {
    bool reset = purpose == reset_purpose;
    std::string body =
        "Hello " + user.first_name + ",\n\n" +
        (reset ? "Your code to reset your Quelt Desk password is: " : "Your Quelt Desk code is: ") + code +
        "\n\nIt is valid for 10 minutes and can be used once. If you did not ask for it, "
        "ignore this message.\n";
    return make_mail(user.email, reset ? "Your password reset code" : "Your verification code", body);
}

}  // namespace

code_send send_code(services& svc, const user_record& user, const std::string& purpose, bool initial) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06u", randombytes_uniform(1000000));
    std::string code = digits;
    code_limits limits;
    limits.initial = initial;
    auto result = svc.store.accounts().issue_code(user.id, purpose, code_digest(user.id, purpose, code),
                                                  svc.now() + code_ttl, code_mail(user, purpose, code),
                                                  limits, svc.now());
    if (result != code_send::sent) return result;
    if (svc.config.demo && svc.config.smtp_url.empty()) {
        std::printf("demo one-time code for %s: %s\n", user.email.c_str(), code.c_str());
        std::fflush(stdout);
    }
    if (svc.wake_mailer) svc.wake_mailer();
    return result;
}

code_check check_code(services& svc, const std::string& user_id, const std::string& purpose,
                      const std::string& code) {
    return svc.store.accounts().use_code(user_id, purpose, code_digest(user_id, purpose, code), svc.now(),
                                         max_wrong_codes);
}

void clear_sign_in_delay(services& svc, const user_record& user, const std::string& address) {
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
