#include "storage/sqlite/stores.h"

namespace quelt::sqlite {

int64_t sqlite_event_store::next_sequence(const std::string& workspace_id) {
    return m_db.write([&](connection& c) {
        auto s = c.prepare(
            "INSERT INTO event_sequences (workspace_id, last_seq) VALUES (?, 1) "
            "ON CONFLICT (workspace_id) DO UPDATE SET last_seq = last_seq + 1 RETURNING last_seq");
        s.bind(1, workspace_id);
        if (!s.step()) throw storage_error("event sequence not returned");
        int64_t seq = s.integer(0);
        s.run();
        return seq;
    });
}

int64_t sqlite_event_store::last_sequence(const std::string& workspace_id) {
    return m_db.read([&](connection& c) -> int64_t {
        auto s = c.prepare("SELECT last_seq FROM event_sequences WHERE workspace_id = ?");
        s.bind(1, workspace_id);
        return s.step() ? s.integer(0) : 0;
    });
}

}  // namespace quelt::sqlite
