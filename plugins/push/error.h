/*
 * Keeps the refusal text and builds a new shell::error from it on each call.
 */
#pragma once

#include "shell/result.h"

namespace quelt::push {

inline constexpr const char* unsupported_text = "push registration is not available on this platform";

inline shell::error unsupported() { return shell::make_error(unsupported_text); }

}  // namespace quelt::push
