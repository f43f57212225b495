#pragma once

#include "app/services.h"
#include "events/hub.h"
#include "http/websocket.h"
#include "notifications/feeder.h"

namespace quelt::events {

// What follows the recorded events while the service runs: the ticket hub's sockets, and the
// notifications made from the same events. Both wake on every committed write.
class live_services {
public:
    explicit live_services(services& svc);
    ~live_services();
    live_services(const live_services&) = delete;
    live_services& operator=(const live_services&) = delete;

    // Socket upgrades by path: the ticket hub; anything else is not found.
    http::upgrade_handler upgrade_handler();
    hub& ticket_hub() { return m_hub; }

private:
    services& m_svc;
    hub m_hub;
    notifications::feeder m_feeder;
};

}  // namespace quelt::events
