#pragma once

#include <string>

#include "app/context.h"
#include "storage/account_store.h"

namespace quelt::accounts {

inline constexpr int64_t code_ttl = 600;
inline constexpr int64_t max_wrong_codes = 5;
inline constexpr const char* verify_purpose = "verify";
inline constexpr const char* reset_purpose = "reset";

// Draws a code, stores its digest and queues its mail, within the resend limits.
code_send send_code(services& svc, const user_record& user, const std::string& purpose, bool initial = false);
code_check check_code(services& svc, const std::string& user_id, const std::string& purpose,
                      const std::string& code);
// A proven mailbox lifts the sign-in delay an attacker's failed attempts put on the account.
void clear_sign_in_delay(services& svc, const user_record& user, const std::string& address);
const char* code_refusal(code_check result);

}  // namespace quelt::accounts
