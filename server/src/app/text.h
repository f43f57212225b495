#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quelt {

// Without the spaces, tabs and line ends at either end.
std::string trimmed(std::string_view text);

// Length as people count it: UTF-8 code points, not bytes.
size_t code_points(std::string_view text);

// Safe inside HTML or XML text and quoted attribute values.
std::string markup_escaped(std::string_view text);

}  // namespace quelt
