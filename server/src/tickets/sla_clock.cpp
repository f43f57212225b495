/*
 * Turns start, due and stop times in seconds into a status and whole minutes. The overload with a
 * calendar takes the status from the plain one and only recounts the minutes.
 */
#include "tickets/sla_clock.h"

#include <algorithm>

#include "tickets/business_calendar.h"

namespace quelt::tickets {

sla_clock clock_state(int64_t started, std::optional<int64_t> due, std::optional<int64_t> stopped,
                      int64_t now) {
    int64_t end = stopped.value_or(now);
    sla_clock c;
    c.elapsed_minutes = std::max<int64_t>(0, end - started) / 60;
    if (!due) {
        c.status = "na";
        return c;
    }
    c.target_minutes = std::max<int64_t>(0, *due - started) / 60;
    // Ending exactly at the due time is not a breach.
    if (end > *due) {
        c.status = "breached";
        // Rounded up so a breach never shows 0 minutes: 1 second over gives 1, 61 seconds give 2.
        c.over_by_minutes = (end - *due + 59) / 60;
    } else {
        c.status = stopped ? "met" : "running";
    }
    return c;
}

sla_clock clock_state(int64_t started, std::optional<int64_t> due, std::optional<int64_t> stopped,
                      int64_t now, const business_calendar* hours) {
    auto c = clock_state(started, due, stopped, now);
    if (!hours) return c;
    int64_t end = stopped.value_or(now);
    c.elapsed_minutes = hours->open_seconds(started, end) / 60;
    if (due) c.target_minutes = hours->open_seconds(started, *due) / 60;
    // A breach that so far fell wholly in closed hours has 0 open seconds, hence the minimum of 1.
    if (c.status == "breached")
        c.over_by_minutes = std::max<int64_t>(1, (hours->open_seconds(*due, end) + 59) / 60);
    return c;
}

}  // namespace quelt::tickets
