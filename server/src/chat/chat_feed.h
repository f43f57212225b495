#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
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
};

// Pushes every stored change to a conversation (new, edited, deleted messages, from any path: the
// chat socket, uploads, system events, customer channels) to the sockets open on that ticket. It
// follows the recorded events, so every socket of a ticket sees the same changes in the same order.
class chat_feed {
public:
    explicit chat_feed(services& svc);
    ~chat_feed();

    std::shared_ptr<room_member> join(std::string workspace_id, std::string ticket_id, std::string user_id,
                                      std::shared_ptr<http::websocket_peer> peer);
    void leave(const std::shared_ptr<room_member>& member);
    // New events may have been recorded.
    void poke() { m_worker.poke(); }

    size_t socket_count() const;

private:
    struct workspace_rooms {
        int64_t cursor = 0;
        std::map<std::string, std::vector<std::shared_ptr<room_member>>> rooms;
    };
    void run();
    void pump(const std::string& workspace_id);
    std::shared_ptr<const std::string> frame_for(const std::string& type, const std::string& ticket_id,
                                                 const std::string& message_id);

    services& m_svc;
    mutable std::mutex m_mutex;
    std::map<std::string, workspace_rooms> m_workspaces;
    events::worker m_worker;  // last: it runs once everything else exists
};

// A text frame for one socket only.
void send_frame(http::websocket_peer& peer, const std::string& text);

}  // namespace quelt::chat
