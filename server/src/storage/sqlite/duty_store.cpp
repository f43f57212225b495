/*
 * Keeps who is on duty in each workspace and deals new tickets out to them in turn. A change of
 * availability and the duty session it opens or closes are written together, and reports read
 * those sessions back by time window. Dispatching runs on a cursor per workspace: start_dispatch
 * sets it, undispatched reads the ticket events beyond it, and dispatch picks an agent and moves
 * it in one write. The tickets table is only read here, so the assignment itself is left to the
 * caller.
 */
#include "auth/crypto.h"
#include "storage/sqlite/team_store.h"

namespace quelt::sqlite {
namespace {

// A user without a row yields a default-built record rather than an error.
availability_record read_availability(connection& c, const std::string& workspace_id,
                                      const std::string& user_id) {
    auto s = c.prepare(
        "SELECT available, reason, changed_at FROM agent_availability WHERE workspace_id = ? AND user_id = "
        "?");
    s.bind(1, workspace_id).bind(2, user_id);
    if (!s.step()) return {};
    return {s.integer(0) != 0, s.text(1), s.integer(2)};
}

int64_t open_tickets(connection& c, const std::string& workspace_id, const std::string& user_id) {
    auto s = c.prepare(
        "SELECT COUNT(*) FROM tickets WHERE workspace_id = ? AND assigned_agent_id = ? AND system_status <= "
        "2");
    s.bind(1, workspace_id).bind(2, user_id);
    return s.step() ? s.integer(0) : 0;
}

// Works on the caller's connection, so the notice commits or rolls back together with the cursor
// move beside it.
void notify_owner(connection& c, const std::string& workspace_id, const char* type, const std::string& title,
                  const unstaffed_notice& notice, int64_t now) {
    if (notice.owner_user_id.empty()) return;
    auto s = c.prepare(
        "INSERT INTO notifications (id, workspace_id, user_id, type, title, body, ticket_id, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    s.bind(1, new_uuid()).bind(2, workspace_id).bind(3, notice.owner_user_id).bind(4, type).bind(5, title);
    s.bind(6, notice.body).bind(7, notice.ticket_id).bind(8, now);
    s.run();
}

}  // namespace

availability_record sqlite_team_store::availability(const std::string& workspace_id,
                                                    const std::string& user_id) {
    return m_db.read([&](connection& c) { return read_availability(c, workspace_id, user_id); });
}

availability_record sqlite_team_store::set_availability(const std::string& workspace_id,
                                                        const std::string& user_id, bool available,
                                                        const std::string& reason, int64_t now) {
    return m_db.write([&](connection& c) {
        auto before = read_availability(c, workspace_id, user_id);
        bool changed = before.available != available || !before.changed_at;
        // A repeated state keeps its first time but takes the new reason: available since 100 and
        // set available again at 200, the row still says 100.
        auto s = c.prepare(
            "INSERT INTO agent_availability (workspace_id, user_id, available, reason, changed_at) VALUES "
            "(?, ?, ?, ?, ?) "
            "ON CONFLICT (workspace_id, user_id) DO UPDATE SET available = excluded.available, reason = "
            "excluded.reason, "
            "changed_at = CASE WHEN agent_availability.available = excluded.available THEN "
            "agent_availability.changed_at "
            "ELSE excluded.changed_at END");
        s.bind(1, workspace_id).bind(2, user_id).bind(3, available ? 1 : 0).bind(4, reason).bind(5, now);
        s.run();
        if (changed && available) {
            auto open = c.prepare(
                "INSERT INTO duty_sessions (id, workspace_id, user_id, started_at) VALUES (?, ?, ?, ?) ON "
                "CONFLICT DO NOTHING");
            open.bind(1, new_uuid()).bind(2, workspace_id).bind(3, user_id).bind(4, now);
            open.run();
        }
        // Only sessions still open are closed, so a second check-out does not move the end time
        // written by the first.
        if (!available) {
            auto close = c.prepare(
                "UPDATE duty_sessions SET ended_at = ?, end_reason = ? "
                "WHERE workspace_id = ? AND user_id = ? AND ended_at IS NULL");
            close.bind(1, now).bind(2, reason).bind(3, workspace_id).bind(4, user_id);
            close.run();
        }
        // Read back because the stored changed_at may be the older one rather than now.
        return read_availability(c, workspace_id, user_id);
    });
}

std::vector<availability_entry> sqlite_team_store::availability_list(const std::string& workspace_id) {
    return m_db.read([&](connection& c) {
        // The LEFT JOIN keeps members who have no availability row, and COALESCE reports them as
        // not available.
        auto s = c.prepare(
            "SELECT u.id, " + std::string(shown_name) +
            ", u.email, COALESCE(a.available, 0) FROM memberships m JOIN users u ON u.id = m.user_id "
            "LEFT JOIN agent_availability a ON a.workspace_id = m.workspace_id AND a.user_id = m.user_id "
            "WHERE m.workspace_id = ? ORDER BY " +
            std::string(shown_name) + " COLLATE NOCASE, u.id");
        s.bind(1, workspace_id);
        std::vector<availability_entry> out;
        while (s.step()) out.push_back({s.text(0), s.text(1), s.text(2), s.integer(3) != 0});
        return out;
    });
}

std::vector<checked_in_member> sqlite_team_store::checked_in() {
    return m_db.read([&](connection& c) {
        auto s = c.prepare("SELECT workspace_id, user_id FROM agent_availability WHERE available = 1");
        std::vector<checked_in_member> out;
        while (s.step()) out.push_back({s.text(0), s.text(1)});
        return out;
    });
}

std::vector<duty_session_record> sqlite_team_store::duty_sessions(const std::string& workspace_id,
                                                                  const std::string& user_id, int64_t from,
                                                                  int64_t until) {
    return m_db.read([&](connection& c) {
        // Finds sessions that overlap the window, edges excluded: for 100 to 200, one ending at
        // 100 or starting at 200 is left out, while one from 50 to 101 is returned with its full,
        // unclipped times.
        auto s = c.prepare(
            "SELECT id, started_at, ended_at, end_reason FROM duty_sessions WHERE workspace_id = ? AND "
            "user_id = ? "
            "AND started_at < ? AND (ended_at IS NULL OR ended_at > ?) ORDER BY started_at");
        s.bind(1, workspace_id).bind(2, user_id).bind(3, until).bind(4, from);
        std::vector<duty_session_record> out;
        while (s.step()) out.push_back({s.text(0), s.integer(1), s.optional_integer(2), s.optional_text(3)});
        return out;
    });
}

std::vector<duty_total_record> sqlite_team_store::duty_totals(const std::string& workspace_id, int64_t from,
                                                              int64_t until, int64_t now) {
    return m_db.read([&](connection& c) {
        // Each session is cut to the window, an open one counting up to now: with from 100, until
        // 200 and now 150, a session open since 80 gives 150 - 100 = 50. The outer maximum turns a
        // negative span, such as an open session that starts after now, into 0.
        auto s = c.prepare(
            std::string("SELECT user_id, SUM(") +
            std::string(c.pick("MAX(0, MIN(COALESCE(ended_at, ?3), ?2) - MAX(started_at, ?1))",
                               "GREATEST(0, LEAST(COALESCE(ended_at, ?3), ?2) - GREATEST(started_at, ?1))")) +
            ") FROM duty_sessions "
            "WHERE workspace_id = ?4 AND started_at < ?2 AND (ended_at IS NULL OR ended_at > ?1) "
            "GROUP BY user_id ORDER BY user_id");
        s.bind(1, from).bind(2, until).bind(3, now).bind(4, workspace_id);
        std::vector<duty_total_record> out;
        while (s.step()) out.push_back({s.text(0), s.integer(1)});
        return out;
    });
}

void sqlite_team_store::start_dispatch(int64_t) {
    m_db.write([&](connection& c) {
        // A workspace without a row starts after its newest event, so older tickets are passed
        // over; an existing row keeps its cursor. WHERE true stops SQLite from reading ON CONFLICT
        // as the ON of a join.
        c.prepare(
             "INSERT INTO duty_dispatch (workspace_id, cursor) SELECT w.id, "
             "COALESCE((SELECT MAX(seq) FROM events e WHERE e.workspace_id = w.id), 0) FROM workspaces w "
             "WHERE true ON CONFLICT DO NOTHING")
            .run();
    });
}

std::vector<dispatch_candidate> sqlite_team_store::undispatched(int limit) {
    return m_db.read([&](connection& c) {
        // json_extract gives NULL both for an absent agent and for a JSON null, while jsonb's ->
        // gives a jsonb null for the second, so that variant tests twice. The limit spans all
        // workspaces together, not each one.
        auto s =
            c.prepare(std::string(c.pick("SELECT e.workspace_id, e.seq, json_extract(e.data, '$.id'), "
                                         "json_extract(e.data, '$.assigned_agent_id') IS NULL ",
                                         "SELECT e.workspace_id, e.seq, e.data::jsonb ->> 'id', "
                                         "e.data::jsonb -> 'assigned_agent_id' IS NULL OR e.data::jsonb -> "
                                         "'assigned_agent_id' = 'null'::jsonb ")) +
                      "FROM workspaces w "
                      "LEFT JOIN duty_dispatch d ON d.workspace_id = w.id "
                      "JOIN events e ON e.workspace_id = w.id AND e.seq > COALESCE(d.cursor, 0) "
                      "WHERE e.type = 'NEW_TICKET' ORDER BY e.workspace_id, e.seq LIMIT ?");
        s.bind(1, limit);
        std::vector<dispatch_candidate> out;
        while (s.step())
            out.push_back({s.text(0), s.integer(1), s.optional_text(2).value_or(""), s.integer(3) != 0});
        return out;
    });
}

// Each path that returns moves the cursor past the event, even when nobody gets the ticket, so
// undispatched() does not offer it again.
std::optional<std::string> sqlite_team_store::dispatch(const dispatch_candidate& cand, int64_t open_limit,
                                                       const unstaffed_notice& notice, int64_t now) {
    return m_db.write([&](connection& c) -> std::optional<std::string> {
        auto last = c.prepare("SELECT last_user_id FROM duty_dispatch WHERE workspace_id = ?");
        last.bind(1, cand.workspace_id);
        std::string after = last.step() ? last.optional_text(0).value_or("") : "";
        // The cursor never moves back: at 9, a candidate with seq 7 leaves it at 9. Passing no
        // user keeps the last one served, so a skipped ticket costs nobody a turn.
        auto mark = [&](const std::optional<std::string>& given) {
            auto s = c.prepare(
                "INSERT INTO duty_dispatch (workspace_id, cursor, last_user_id) VALUES (?1, ?2, ?3) "
                "ON CONFLICT (workspace_id) DO UPDATE SET cursor = CASE WHEN duty_dispatch.cursor > ?2 THEN "
                "duty_dispatch.cursor ELSE ?2 END, last_user_id = COALESCE(?3, duty_dispatch.last_user_id)");
            s.bind(1, cand.workspace_id).bind(2, cand.seq).bind(3, given);
            s.run();
        };
        if (!cand.unassigned || cand.ticket_id.empty()) {
            mark(std::nullopt);
            return std::nullopt;
        }
        // Checked-in full agents, in a fixed order; the turn goes to the first after the last one served.
        auto s = c.prepare(
            "SELECT a.user_id FROM agent_availability a JOIN memberships m ON m.workspace_id = "
            "a.workspace_id "
            "AND m.user_id = a.user_id WHERE a.workspace_id = ? AND a.available = 1 AND m.participant_type = "
            "2 "
            "ORDER BY a.user_id");
        s.bind(1, cand.workspace_id);
        std::vector<std::string> on_duty;
        while (s.step()) on_duty.push_back(s.text(0));
        if (on_duty.empty()) {
            mark(std::nullopt);
            notify_owner(c, cand.workspace_id, "NOBODY_ON_DUTY", notice.nobody_title, notice, now);
            return std::nullopt;
        }
        // The turn follows id order, not list position, so it holds when the last agent served has
        // left: with a, c, e on duty and b served last, c is next. After e, start is 3 and the
        // modulo wraps to a. The SQL order has to agree with std::string comparison for this.
        size_t start = 0;
        while (start < on_duty.size() && on_duty[start] <= after) ++start;
        for (size_t i = 0; i < on_duty.size(); ++i) {
            const auto& who = on_duty[(start + i) % on_duty.size()];
            // A limit of 0 or less means none. With a limit of 3, an agent with 3 open tickets is
            // passed over and one with 2 is taken.
            if (open_limit > 0 && open_tickets(c, cand.workspace_id, who) >= open_limit) continue;
            mark(who);
            return who;
        }
        mark(std::nullopt);
        notify_owner(c, cand.workspace_id, "ON_DUTY_FULL", notice.full_title, notice, now);
        return std::nullopt;
    });
}

}  // namespace quelt::sqlite
