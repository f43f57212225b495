/*
 * Reports how much attachment storage a workspace uses and fills in sizes that were never
 * recorded. A negative size_bytes marks an attachment of unknown size: the report counts it apart
 * from the byte total, and the backfill looks for that mark and replaces it.
 */
#include "storage/sqlite/usage_store.h"

namespace quelt::sqlite {

storage_usage sqlite_usage_store::workspace_usage(const std::string& workspace_id, int top) {
    return m_db.read([&](connection& c) {
        storage_usage out;
        // SUM over no rows is NULL, so COALESCE turns an empty workspace into zeros. Sizes 100, 50
        // and -1 give 3 files, 150 bytes and 1 unsized file.
        auto totals = c.prepare(
            "SELECT COUNT(*), COALESCE(SUM(CASE WHEN a.size_bytes >= 0 THEN a.size_bytes END), 0), "
            "COALESCE(SUM(CASE WHEN a.size_bytes < 0 THEN 1 ELSE 0 END), 0) FROM ticket_message_attachments "
            "a "
            "JOIN ticket_messages m ON m.id = a.message_id JOIN tickets t ON t.id = m.ticket_id WHERE "
            "t.workspace_id = ?");
        totals.bind(1, workspace_id);
        if (totals.step()) {
            out.file_count = totals.integer(0);
            out.used_bytes = totals.integer(1);
            out.unsized_files = totals.integer(2);
        }
        totals.run();
        auto s = c.prepare(
            "SELECT a.id, a.file_name, a.mime_type, m.created_at, a.size_bytes, m.ticket_id FROM "
            "ticket_message_attachments a "
            "JOIN ticket_messages m ON m.id = a.message_id JOIN tickets t ON t.id = m.ticket_id "
            "WHERE t.workspace_id = ? AND a.size_bytes >= 0 ORDER BY a.size_bytes DESC, a.id LIMIT ?");
        s.bind(1, workspace_id).bind(2, top);
        while (s.step())
            out.largest.push_back(
                {std::to_string(s.integer(0)), s.text(1), s.text(2), s.integer(3), s.integer(4), s.text(5)});
        return out;
    });
}

int64_t sqlite_usage_store::backfill_sizes(const std::function<int64_t(const std::string&)>& size_of) {
    std::vector<std::pair<int64_t, std::string>> unsized = m_db.read([&](connection& c) {
        std::vector<std::pair<int64_t, std::string>> out;
        auto s = c.prepare(
            "SELECT id, object_key FROM ticket_message_attachments WHERE size_bytes < 0 ORDER BY id");
        while (s.step()) out.emplace_back(s.integer(0), s.text(1));
        return out;
    });
    int64_t done = 0;
    for (const auto& [id, key] : unsized) {
        // size_of runs outside any database call, so a slow lookup holds up no writer. A negative
        // answer leaves the row unsized for the next backfill.
        auto size = size_of(key);
        if (size < 0) continue;
        m_db.write([&](connection& c) {
            // The repeated size_bytes < 0 test keeps a size stored since the list was read.
            c.prepare("UPDATE ticket_message_attachments SET size_bytes = ? WHERE id = ? AND size_bytes < 0")
                .bind(1, size)
                .bind(2, id)
                .run();
        });
        ++done;
    }
    return done;
}

}  // namespace quelt::sqlite
