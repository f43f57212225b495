#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/services.h"
#include "events/worker.h"
#include "http/websocket.h"

namespace quelt::chat {

// One chat socket in its ticket's room.
struct room_member {
    std::string workspace_id;
    std::string ticket_id;
    std::string user_id;
    std::shared_ptr<http::websocket_peer> peer;
    // When the token the socket was opened with expires; the socket is closed then (4001).
    std::optional<std::chrono::steady_clock::time_point> expires;
    std::atomic<bool> closing{false};
};

// Pushes every stored change to a conversation (new, edited, deleted messages, from any path: the
// chat socket, uploads, system events, customer channels) to the sockets open on that ticket. It
// follows the recorded events, so every socket of a ticket sees the same changes in the same order.
// Sockets keep the hub's rule: closed with 4001 when their token expires and with 4003 when the
// membership ends, whether that is reported (close_member) or found by the periodic check.
class chat_feed {
public:
    explicit chat_feed(services& svc, std::chrono::milliseconds period = std::chrono::milliseconds(250));
    ~chat_feed();

    std::shared_ptr<room_member> join(std::string workspace_id, std::string ticket_id, std::string user_id,
                                      std::shared_ptr<http::websocket_peer> peer,
                                      std::optional<std::chrono::steady_clock::time_point> expires = {});
    void leave(const std::shared_ptr<room_member>& member);
    // New events may have been recorded.
    void poke() { m_worker.poke(); }
    // Closes at once every chat socket `user_id` holds in `workspace_id` (4003); returns how many.
    size_t close_member(const std::string& workspace_id, const std::string& user_id);

    size_t socket_count() const;

private:
    struct workspace_rooms {
        int64_t cursor = 0;
        std::map<std::string, std::vector<std::shared_ptr<room_member>>> rooms;
    };
    void run();
    void close_expired();
    void close_former_members();
    void close(const std::vector<std::shared_ptr<room_member>>& members, uint16_t code, const char* reason);
    std::vector<std::shared_ptr<room_member>> members_where(
        const std::function<bool(const room_member&)>& pick) const;
    void pump(const std::string& workspace_id);
    std::shared_ptr<const std::string> frame_for(const std::string& type, const std::string& ticket_id,
                                                 const std::string& message_id);

    services& m_svc;
    mutable std::mutex m_mutex;
    std::map<std::string, workspace_rooms> m_workspaces;
    std::chrono::steady_clock::time_point m_last_member_check{};
    events::worker m_worker;  // last: it runs once everything else exists
};

// A text frame for one socket only.
void send_frame(http::websocket_peer& peer, const std::string& text);

}  // namespace quelt::chat
