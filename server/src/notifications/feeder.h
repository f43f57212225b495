#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "events/worker.h"
#include "storage/event_store.h"
#include "storage/notification_store.h"

namespace quelt::notifications {

// Turns recorded events into notifications on its own thread, so a ticket write never waits for it,
// and trims the kept events once they are consumed.
class feeder {
public:
    // `leads` says whether this instance feeds now (one instance of several does).
    feeder(
        notification_store& notes, event_store& events, int64_t keep_events,
        std::function<bool()> leads = [] { return true; });
    void poke() { m_worker.poke(); }
    // Waits for a batch in progress; nothing is consumed afterwards.
    void stop() { m_worker.stop(); }

private:
    void run();

    notification_store& m_notes;
    event_store& m_events;
    int64_t m_keep;
    std::function<bool()> m_leads;
    std::chrono::steady_clock::time_point m_next_prune;
    int64_t m_since_prune = 0;
    events::worker m_worker;  // last: it starts running once everything else exists
};

}  // namespace quelt::notifications
