#include "tickets/sla_clock.h"

#include <algorithm>

namespace quelt::tickets {

sla_clock clock_state(int64_t started, std::optional<int64_t> due, std::optional<int64_t> stopped, int64_t now) {
    int64_t end = stopped.value_or(now);
    sla_clock c;
    c.elapsed_minutes = std::max<int64_t>(0, end - started) / 60;
    if (!due) {
        c.status = "na";
        return c;
    }
    c.target_minutes = std::max<int64_t>(0, *due - started) / 60;
    if (end > *due) {
        c.status = "breached";
        c.over_by_minutes = (end - *due + 59) / 60;
    } else {
        c.status = stopped ? "met" : "running";
    }
    return c;
}

}  // namespace quelt::tickets
