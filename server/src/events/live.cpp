#include "events/live.h"

#include "chat/chat_socket.h"
#include "events/hub_endpoint.h"

namespace quelt::events {

live_services::live_services(services& svc)
    : m_svc(svc),
      m_hub(svc.store.events()),
      m_feeder(svc.store.notifications(), svc.store.events(), svc.config.event_keep,
               [&svc] { return svc.cluster->leads("notification feeder"); }),
      m_channel(svc),
      m_sla(svc),
      m_chat(svc),
      m_duty(svc) {
    // A member counts as online while holding a socket on any instance.
    m_svc.member_online = [this](const std::string& ws, const std::string& user) {
        return m_hub.has_member(ws, user) || m_svc.cluster->online_elsewhere(ws, user);
    };
    m_svc.cluster->set_presence_source([this] { return m_hub.members(); });
    m_hub.set_membership_check([this](const std::string& ws, const std::string& user) {
        return m_svc.store.workspaces().find_membership(ws, user).has_value();
    });
    auto committed = [this] {
        m_hub.poke_all();
        m_feeder.poke();
        m_channel.poke();
        m_chat.poke();
        m_duty.poke();
        if (m_svc.wake_bridge) m_svc.wake_bridge();
    };
    m_svc.store.events().set_commit_listener(committed);
    // Another instance's commit wakes the same readers: its events reach this instance's sockets.
    m_svc.cluster->set_change_listener(committed);
    m_svc.close_member_sockets = [this](const std::string& ws, const std::string& user) {
        close_member(ws, user);
    };
    // Events recorded before this start (or while it was down) become notifications now.
    m_feeder.poke();
}

size_t live_services::close_member(const std::string& workspace_id, const std::string& user_id) {
    return m_hub.close_member(workspace_id, user_id) + m_chat.close_member(workspace_id, user_id);
}

// The feeder commits on its own thread and every commit calls the listener: both threads stop
// first, then the listener goes (waiting for any call another writer is still making).
live_services::~live_services() {
    m_svc.close_member_sockets = {};
    m_feeder.stop();
    m_duty.stop();
    m_hub.stop();
    m_svc.member_online = {};
    m_svc.cluster->set_change_listener({});
    m_svc.cluster->set_presence_source({});
    m_svc.store.events().set_commit_listener({});
}

http::upgrade_handler live_services::upgrade_handler() {
    return [this](http::request& req) -> http::upgrade_answer {
        if (req.method == "GET" && req.path == "/api/tickets/ws")
            return ticket_hub_upgrade(req, m_svc, m_hub);
        if (req.method == "GET" && !chat::chat_socket_ticket(req.path).empty())
            return chat::chat_upgrade(req, m_svc, m_chat);
        return {nullptr, http::error_response(404, "Not found")};
    };
}

}  // namespace quelt::events
