#pragma once

#include <optional>
#include <string>

namespace quelt::accounts {

inline constexpr size_t min_password_length = 10;

// Blanks trimmed, ASCII letters lowered; other characters are kept, so look-alikes stay distinct.
std::string normalise_email(const std::string& email);
bool valid_email(const std::string& normalised);
// Why a new password is refused, if it is.
std::optional<std::string> password_problem(const std::string& password);
std::optional<std::string> nickname_problem(const std::string& nick);
std::string trimmed(const std::string& text);
// 3 to 30 letters, digits, ".", "_" or "-".
bool valid_username(const std::string& name);

}  // namespace quelt::accounts
