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

#include "events/worker.h"
#include "http/websocket.h"
#include "storage/event_store.h"

namespace quelt::events {

// One socket's place in its workspace's event stream.
struct subscription {
    std::string workspace_id;
    std::string user_id;
    std::shared_ptr<http::websocket_peer> peer;
    int64_t cursor = 0;   // last seq queued on the socket; worker thread only
    bool resync = false;  // a RESYNC goes out before anything else
    std::optional<std::chrono::steady_clock::time_point> full_since;  // worker thread only
    std::atomic<bool> drained{false};  // the queue emptied since the worker last looked
    std::atomic<bool> gone{false};
    // When the token the socket was opened with expires; the socket is closed then (4001).
    std::optional<std::chrono::steady_clock::time_point> expires;
};

// Close codes the hub sends: the client renews its token and resumes from its last seq on 4001;
// 4003 means it is no longer a member of the workspace.
inline constexpr uint16_t close_token_expired = 4001;
inline constexpr uint16_t close_membership_ended = 4003;

// Pushes every workspace's recorded events, in order and once each, to that workspace's sockets.
// All sending happens on the hub's one thread, which reads the events back from storage: a socket
// behind by any amount is fed from its own cursor, at the pace its queue allows. A socket whose queue
// stays full for `stall_limit` is dropped; the client resumes from its last seq when it is back.
class hub {
public:
    explicit hub(event_store& events, std::chrono::milliseconds stall_limit = std::chrono::seconds(5),
                 int batch = 256);
    ~hub();

    // `after` is the last seq the client has; the stream goes on from there.
    std::shared_ptr<subscription> subscribe(
        const std::string& workspace_id, const std::string& user_id,
        std::shared_ptr<http::websocket_peer> peer, int64_t after, bool resync,
        std::optional<std::chrono::steady_clock::time_point> expires = {});
    void unsubscribe(const std::shared_ptr<subscription>& sub);
    // New events may have been recorded in any workspace.
    void poke_all();
    // Waits for a pass in progress; nothing is sent afterwards.
    void stop();
    // Closes at once every socket `user_id` holds on `workspace_id` (4003); call it whenever a
    // membership ends. Returns how many were closed.
    size_t close_member(const std::string& workspace_id, const std::string& user_id);
    // Whether the user holds an open socket on the workspace.
    bool has_member(const std::string& workspace_id, const std::string& user_id) const;
    // Asked once a second about every member holding a socket: false closes their sockets (4003),
    // so a membership ended on another instance, or by nobody who said so, ends them here too.
    void set_membership_check(std::function<bool(const std::string&, const std::string&)> check);
    // Every (workspace, user) holding an open socket.
    std::vector<std::pair<std::string, std::string>> members() const;
    // The subscription's queue has emptied.
    void drained(subscription& sub);

    size_t socket_count() const;

private:
    void run();
    void close_expired();
    void close_former_members();
    void pump(const std::string& workspace_id);
    enum class fed { advanced, nothing, blocked };
    // Sends what the batch holds after the subscription's cursor.
    struct outgoing {
        std::shared_ptr<const std::string> frame;
        std::string only_for;  // a user id, or empty for every socket of the workspace
    };
    fed feed(subscription& sub, const std::vector<stored_event>& batch, const std::vector<outgoing>& frames);
    void resync(subscription& sub);
    void stalled(subscription& sub, std::chrono::steady_clock::time_point now);
    void drop(subscription& sub, uint16_t code, const char* reason);

    event_store& m_events;
    std::chrono::milliseconds m_stall_limit;
    int m_batch;
    mutable std::mutex m_mutex;
    std::map<std::string, std::vector<std::shared_ptr<subscription>>> m_feeds;
    std::function<bool(const std::string&, const std::string&)> m_still_member;  // under m_mutex
    std::chrono::steady_clock::time_point m_next_member_check{};                 // worker thread only
    worker m_worker;  // last: it starts running once everything else exists
};

// The frame text of an event and of the refetch signal.
std::string event_frame(const stored_event& e);
// The one user an event is for (a user's own unread count), or empty when it is for everyone.
std::string event_recipient(const stored_event& e);
std::string resync_frame(int64_t seq);

}  // namespace quelt::events
