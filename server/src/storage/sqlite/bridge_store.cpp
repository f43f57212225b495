/*
 * Keeps the broker's outbox, the automation rules, the record of handled automation events and the
 * connected apps in SQLite. A ticket event enters the outbox on the caller's own connection, so it
 * commits or vanishes with the ticket change. From there unsent hands out pending rows, and the
 * caller reports each result through mark_published or mark_attempt_failed. Nothing is claimed in
 * between, so a row with no reported result is handed out again. Published rows stay until
 * prune_published removes them.
 */
#include "storage/sqlite/bridge_store.h"

#include <nlohmann/json.hpp>

#include "storage/sqlite/bridge_sql.h"

namespace quelt::sqlite {
namespace {

// The order here is a contract with read_rule, which picks values by position. Two SELECTs and the
// RETURNING clause of save_rule share this list, so a new column has to be added in both places at
// once.
constexpr const char* rule_columns =
    "id, workspace_id, action_key, source_app, source_event_type, config, enabled, created_at, updated_at";

automation_rule read_rule(statement& s) {
    // Column 6 is the enabled flag, stored as an integer: 0 reads as false and any other number as
    // true.
    return {s.text(0), s.text(1),         s.text(2),    s.text(3),   s.text(4),
            s.text(5), s.integer(6) != 0, s.integer(7), s.integer(8)};
}

}  // namespace

void enqueue_bridge_event(connection& c, const std::string& workspace_id, int64_t seq,
                          const pending_event& event, int64_t now) {
    // Leaving here also skips the webhook queue, which is filled at the end of this function.
    if (event.type == "UNREAD_COUNT" || event.type == "MARK_AS_READ") return;
    // The id joins workspace and sequence number, so workspace "w1" with seq 42 gives "w1:42". The
    // body is built once and stored as text, so a retried send carries the same id and the same
    // occurred_at as the first.
    nlohmann::json body{{"id", workspace_id + ":" + std::to_string(seq)},
                        {"workspace_id", workspace_id},
                        {"seq", seq},
                        {"type", event.type},
                        {"occurred_at", now},
                        {"data", event.data}};
    // Text that is not valid UTF-8 gets replacement characters. With the library's default handler
    // dump would throw, and one bad byte in a message would break the caller's ticket write.
    auto payload = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    auto s = c.prepare(
        "INSERT INTO bridge_outbox (workspace_id, seq, event_type, payload, created_at, updated_at) VALUES "
        "(?, ?, ?, ?, ?, ?)");
    s.bind(1, workspace_id).bind(2, seq).bind(3, event.type).bind(4, payload).bind(5, now).bind(6, now).run();
    // Webhooks get the very same text over the same connection, so broker and webhook copies of an
    // event are queued together or not at all.
    enqueue_webhook_deliveries(c, workspace_id, event.type, payload, now);
}

std::vector<outbox_row> sqlite_bridge_store::unsent(int limit) {
    return m_db.read([&](connection& c) {
        // The lowest id goes first, so events leave in the order they were queued. A row that
        // failed but has attempts left is still pending and keeps its place at the front.
        auto s = c.prepare(
            "SELECT id, workspace_id, seq, event_type, payload, attempt_count FROM bridge_outbox WHERE "
            "status = 'pending' "
            "ORDER BY id LIMIT ?");
        s.bind(1, limit);
        std::vector<outbox_row> out;
        while (s.step())
            out.push_back({s.integer(0), s.text(1), s.integer(2), s.text(3), s.text(4),
                           static_cast<int>(s.integer(5))});
        return out;
    });
}

void sqlite_bridge_store::mark_published(const std::vector<int64_t>& ids, int64_t now) {
    // An empty batch would otherwise open a write transaction for nothing.
    if (ids.empty()) return;
    m_db.write([&](connection& c) {
        // The successful try counts too: a row that failed twice and then went out ends with
        // attempt_count 3. The updated_at set here is the time prune_published later measures age
        // from.
        for (auto id : ids)
            c.prepare(
                 "UPDATE bridge_outbox SET status = 'published', attempt_count = attempt_count + 1, "
                 "updated_at = ? "
                 "WHERE id = ?")
                .bind(1, now)
                .bind(2, id)
                .run();
    });
}

void sqlite_bridge_store::mark_attempt_failed(int64_t id, const std::string& error, int max_attempts,
                                              int64_t now) {
    m_db.write([&](connection& c) {
        // SQLite computes every right-hand side from the old row, which is why the CASE adds 1
        // again. With max_attempts 5, a stored count of 3 becomes 4 and the row stays pending; a
        // stored count of 4 gives 5 >= 5, so it turns 'failed' and unsent stops returning it.
        auto s = c.prepare(
            "UPDATE bridge_outbox SET attempt_count = attempt_count + 1, last_error = ?, updated_at = ?, "
            "status = CASE "
            "WHEN attempt_count + 1 >= ? THEN 'failed' ELSE status END WHERE id = ?");
        s.bind(1, error).bind(2, now).bind(3, max_attempts).bind(4, id).run();
    });
}

outbox_counts sqlite_bridge_store::counts(const std::string& workspace_id) {
    return m_db.read([&](connection& c) {
        outbox_counts out;
        auto s =
            c.prepare("SELECT status, count(*) FROM bridge_outbox WHERE workspace_id = ? GROUP BY status");
        s.bind(1, workspace_id);
        // The query gives one row per status present. A status with no rows is never visited, so
        // its field keeps the value it was constructed with.
        while (s.step()) {
            auto status = s.text(0);
            (status == "published" ? out.published
             : status == "failed"  ? out.failed
                                   : out.pending) = s.integer(1);
        }
        return out;
    });
}

std::vector<outbox_failure> sqlite_bridge_store::recent_failures(const std::string& workspace_id, int limit) {
    return m_db.read([&](connection& c) {
        // This lists rows still being retried as well as those given up on, since both carry
        // last_error. A row that finally went out keeps its old error text, and the status test is
        // what leaves it out.
        auto s = c.prepare(
            "SELECT workspace_id, seq, event_type, attempt_count, coalesce(last_error, ''), updated_at FROM "
            "bridge_outbox "
            "WHERE workspace_id = ? AND status != 'published' AND last_error IS NOT NULL ORDER BY updated_at "
            "DESC, id DESC "
            "LIMIT ?");
        s.bind(1, workspace_id).bind(2, limit);
        std::vector<outbox_failure> out;
        while (s.step())
            out.push_back({s.text(0), s.integer(1), s.text(2), static_cast<int>(s.integer(3)), s.text(4),
                           s.integer(5)});
        return out;
    });
}

void sqlite_bridge_store::prune_published(int64_t before) {
    m_db.write([&](connection& c) {
        // Age counts from publication, not creation, and a row stamped exactly at the limit stays.
        // Pending and failed rows are kept however old they are.
        c.prepare("DELETE FROM bridge_outbox WHERE status = 'published' AND updated_at < ?")
            .bind(1, before)
            .run();
    });
}

std::vector<automation_rule> sqlite_bridge_store::rules(const std::string& workspace_id) {
    return m_db.read([&](connection& c) {
        // The id breaks ties between rules created at the same time, so the list keeps a steady
        // order between calls.
        auto s = c.prepare(std::string("SELECT ") + rule_columns +
                           " FROM automation_rules WHERE workspace_id = ? ORDER BY created_at, id");
        s.bind(1, workspace_id);
        std::vector<automation_rule> out;
        while (s.step()) out.push_back(read_rule(s));
        return out;
    });
}

std::optional<automation_rule> sqlite_bridge_store::enabled_rule(const std::string& workspace_id,
                                                                 const std::string& source_app,
                                                                 const std::string& event_type) {
    return m_db.read([&](connection& c) -> std::optional<automation_rule> {
        // When several enabled rules match the same app and event type, the one created first wins
        // and the others are ignored.
        auto s = c.prepare(
            std::string("SELECT ") + rule_columns +
            " FROM automation_rules WHERE workspace_id = ? AND source_app = ? AND source_event_type = ? "
            "AND enabled = 1 ORDER BY created_at LIMIT 1");
        s.bind(1, workspace_id).bind(2, source_app).bind(3, event_type);
        if (!s.step()) return std::nullopt;
        return read_rule(s);
    });
}

automation_rule sqlite_bridge_store::save_rule(const automation_rule& r) {
    return m_db.write([&](connection& c) {
        // A workspace has one rule per action_key, and saving again overwrites it. The id and
        // created_at of the first save survive: if "a" is stored and the same key arrives with id
        // "b", the returned rule has id "a". Callers should go on with the returned rule, not the
        // one they passed in.
        auto s = c.prepare(
            "INSERT INTO automation_rules (id, workspace_id, action_key, source_app, source_event_type, "
            "config, enabled, "
            "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (workspace_id, "
            "action_key) DO UPDATE "
            "SET source_app = excluded.source_app, source_event_type = excluded.source_event_type, config = "
            "excluded.config, enabled = excluded.enabled, updated_at = excluded.updated_at RETURNING " +
            std::string(rule_columns));
        s.bind(1, r.id)
            .bind(2, r.workspace_id)
            .bind(3, r.action_key)
            .bind(4, r.source_app)
            .bind(5, r.source_event_type);
        s.bind(6, r.config).bind(7, r.enabled ? 1 : 0).bind(8, r.created_at).bind(9, r.updated_at);
        if (!s.step()) throw storage_error("rule not stored");
        // The row has to be copied before run() moves the statement on, because column values
        // belong to the current row only.
        auto out = read_rule(s);
        s.run();
        return out;
    });
}

bool sqlite_bridge_store::delete_rule(const std::string& workspace_id, const std::string& id) {
    return m_db.write([&](connection& c) {
        // The workspace is part of the match, so an id that belongs to another workspace deletes
        // nothing and gives false.
        auto s = c.prepare("DELETE FROM automation_rules WHERE workspace_id = ? AND id = ?");
        s.bind(1, workspace_id).bind(2, id).run();
        return s.changes() > 0;
    });
}

std::vector<delivery_record> sqlite_bridge_store::deliveries(const std::string& workspace_id, int limit) {
    return m_db.read([&](connection& c) {
        // The rowid settles the order of deliveries processed at the same moment, with the later
        // insert first.
        auto s = c.prepare(
            "SELECT id, workspace_id, source_app, event_type, source_ref, outcome, error, target_ref, "
            "processed_at FROM "
            "automation_deliveries WHERE workspace_id = ? ORDER BY processed_at DESC, rowid DESC LIMIT ?");
        s.bind(1, workspace_id).bind(2, limit);
        std::vector<delivery_record> out;
        while (s.step())
            out.push_back({s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6),
                           s.text(7), s.integer(8)});
        return out;
    });
}

bool sqlite_bridge_store::record_delivery(delivery_record& d,
                                          const std::function<void(delivery_record&)>& work) {
    // An event counts as seen by workspace, source app and source_ref; the event type plays no
    // part. A repeat returns false before work is called, so the action does not run twice. If
    // work throws, the insert below is not reached and the event can be tried again.
    return m_db.write([&](connection& c) {
        auto seen = c.prepare(
            "SELECT 1 FROM automation_deliveries WHERE workspace_id = ? AND source_app = ? AND source_ref = "
            "?");
        seen.bind(1, d.workspace_id).bind(2, d.source_app).bind(3, d.source_ref);
        if (seen.step()) return false;
        seen.run();
        // The action's own writes join this transaction, so the delivery and what it made commit together.
        work(d);
        // The insert must follow the action, because work receives the record by reference and the
        // outcome, error and target_ref it sets there are what gets stored.
        auto s = c.prepare(
            "INSERT INTO automation_deliveries (id, workspace_id, source_app, event_type, source_ref, "
            "outcome, error, "
            "target_ref, processed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, d.id)
            .bind(2, d.workspace_id)
            .bind(3, d.source_app)
            .bind(4, d.event_type)
            .bind(5, d.source_ref);
        s.bind(6, d.outcome).bind(7, d.error).bind(8, d.target_ref).bind(9, d.processed_at).run();
        return true;
    });
}

std::vector<std::string> sqlite_bridge_store::connected_apps(const std::string& workspace_id) {
    return m_db.read([&](connection& c) {
        auto s = c.prepare("SELECT app_id FROM connected_apps WHERE workspace_id = ? ORDER BY connected_at");
        s.bind(1, workspace_id);
        std::vector<std::string> out;
        while (s.step()) out.push_back(s.text(0));
        return out;
    });
}

void sqlite_bridge_store::set_connected(const std::string& workspace_id, const std::string& app_id,
                                        bool connected, int64_t now) {
    m_db.write([&](connection& c) {
        // Connecting an app again keeps its first connected_at and so its place in connected_apps.
        // Disconnecting deletes the row, so a later connect gets a new time and moves to the end
        // of the list.
        if (connected)
            c.prepare(
                 "INSERT INTO connected_apps (workspace_id, app_id, connected_at) VALUES (?, ?, ?) ON "
                 "CONFLICT DO NOTHING")
                .bind(1, workspace_id)
                .bind(2, app_id)
                .bind(3, now)
                .run();
        else
            c.prepare("DELETE FROM connected_apps WHERE workspace_id = ? AND app_id = ?")
                .bind(1, workspace_id)
                .bind(2, app_id)
                .run();
    });
}

}  // namespace quelt::sqlite
