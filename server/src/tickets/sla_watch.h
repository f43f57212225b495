#pragma once

#include "app/services.h"
#include "events/worker.h"

namespace quelt::tickets {

// Looks for SLA clocks that crossed their warning or due time, on its own thread, and records the
// warnings as hub events.
class sla_watch {
public:
    explicit sla_watch(services& svc);

private:
    void run();

    services& m_svc;
    events::worker m_worker;  // last: it starts running once everything else exists
};

}  // namespace quelt::tickets
