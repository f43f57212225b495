#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelt::tickets {

// "2026-12-31T05:04:56Z"
std::string iso_time(int64_t seconds);
// "YYYY-MM-DD" (midnight UTC) or "YYYY-MM-DDTHH:MM[:SS][.fff][Z|±HH:MM]".
std::optional<int64_t> parse_iso_time(std::string_view text);
// 8-4-4-4-12 hexadecimal digits, either case.
bool is_uuid(std::string_view text);

}  // namespace quelt::tickets
