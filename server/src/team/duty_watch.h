#pragma once

#include <map>
#include <string>
#include <utility>

#include "app/services.h"
#include "events/worker.h"

namespace quelt::team {

// Two duties of the service toward checked-in agents:
// - a member checked in whose sockets have all been gone for --duty-offline-grace seconds is
//   checked out with reason "offline" (the program was closed or killed with the session);
// - every new unassigned ticket goes to the next checked-in agent in a fixed order (round robin),
//   skipping those holding --duty-open-ticket-limit open tickets; when nobody is checked in, the
//   owner gets a NOBODY_ON_DUTY notification instead (ON_DUTY_FULL when all are at the limit).
class duty_watch {
public:
    explicit duty_watch(services& svc);
    // New events may have been recorded.
    void poke() { m_worker.poke(); }
    void stop() { m_worker.stop(); }

private:
    void run();
    void check_out_vanished();
    void hand_out_new_tickets();

    services& m_svc;
    // When each checked-in member was last seen with a socket (or first looked at).
    std::map<std::pair<std::string, std::string>, int64_t> m_seen;
    events::worker m_worker;  // last: it starts running once everything else exists
};

}  // namespace quelt::team
