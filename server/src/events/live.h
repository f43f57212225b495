#pragma once

#include "app/services.h"
#include "channel/channel_service.h"
#include "chat/chat_feed.h"
#include "events/hub.h"
#include "http/websocket.h"
#include "notifications/feeder.h"
#include "team/duty_watch.h"
#include "tickets/sla_watch.h"

namespace quelt::events {

// What follows the recorded events while the service runs: the ticket hub's sockets, the
// notifications made from the same events, and the customer channel's queues. All wake on every
// committed write.
class live_services {
public:
    explicit live_services(services& svc);
    ~live_services();
    live_services(const live_services&) = delete;
    live_services& operator=(const live_services&) = delete;

    // Socket upgrades by path: the ticket hub; anything else is not found.
    http::upgrade_handler upgrade_handler();
    hub& ticket_hub() { return m_hub; }
    // Every hub and chat socket of the member, at once (also reachable as svc.close_member_sockets).
    size_t close_member(const std::string& workspace_id, const std::string& user_id);

private:
    services& m_svc;
    hub m_hub;
    notifications::feeder m_feeder;
    channel::channel_service m_channel;
    tickets::sla_watch m_sla;
    chat::chat_feed m_chat;
    team::duty_watch m_duty;
};

}  // namespace quelt::events
