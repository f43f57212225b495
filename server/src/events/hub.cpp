/*
 * Feeds recorded events to the sockets of each workspace from one worker thread. Subscribing,
 * draining and new commits merely wake the worker; its run closes expired sockets and those of
 * former members, then pumps each workspace by reading batches from storage and queuing the frames
 * past each socket's cursor. A socket that cannot follow the numbering gets a RESYNC frame and
 * goes on from the newest sequence. The mutex guards the feed lists, while cursors and stall times
 * belong to the worker once a socket is listed.
 */
#include "events/hub.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace quelt::events {
namespace {

constexpr uint16_t close_try_later = 1013;

}  // namespace

std::string event_frame(const stored_event& e) {
    // The stored data is already JSON text: splice it instead of parsing it back.
    return "{\"seq\":" + std::to_string(e.seq) + ",\"type\":" + nlohmann::json(e.type).dump() +
           ",\"data\":" + (e.data.empty() ? std::string("{}") : e.data) + "}";
}

std::string event_recipient(const stored_event& e) {
    // Unread counts are per reader: another member's inbox must not lose its badge.
    if (e.type != "UNREAD_COUNT") return {};
    // With exceptions turned off, text that does not parse yields a discarded value, which the
    // object test below catches.
    auto data = nlohmann::json::parse(e.data, nullptr, false);
    if (!data.is_object()) return {};
    auto it = data.find("user_id");
    return it != data.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string resync_frame(int64_t seq) {
    return "{\"seq\":" + std::to_string(seq) + ",\"type\":\"RESYNC\",\"data\":{}}";
}

// The periodic run also watches stalled sockets, which send no wake-up of their own.
hub::hub(event_store& events, std::chrono::milliseconds stall_limit, int batch)
    : m_events(events),
      m_stall_limit(stall_limit),
      m_batch(batch),
      m_worker(
          "event hub", [this] { run(); }, std::chrono::seconds(1)) {}

hub::~hub() = default;

std::shared_ptr<subscription> hub::subscribe(const std::string& workspace_id, const std::string& user_id,
                                             std::shared_ptr<http::websocket_peer> peer, int64_t after,
                                             bool resync,
                                             std::optional<std::chrono::steady_clock::time_point> expires) {
    auto sub = std::make_shared<subscription>();
    sub->workspace_id = workspace_id;
    sub->user_id = user_id;
    sub->peer = std::move(peer);
    sub->cursor = after;
    sub->resync = resync;
    sub->expires = expires;
    {
        // Everything is filled in before the socket is listed, because the worker may pick it up
        // as soon as the lock is released.
        std::lock_guard lock(m_mutex);
        m_feeds[workspace_id].push_back(sub);
    }
    // Starts on the missed events now instead of at the next periodic run.
    m_worker.poke();
    return sub;
}

void hub::unsubscribe(const std::shared_ptr<subscription>& sub) {
    // Set before waiting for the lock, so a pass that already copied the pointer can still notice
    // it. Such a pass holds its own shared pointer, so the subscription outlives its removal here.
    sub->gone = true;
    std::lock_guard lock(m_mutex);
    auto it = m_feeds.find(sub->workspace_id);
    if (it == m_feeds.end()) return;
    std::erase(it->second, sub);
    if (it->second.empty()) m_feeds.erase(it);
}

void hub::poke_all() { m_worker.poke(); }

void hub::stop() { m_worker.stop(); }
// Matches are collected under the lock and closed after it is released: unsubscribe takes the same
// non-recursive mutex, so a close that led back to it on this thread would deadlock. Closed
// sockets stay listed until unsubscribe; the gone flag keeps them from being counted twice.
size_t hub::close_member(const std::string& workspace_id, const std::string& user_id) {
    std::vector<std::shared_ptr<subscription>> closing;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_feeds.find(workspace_id);
        if (it == m_feeds.end()) return 0;
        for (const auto& sub : it->second) {
            if (sub->user_id == user_id && !sub->gone) closing.push_back(sub);
        }
    }
    for (const auto& sub : closing) drop(*sub, close_membership_ended, "membership ended");
    return closing.size();
}

bool hub::has_member(const std::string& workspace_id, const std::string& user_id) const {
    std::lock_guard lock(m_mutex);
    auto it = m_feeds.find(workspace_id);
    if (it == m_feeds.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(),
                       [&](const auto& sub) { return sub->user_id == user_id && !sub->gone; });
}

std::vector<std::pair<std::string, std::string>> hub::members() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [ws, subs] : m_feeds)
        for (const auto& sub : subs)
            if (!sub->gone) out.emplace_back(ws, sub->user_id);
    // Neighbouring duplicates are all that unique removes, hence the sort. A user with three
    // sockets on a workspace appears once.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Runs with every wake-up and at least once a second, so a socket outlives its token by at most that.
void hub::close_expired() {
    auto now = std::chrono::steady_clock::now();
    std::vector<std::shared_ptr<subscription>> expired;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [ws, subs] : m_feeds) {
            for (const auto& sub : subs) {
                if (sub->expires && now >= *sub->expires && !sub->gone) expired.push_back(sub);
            }
        }
    }
    for (const auto& sub : expired) drop(*sub, close_token_expired, "token expired");
}

void hub::set_membership_check(std::function<bool(const std::string&, const std::string&)> check) {
    // The worker is already running when this is set, so the function is swapped under the lock,
    // and an unset one is skipped in close_former_members.
    std::lock_guard lock(m_mutex);
    m_still_member = std::move(check);
}

void hub::close_former_members() {
    auto now = std::chrono::steady_clock::now();
    // Every commit wakes the worker; this limit keeps a burst of them from asking about each
    // member each time.
    if (now < m_next_member_check) return;
    m_next_member_check = now + std::chrono::seconds(1);
    std::function<bool(const std::string&, const std::string&)> check;
    {
        std::lock_guard lock(m_mutex);
        // Copied so that the check runs without the lock, which members() and close_member() below
        // take for themselves.
        check = m_still_member;
    }
    if (!check) return;
    for (const auto& [ws, user] : members()) {
        // Stays true if the check throws, so the sockets are kept.
        bool member = true;
        try {
            member = check(ws, user);
        } catch (const std::exception&) {
            // A storage failure says nothing about the membership; the next look decides.
        }
        if (!member) close_member(ws, user);
    }
}

void hub::drained(subscription& sub) {
    // Leaves a flag and nothing more, since the stall time may be touched only by the worker; pump
    // clears it when it sees the flag.
    sub.drained = true;
    m_worker.poke();
}

size_t hub::socket_count() const {
    std::lock_guard lock(m_mutex);
    size_t n = 0;
    for (const auto& [ws, subs] : m_feeds) n += subs.size();
    return n;
}

// Workspaces with sockets are few per process, so every run looks at each of them; the periodic run
// then also covers a lost wake-up.
void hub::run() {
    close_expired();
    close_former_members();
    std::vector<std::string> todo;
    {
        // The names are copied because pump takes the same lock itself.
        std::lock_guard lock(m_mutex);
        for (const auto& [ws, subs] : m_feeds) todo.push_back(ws);
    }
    for (const auto& ws : todo) pump(ws);
}

void hub::pump(const std::string& workspace_id) {
    // Sockets set aside for the rest of this pass; the next run tries them again.
    std::vector<subscription*> blocked;
    for (;;) {
        std::vector<std::shared_ptr<subscription>> ready, full;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_feeds.find(workspace_id);
            if (it == m_feeds.end()) return;
            for (const auto& sub : it->second) {
                if (sub->gone || std::find(blocked.begin(), blocked.end(), sub.get()) != blocked.end())
                    continue;
                // Reads and clears the flag in one step, so a drain reported just afterwards is
                // kept for the next look.
                if (sub->drained.exchange(false)) sub->full_since.reset();
                (sub->peer->room() > 0 ? ready : full).push_back(sub);
            }
        }
        auto now = std::chrono::steady_clock::now();
        for (const auto& sub : full) {
            stalled(*sub, now);
            blocked.push_back(sub.get());
        }
        for (const auto& sub : ready) {
            if (sub->resync) resync(*sub);
        }
        // A socket whose RESYNC went out stays in and continues from its new cursor; one that
        // closed or still owes the frame is set aside.
        std::erase_if(ready, [&](const auto& s) {
            if (!s->gone && !s->resync) return false;
            blocked.push_back(s.get());
            return true;
        });
        if (ready.empty()) return;
        // Reading from the furthest-behind cursor lets one batch serve all ready sockets. With
        // cursors 10 and 40 the batch starts after 10, and feed skips the second socket ahead to
        // 41.
        auto lowest = std::min_element(ready.begin(), ready.end(),
                                       [](const auto& a, const auto& b) { return a->cursor < b->cursor; });
        auto batch = m_events.events_after(workspace_id, (*lowest)->cursor, m_batch);
        // A batch shorter than the limit means storage holds nothing further for now.
        bool reached_end = static_cast<int>(batch.size()) < m_batch;
        std::vector<outgoing> frames;
        frames.reserve(batch.size());
        for (const auto& e : batch)
            frames.push_back({std::make_shared<const std::string>(event_frame(e)), event_recipient(e)});
        // Each round moves the lowest socket forward or sets it aside, so the loop ends.
        for (const auto& sub : ready) {
            if (feed(*sub, batch, frames) == fed::blocked) blocked.push_back(sub.get());
        }
        if (reached_end) return;
    }
}

hub::fed hub::feed(subscription& sub, const std::vector<stored_event>& batch,
                   const std::vector<outgoing>& frames) {
    // Finds the first event past the cursor; this relies on the batch being in ascending sequence
    // order.
    auto first = std::upper_bound(batch.begin(), batch.end(), sub.cursor,
                                  [](int64_t c, const stored_event& e) { return c < e.seq; });
    // Kept events are numbered without holes, so a hole means what the client missed is gone.
    if (first != batch.end() && first->seq != sub.cursor + 1) {
        resync(sub);
        return sub.resync || sub.gone ? fed::blocked : fed::advanced;
    }
    fed result = fed::nothing;
    for (auto it = first; it != batch.end(); ++it) {
        const auto& out = frames[static_cast<size_t>(it - batch.begin())];
        if (!out.only_for.empty() && out.only_for != sub.user_id) {
            // The cursor moves past an event meant for someone else; otherwise the next batch
            // could look as if it had a hole.
            sub.cursor = it->seq;
            continue;
        }
        auto sent = sub.peer->send(out.frame);
        if (sent == http::websocket_peer::send_result::closed) {
            sub.gone = true;
            return fed::blocked;
        }
        if (sent == http::websocket_peer::send_result::full) {
            // The cursor stays before this event, so the next attempt starts with it again.
            stalled(sub, std::chrono::steady_clock::now());
            return fed::blocked;
        }
        sub.cursor = it->seq;
        sub.full_since.reset();
        result = fed::advanced;
    }
    return result;
}

void hub::resync(subscription& sub) {
    // Read before the frame is sent: an event recorded in the meantime has a higher number and
    // follows as an ordinary frame. Reading it afterwards could skip that event.
    int64_t head = m_events.last_sequence(sub.workspace_id);
    auto sent = sub.peer->send(std::make_shared<const std::string>(resync_frame(head)));
    if (sent == http::websocket_peer::send_result::closed) {
        sub.gone = true;
        return;
    }
    // Still owed when the queue is full: it goes out once there is room.
    sub.resync = sent == http::websocket_peer::send_result::full;
    if (sub.resync) {
        stalled(sub, std::chrono::steady_clock::now());
        return;
    }
    sub.cursor = head;
    sub.full_since.reset();
}

// The first call notes the time and later ones measure from it. With a limit of five seconds, a
// socket full since second 0 is dropped at the first look from second 5 on, unless a send or a
// drain has cleared the time.
void hub::stalled(subscription& sub, std::chrono::steady_clock::time_point now) {
    if (!sub.full_since) {
        sub.full_since = now;
    } else if (now - *sub.full_since >= m_stall_limit) {
        drop(sub, close_try_later, "client too slow");
    }
}

void hub::drop(subscription& sub, uint16_t code, const char* reason) {
    std::fprintf(stderr, "ticket hub: dropped a socket of workspace %s (%s)\n", sub.workspace_id.c_str(),
                 reason);
    // Marked before closing, so the other methods already pass over it while it waits to be
    // unsubscribed.
    sub.gone = true;
    sub.peer->close(code, reason);
}

}  // namespace quelt::events
