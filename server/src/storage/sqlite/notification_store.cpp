/*
 * Turns the stored events of each workspace into notifications for single users, and lets users
 * list, read and delete them. consume_events walks the events past a cursor kept per workspace,
 * asks the given rule who should hear about each, and stores the answers. The rule finds people
 * through sql_audience, on the connection of the same transaction. Notifications and cursor are
 * committed together, so a batch is either fully consumed or left for a later call.
 */
#include "auth/crypto.h"
#include "storage/sqlite/stores.h"

namespace quelt::sqlite {
namespace {

// Includes the FROM, so callers append only their conditions. read_record reads the columns by
// position.
constexpr const char* columns =
    "id, workspace_id, user_id, type, title, body, ticket_id, created_at, read_at FROM notifications";

notification_record read_record(const statement& s) {
    notification_record r;
    r.id = s.text(0);
    r.workspace_id = s.text(1);
    r.user_id = s.text(2);
    r.type = s.text(3);
    r.title = s.text(4);
    r.body = s.text(5);
    r.ticket_id = s.optional_text(6);
    r.created_at = s.integer(7);
    // read_at stays unset for an unread notification; a NULL in this column is the only mark of
    // being unread.
    if (!s.is_null(8)) r.read_at = s.integer(8);
    return r;
}

// The flag is bound as a number: 0 makes the OR true for every row, 1 leaves the NULL test to
// decide. count(*) returns a row even when nothing matches, so the result of step() needs no
// check.
int64_t count(connection& c, const std::string& ws, const std::string& user, bool unread_only) {
    auto s = c.prepare(
        "SELECT count(*) FROM notifications WHERE workspace_id = ? AND user_id = ? AND (? = 0 OR read_at IS "
        "NULL)");
    s.bind(1, ws).bind(2, user).bind(3, unread_only ? 1 : 0);
    s.step();
    return s.integer(0);
}

// Answers a rule's questions about who is in the workspace or on a ticket. It keeps references to
// the connection and the workspace id, so it must not be used after the write that created it.
class sql_audience final : public event_audience {
public:
    sql_audience(connection& c, const std::string& ws) : m_c(c), m_ws(ws) {}

    std::vector<std::string> members() override {
        auto s = m_c.prepare("SELECT user_id FROM memberships WHERE workspace_id = ? ORDER BY user_id");
        s.bind(1, m_ws);
        return collect(s);
    }

    // UNION drops duplicates, so an assigned agent who is also a participant comes back once. Both
    // halves check the workspace, and a ticket of another one gives an empty list.
    std::vector<std::string> ticket_people(const std::string& ticket_id) override {
        auto s = m_c.prepare(
            "SELECT assigned_agent_id FROM tickets WHERE id = ?1 AND workspace_id = ?2 AND assigned_agent_id "
            "IS NOT NULL "
            "UNION SELECT p.user_id FROM ticket_participants p JOIN tickets t ON t.id = p.ticket_id "
            "WHERE p.ticket_id = ?1 AND t.workspace_id = ?2");
        s.bind(1, ticket_id).bind(2, m_ws);
        return collect(s);
    }

private:
    static std::vector<std::string> collect(statement& s) {
        std::vector<std::string> out;
        while (s.step()) out.push_back(s.text(0));
        return out;
    }
    connection& m_c;
    const std::string& m_ws;
};

// Finds workspaces whose newest event lies past their cursor, and returns the cursor with each.
// One at sequence 12 with its cursor at 9 is pending; one without a cursor counts from 0.
std::vector<std::pair<std::string, int64_t>> pending_workspaces(connection& c) {
    auto s = c.prepare(
        "SELECT s.workspace_id, COALESCE(n.last_seq, 0) FROM event_sequences s "
        "LEFT JOIN notification_cursors n ON n.workspace_id = s.workspace_id WHERE s.last_seq > "
        "COALESCE(n.last_seq, 0)");
    std::vector<std::pair<std::string, int64_t>> out;
    while (s.step()) out.emplace_back(s.text(0), s.integer(1));
    return out;
}

}  // namespace

// Pages start at 1. Notifications with the same time are ordered by event_seq and then id, which
// keeps the paging steady.
notification_page sqlite_notification_store::list_notifications(const std::string& ws,
                                                                const std::string& user, bool unread_only,
                                                                int page, int limit) {
    return m_db.read([&](connection& c) {
        notification_page out;
        auto s = c.prepare(std::string("SELECT ") + columns +
                           " WHERE workspace_id = ? AND user_id = ? AND (? = 0 OR read_at IS NULL) "
                           "ORDER BY created_at DESC, event_seq DESC, id DESC LIMIT ? OFFSET ?");
        s.bind(1, ws).bind(2, user).bind(3, unread_only ? 1 : 0).bind(4, limit);
        s.bind(5, static_cast<int64_t>(page - 1) * limit);
        while (s.step()) out.items.push_back(read_record(s));
        // unread is counted whatever the filter, and when the filter is on it is also the total,
        // which saves the second count.
        out.unread = count(c, ws, user, true);
        out.total = unread_only ? out.unread : count(c, ws, user, false);
        return out;
    });
}

// The user is part of the condition, so another user's notification is reported as not found.
std::optional<notification_record> sqlite_notification_store::find_notification(const std::string& id,
                                                                                const std::string& user) {
    return m_db.read([&](connection& c) -> std::optional<notification_record> {
        auto s = c.prepare(std::string("SELECT ") + columns + " WHERE id = ? AND user_id = ?");
        s.bind(1, id).bind(2, user);
        if (!s.step()) return std::nullopt;
        return read_record(s);
    });
}

// Touches only unread rows, so marking again keeps the time of the first reading. An unknown id or
// another user's changes nothing.
void sqlite_notification_store::mark_read(const std::string& id, const std::string& user, int64_t now) {
    m_db.write([&](connection& c) {
        auto s = c.prepare(
            "UPDATE notifications SET read_at = ? WHERE id = ? AND user_id = ? AND read_at IS NULL");
        s.bind(1, now).bind(2, id).bind(3, user).run();
    });
}

void sqlite_notification_store::mark_all_read(const std::string& ws, const std::string& user, int64_t now) {
    m_db.write([&](connection& c) {
        auto s = c.prepare(
            "UPDATE notifications SET read_at = ? WHERE workspace_id = ? AND user_id = ? AND read_at IS "
            "NULL");
        s.bind(1, now).bind(2, ws).bind(3, user).run();
    });
}

// With read_only set, unread notifications survive; otherwise all of the user's in this workspace
// go. Returns how many were deleted.
int64_t sqlite_notification_store::clear(const std::string& ws, const std::string& user, bool read_only) {
    return m_db.write([&](connection& c) -> int64_t {
        auto s = c.prepare(
            "DELETE FROM notifications WHERE workspace_id = ? AND user_id = ? AND (? = 0 OR read_at IS NOT "
            "NULL)");
        s.bind(1, ws).bind(2, user).bind(3, read_only ? 1 : 0).run();
        return s.changes();
    });
}

void sqlite_notification_store::remove(const std::string& id, const std::string& user) {
    m_db.write([&](connection& c) {
        auto s = c.prepare("DELETE FROM notifications WHERE id = ? AND user_id = ?");
        s.bind(1, id).bind(2, user).run();
    });
}

// Returns the number of events consumed, not of notifications made. limit holds per workspace, so
// one call may consume more than that in total. With the cursor at 9, a limit of 100 and events 10
// to 12, three are handled and the cursor moves to 12.
int64_t sqlite_notification_store::consume_events(const notification_rule& rule, int limit) {
    auto pending = m_db.read([](connection& c) { return pending_workspaces(c); });
    int64_t consumed = 0;
    for (const auto& [ws, seen] : pending) {
        // Each workspace gets a write of its own. If the rule throws, that workspace's batch is
        // undone and the call ends, but the workspaces done before it keep their progress.
        consumed += m_db.write([&](connection& c) -> int64_t {
            // Re-read inside the transaction: another consumer may have moved the cursor meanwhile.
            auto cur = c.prepare("SELECT last_seq FROM notification_cursors WHERE workspace_id = ?");
            cur.bind(1, ws);
            // No cursor row yet means the workspace starts from its first event.
            int64_t after = cur.step() ? cur.integer(0) : 0;
            auto e = c.prepare(
                "SELECT seq, type, data, created_at FROM events WHERE workspace_id = ? AND seq > ? "
                "ORDER BY seq LIMIT ?");
            e.bind(1, ws).bind(2, after).bind(3, limit);
            // The batch is read into memory first, so its query is finished before the rule and
            // the inserts use the same connection.
            std::vector<stored_event> events;
            while (e.step()) events.push_back({e.integer(0), e.text(1), e.text(2), e.integer(3)});
            // Another consumer may have handled the events since the pending list was read; the
            // cursor is then left as it is.
            if (events.empty()) return 0;
            sql_audience audience(c, ws);
            for (const auto& event : events) {
                for (const auto& d : rule(event, audience)) {
                    // The SELECT with EXISTS drops a notification for a user who is no longer in
                    // users instead of storing it. ?3 is the user_id bound as the third value.
                    // created_at is the time of the event, not of this run.
                    auto ins = c.prepare(
                        "INSERT INTO notifications (id, workspace_id, user_id, type, title, body, ticket_id, "
                        "event_seq, "
                        "created_at) SELECT ?, ?, ?, ?, ?, ?, ?, ?, ? WHERE EXISTS (SELECT 1 FROM users "
                        "WHERE id = ?3)");
                    ins.bind(1, new_uuid()).bind(2, ws).bind(3, d.user_id).bind(4, d.type).bind(5, d.title);
                    ins.bind(6, d.body)
                        .bind(7, d.ticket_id)
                        .bind(8, event.seq)
                        .bind(9, event.created_at)
                        .run();
                }
            }
            // The cursor moves to the last event of the batch, the highest since they were read by
            // seq. It moves even if the rule named nobody, or those events would be read again on
            // each call.
            auto up = c.prepare(
                "INSERT INTO notification_cursors (workspace_id, last_seq) VALUES (?, ?) "
                "ON CONFLICT (workspace_id) DO UPDATE SET last_seq = excluded.last_seq");
            up.bind(1, ws).bind(2, events.back().seq).run();
            return static_cast<int64_t>(events.size());
        });
    }
    return consumed;
}

}  // namespace quelt::sqlite
