/*
 * Turns the fixed refusal text into the shell::error that the authenticate command returns.
 */
#pragma once

#include "shell/result.h"

namespace quelt::web_auth {

inline constexpr const char* unsupported_text = "the native sign-in sheet is not available on this platform";

inline shell::error unsupported() { return shell::make_error(unsupported_text); }

}  // namespace quelt::web_auth
