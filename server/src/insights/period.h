#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "http/message.h"

namespace quelt::insights {

// Longest window a report covers; longer ones are refused rather than silently cut.
inline constexpr int max_period_days = 731;

// Calendar days of the workspace's time zone, with the instants that bound them.
struct period {
    std::vector<std::string> iso_dates;  // year-month-day, oldest first
    std::vector<std::string> labels;     // "Feb 14"
    std::vector<int64_t> bounds;         // one more than days: day i is [bounds[i], bounds[i + 1])
    int64_t from() const { return bounds.front(); }
    int64_t until() const { return bounds.back(); }
};

// "7d", "30d" or "90d" ending today; an absent range is "30d".
http::outcome<period> period_of_range(const std::optional<std::string>& range, const std::string& zone,
                                      int64_t now);
// Both dates year-month-day, from on or before to, at most max_period_days apart.
http::outcome<period> period_of_window(const std::optional<std::string>& from,
                                       const std::optional<std::string>& to, const std::string& zone);

}  // namespace quelt::insights
