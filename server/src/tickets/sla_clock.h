#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quelt::tickets {

class business_calendar;

struct sla_clock {
    std::string status;  // "na", "running", "met", "breached"
    int64_t elapsed_minutes = 0;
    int64_t target_minutes = 0;
    int64_t over_by_minutes = 0;  // > 0 only when breached
    bool running() const { return status == "running"; }
};

// A clock that started at `started`, is due at `due` (none: no target) and stopped at `stopped`.
sla_clock clock_state(int64_t started, std::optional<int64_t> due, std::optional<int64_t> stopped,
                      int64_t now);
// The same with minutes counted only in open hours (none: around the clock). Whether a clock is
// breached still compares instants with the due time, which the calendar already placed.
sla_clock clock_state(int64_t started, std::optional<int64_t> due, std::optional<int64_t> stopped,
                      int64_t now, const business_calendar* hours);

}  // namespace quelt::tickets
