#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string_view>

#include "shell/result.h"

namespace shell {

// The shell's argument error: "invalid argument {name}: {problem}, expected {expected}".
error argument_error(std::string_view name, std::string_view problem, std::string_view expected);

// Checks that args[name] is an object whose listed fields are all strings.
result<void> require_text_fields(const nlohmann::json& args, std::string_view name, std::string_view expected,
                                 std::initializer_list<std::string_view> fields);

// Checks that args[name] is a string.
result<void> require_text(const nlohmann::json& args, std::string_view name);

}  // namespace shell
