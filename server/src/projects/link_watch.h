#pragma once

#include <memory>

#include "app/services.h"
#include "events/worker.h"

namespace quelt::projects {

// Without a webhook secret the app cannot tell the service of finished issues, so the service asks
// it about every open linked issue each poll period. Inert when the app is not configured or
// webhooks are on.
class link_watch {
public:
    explicit link_watch(services& svc);

    // One pass over the open links; what the worker runs.
    void poll_once();

private:
    services& m_svc;
    std::unique_ptr<events::worker> m_worker;
};

}  // namespace quelt::projects
