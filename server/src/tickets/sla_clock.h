#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quelt::tickets {

struct sla_clock {
    std::string status;  // "na", "running", "met", "breached"
    int64_t elapsed_minutes = 0;
    int64_t target_minutes = 0;
    int64_t over_by_minutes = 0;  // > 0 only when breached
    bool running() const { return status == "running"; }
};

// A clock that started at `started`, is due at `due` (none: no target) and stopped at `stopped`.
sla_clock clock_state(int64_t started, std::optional<int64_t> due, std::optional<int64_t> stopped, int64_t now);

}  // namespace quelt::tickets
