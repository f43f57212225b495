/*
 * Drives the hub with an in-memory event store and with sockets whose clients read only on
 * request, so slow readers, trimmed events and expiring tokens can be staged without a network. A
 * test appends events and calls poke_all, the hub sends frames to the subscribed peers, and
 * read_frames takes them and calls drained so that the hub can send more. The tests do not count
 * on frames being there when poke_all returns; they poll with eventually. Both fakes lock their
 * state so that hub and test may use them from different threads.
 */
#include "events/hub.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <nlohmann/json.hpp>
#include <thread>

namespace quelt::events {
namespace {

using namespace std::chrono_literals;

// Events of one workspace in memory; `forget_before` stands for trimming.
class memory_events final : public event_store {
public:
    // Numbers run on from the last one even after trimming: append(50), forget_before(40) and
    // append(5) leave events 40 to 55.
    void append(int n) {
        std::lock_guard lock(m_mutex);
        for (int i = 0; i < n; ++i) {
            ++m_last;
            m_kept.push_back({m_last, "NEW_TICKET", "{\"id\":\"" + std::to_string(m_last) + "\"}", 0});
        }
    }
    void forget_before(int64_t seq) {
        std::lock_guard lock(m_mutex);
        while (!m_kept.empty() && m_kept.front().seq < seq) m_kept.pop_front();
    }
    int64_t next_sequence(const std::string&) override { return 0; }
    // Stays at the highest number given out when events are trimmed, and is 0 before the first
    // append. The workspace is ignored here and in events_after, so subscribers of "w" and "other"
    // see the same events.
    int64_t last_sequence(const std::string&) override {
        std::lock_guard lock(m_mutex);
        return m_last;
    }
    std::vector<stored_event> events_after(const std::string&, int64_t after, int limit) override {
        std::lock_guard lock(m_mutex);
        std::vector<stored_event> out;
        for (const auto& e : m_kept) {
            // m_kept is in rising order, so a result cut off by the limit holds the oldest matches
            // and a caller can go on from its last seq.
            if (e.seq > after && static_cast<int>(out.size()) < limit) out.push_back(e);
        }
        return out;
    }
    void prune(int64_t) override {}
    // The listener is dropped, so append cannot wake the hub through it; the tests call poke_all
    // instead.
    void set_commit_listener(std::function<void()>) override {}

private:
    std::mutex m_mutex;
    std::deque<stored_event> m_kept;
    int64_t m_last = 0;
};

// A socket whose client reads only when the test says so.
class held_peer final : public http::websocket_peer {
public:
    explicit held_peer(size_t capacity) : m_capacity(capacity) {}
    send_result send(std::shared_ptr<const std::string> text) override {
        std::lock_guard lock(m_mutex);
        // Checked before the capacity, so a peer that is both full and closed answers closed.
        if (m_closed) return send_result::closed;
        if (m_queue.size() >= m_capacity) return send_result::full;
        m_queue.push_back(nlohmann::json::parse(*text));
        return send_result::queued;
    }
    size_t room() const override {
        std::lock_guard lock(m_mutex);
        // send refuses at capacity, so the queue never outgrows it and the unsigned subtraction
        // cannot wrap.
        return m_closed ? 0 : m_capacity - m_queue.size();
    }
    void close(uint16_t code, std::string) override {
        std::lock_guard lock(m_mutex);
        // The queue is left alone, so frames sent before the close can still be taken.
        m_closed = true;
        m_close_code = code;
    }
    // The client reads everything queued.
    std::vector<nlohmann::json> take() {
        std::lock_guard lock(m_mutex);
        std::vector<nlohmann::json> out(m_queue.begin(), m_queue.end());
        m_queue.clear();
        return out;
    }
    bool closed() const {
        std::lock_guard lock(m_mutex);
        return m_closed;
    }
    uint16_t close_code() const {
        std::lock_guard lock(m_mutex);
        return m_close_code;
    }

private:
    mutable std::mutex m_mutex;
    size_t m_capacity;
    std::deque<nlohmann::json> m_queue;
    bool m_closed = false;
    uint16_t m_close_code = 0;
};

// Tries the condition about once a millisecond until it holds or the time is up, and at least once
// in any case. The condition may do work of its own: read_frames does its reading inside it.
template <class F>
bool eventually(F&& condition, std::chrono::milliseconds timeout = 5s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Reads as the client would, telling the hub each time the queue is empty, until `n` frames came.
std::vector<nlohmann::json> read_frames(hub& h, subscription& sub, held_peer& peer, size_t n) {
    std::vector<nlohmann::json> got;
    eventually([&] {
        auto batch = peer.take();
        got.insert(got.end(), batch.begin(), batch.end());
        if (!batch.empty()) h.drained(sub);
        // A closed peer ends the wait early. On a timeout the frames so far are returned without
        // an error, so callers must compare them; there may also be more than n, since each batch
        // is taken whole.
        return got.size() >= n || peer.closed();
    });
    return got;
}

std::vector<int64_t> seqs(const std::vector<nlohmann::json>& frames) {
    std::vector<int64_t> out;
    for (const auto& f : frames) out.push_back(f["seq"].get<int64_t>());
    return out;
}

// Both ends are included: range(46, 55) gives ten numbers.
std::vector<int64_t> range(int64_t from, int64_t to) {
    std::vector<int64_t> out;
    for (auto s = from; s <= to; ++s) out.push_back(s);
    return out;
}

TEST(hub, a_replay_larger_than_the_queue_arrives_whole_at_the_pace_of_a_slow_reader) {
    memory_events store;
    store.append(1000);
    hub h(store, 2s, 64);
    // With room for 10 frames, 1000 events need at least a hundred rounds of filling, reading and
    // drained.
    auto peer = std::make_shared<held_peer>(10);
    auto sub = h.subscribe("w", "u", peer, 0, false);
    auto got = read_frames(h, *sub, *peer, 1000);
    EXPECT_FALSE(peer->closed());
    EXPECT_EQ(seqs(got), range(1, 1000));
    h.unsubscribe(sub);
}

TEST(hub, a_socket_that_stays_full_is_dropped_and_the_others_keep_going) {
    memory_events store;
    hub h(store, 100ms);
    auto stuck = std::make_shared<held_peer>(5);
    auto reader = std::make_shared<held_peer>(5);
    auto stuck_sub = h.subscribe("w", "u", stuck, 0, false);
    auto reader_sub = h.subscribe("w", "u", reader, 0, false);
    store.append(50);
    h.poke_all();
    // Nobody reads from stuck, so its five places fill up and stay full, while reader, just as
    // small, is emptied again and again and gets all 50.
    auto got = read_frames(h, *reader_sub, *reader, 50);
    EXPECT_EQ(seqs(got), range(1, 50));
    ASSERT_TRUE(eventually([&] { return stuck->closed(); }));
    // 1013 is the registered WebSocket close code for "try again later".
    EXPECT_EQ(stuck->close_code(), 1013);
    EXPECT_FALSE(reader->closed());
    h.unsubscribe(stuck_sub);
    h.unsubscribe(reader_sub);
}

TEST(hub, a_client_behind_the_kept_events_gets_one_resync_then_only_new_events) {
    struct row {
        const char* name;
        int64_t after;
        bool resync;
        std::vector<int64_t> expected;  // 0 stands for the RESYNC frame
    };
    const row rows[] = {
        {"within the kept window", 45, false, range(46, 55)},
        {"right at the window's edge", 39, false, range(40, 55)},
        {"behind the window", 10, false, {0, 51, 52, 53, 54, 55}},
        {"ahead of the service", 0, true, {0, 51, 52, 53, 54, 55}},
    };
    for (const auto& r : rows) {
        memory_events store;
        store.append(50);
        // Events 40 to 50 remain. A client that has seen 39 needs 40 next and can be replayed; one
        // that stopped at 10 would miss 11 to 39 and gets a RESYNC instead.
        store.forget_before(40);
        hub h(store, 2s);
        auto peer = std::make_shared<held_peer>(100);
        auto sub = h.subscribe("w", "u", peer, r.resync ? 50 : r.after, r.resync);
        // Wait for a first frame before adding more. If the hub looked only after the append, the
        // RESYNC could carry 55 instead of 50 and events 51 to 55 would not follow.
        ASSERT_TRUE(eventually([&] { return peer->room() < 100; })) << r.name;
        store.append(5);
        h.poke_all();
        auto got = read_frames(h, *sub, *peer, r.expected.size());
        std::vector<int64_t> shape;
        // Event numbers start at 1, so 0 is free to mark the RESYNC frame, which has a seq of its
        // own: the last event it covers.
        for (const auto& f : got) shape.push_back(f["type"] == "RESYNC" ? 0 : f["seq"].get<int64_t>());
        EXPECT_EQ(shape, r.expected) << r.name;
        if (!got.empty() && got[0]["type"] == "RESYNC") EXPECT_EQ(got[0]["seq"], 50) << r.name;
        h.unsubscribe(sub);
    }
}

TEST(hub, a_member_whose_membership_ends_loses_only_their_sockets_in_that_workspace_at_once) {
    memory_events store;
    hub h(store);
    auto leaving = std::make_shared<held_peer>(10);
    auto leaving_elsewhere = std::make_shared<held_peer>(10);
    auto staying = std::make_shared<held_peer>(10);
    auto a = h.subscribe("w", "leaver", leaving, 0, false);
    auto b = h.subscribe("other", "leaver", leaving_elsewhere, 0, false);
    auto c = h.subscribe("w", "stayer", staying, 0, false);
    EXPECT_EQ(h.close_member("w", "leaver"), 1u);
    // Checked without eventually: the socket has to be closed by the time close_member returns.
    EXPECT_TRUE(leaving->closed());
    EXPECT_EQ(leaving->close_code(), close_membership_ended);
    store.append(3);
    h.poke_all();
    EXPECT_EQ(seqs(read_frames(h, *c, *staying, 3)), range(1, 3));
    EXPECT_TRUE(leaving->take().empty());
    EXPECT_FALSE(leaving_elsewhere->closed());
    EXPECT_EQ(h.close_member("w", "nobody"), 0u);
    for (auto& s : {a, b, c}) h.unsubscribe(s);
}

TEST(hub, a_socket_is_closed_with_4001_when_its_token_expires) {
    memory_events store;
    hub h(store);
    auto short_lived = std::make_shared<held_peer>(10);
    auto long_lived = std::make_shared<held_peer>(10);
    auto now = std::chrono::steady_clock::now();
    // Both sockets share user and workspace and differ only in their deadline, so expiry has to be
    // kept per socket.
    auto a = h.subscribe("w", "u", short_lived, 0, false, now + 200ms);
    auto b = h.subscribe("w", "u", long_lived, 0, false, now + 1h);
    ASSERT_TRUE(eventually([&] { return short_lived->closed(); }, 3s));
    EXPECT_EQ(short_lived->close_code(), close_token_expired);
    EXPECT_FALSE(long_lived->closed());
    h.unsubscribe(a);
    h.unsubscribe(b);
}

}  // namespace
}  // namespace quelt::events
