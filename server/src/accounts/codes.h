#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/context.h"
#include "storage/account_store.h"

namespace quelt::accounts {

inline constexpr int64_t code_ttl = 600;
inline constexpr int64_t max_wrong_codes = 5;
inline constexpr const char* verify_purpose = "verify";
inline constexpr const char* reset_purpose = "reset";

// What a code request is about: the key its codes are kept under, which every address has, and
// the account, when the address has one. The code routes do the same with either.
struct code_target {
    std::string key;
    std::optional<user_record> user;
};

// The key of a normalised address.
std::string address_key(const services& svc, const std::string& email);
code_target target_of(const services& svc, const user_record& user);
// By `user_id` when given, else by the normalised `email`.
code_target target_of(context& ctx, const nlohmann::json& body);

// Draws a code, stores its digest and queues its mail to the account, within the resend limits.
// Without an account the code is stored all the same and mailed to nobody.
code_send send_code(services& svc, const code_target& target, const std::string& purpose,
                    bool initial = false);
code_check check_code(services& svc, const code_target& target, const std::string& purpose,
                      const std::string& code);
// A proven mailbox lifts the sign-in delay an attacker's failed attempts put on the account.
void clear_sign_in_delay(services& svc, const user_record& user, const std::string& address);
const char* code_refusal(code_check result);

}  // namespace quelt::accounts
