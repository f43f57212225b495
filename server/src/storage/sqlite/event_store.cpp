/*
 * Numbers the events of each workspace, reads them back in order and trims old ones. The counter
 * lives in a table apart from the events, so pruning does not disturb the numbering. Readers pass
 * the last number they have seen and get what follows it.
 */
#include "storage/sqlite/event_sql.h"
#include "storage/sqlite/stores.h"

namespace quelt::sqlite {

// The first call for a workspace inserts and returns 1, later ones add 1 in the same statement, so
// no separate read can go stale. If the caller's transaction rolls back, the number is given out
// again.
int64_t take_event_sequence(connection& c, const std::string& workspace_id) {
    auto s = c.prepare(
        "INSERT INTO event_sequences (workspace_id, last_seq) VALUES (?, 1) "
        "ON CONFLICT (workspace_id) DO UPDATE SET last_seq = event_sequences.last_seq + 1 RETURNING "
        "last_seq");
    s.bind(1, workspace_id);
    if (!s.step()) throw storage_error("event sequence not returned");
    int64_t seq = s.integer(0);
    s.run();
    return seq;
}

int64_t sqlite_event_store::next_sequence(const std::string& workspace_id) {
    return m_db.write([&](connection& c) { return take_event_sequence(c, workspace_id); });
}

int64_t sqlite_event_store::last_sequence(const std::string& workspace_id) {
    return m_db.read([&](connection& c) -> int64_t {
        auto s = c.prepare("SELECT last_seq FROM event_sequences WHERE workspace_id = ?");
        s.bind(1, workspace_id);
        return s.step() ? s.integer(0) : 0;
    });
}

std::vector<stored_event> sqlite_event_store::events_after(const std::string& workspace_id, int64_t after,
                                                           int limit) {
    return m_db.read([&](connection& c) {
        auto s = c.prepare(
            "SELECT seq, type, data, created_at FROM events WHERE workspace_id = ? AND seq > ? ORDER BY seq "
            "LIMIT ?");
        s.bind(1, workspace_id).bind(2, after).bind(3, limit);
        std::vector<stored_event> out;
        while (s.step()) out.push_back({s.integer(0), s.text(1), s.text(2), s.integer(3)});
        return out;
    });
}

void sqlite_event_store::prune(int64_t keep) {
    m_db.write([&](connection& c) {
        std::vector<std::pair<std::string, int64_t>> heads;
        auto s = c.prepare("SELECT workspace_id, last_seq FROM event_sequences");
        while (s.step()) heads.emplace_back(s.text(0), s.integer(1));
        // With keep 100 and a last number of 250, events up to 150 go and 151 to 250 stay. While
        // last is below keep the bound is negative and nothing matches, as numbering starts at 1.
        for (const auto& [workspace_id, last] : heads) {
            auto d = c.prepare("DELETE FROM events WHERE workspace_id = ? AND seq <= ?");
            d.bind(1, workspace_id).bind(2, last - keep).run();
        }
    });
}

void sqlite_event_store::set_commit_listener(std::function<void()> listener) {
    m_db.set_commit_listener(std::move(listener));
}

}  // namespace quelt::sqlite
