/*
 * Counts the figures one person sees for a workspace's tickets, and lists its active tickets with
 * their due times. The method figures hands a single ticket_figures through the read helpers on
 * one connection; each fills its own fields and leaves them as they are when a query gives no row.
 * Times are in seconds. Throughout, system_status 0 counts as open, 1 and 2 as pending, and 3 or
 * more as closed, so "below 3" means still active.
 */
#include "storage/sqlite/ticket_sql.h"
#include "storage/sqlite/ticket_store.h"

namespace quelt::sqlite {
namespace {

// The statement must take the workspace as its one parameter and give the count in its first
// column.
int64_t single(connection& c, const char* sql, const std::string& workspace_id) {
    auto s = c.prepare(sql);
    s.bind(1, workspace_id);
    return s.step() ? s.integer(0) : 0;
}

// Whole-list figures come from the tally cells, the rest from short index ranges: nothing here
// reads every ticket of the workspace.
void read_tallied(connection& c, const std::string& ws, const std::string& me, ticket_figures& f) {
    // Each cell carries a count n for one combination of values, so the sums add n instead of
    // counting rows. Cells with status 0 and n 4, status 2 and n 3, and status 3 and n 5 give
    // total 12, open 4, pending 3 and closed 5. SUM over no matching cell is null, which COALESCE
    // turns into 0.
    auto s = c.prepare(
        "SELECT COALESCE(SUM(n), 0), COALESCE(SUM(CASE WHEN system_status = 0 THEN n END), 0), "
        "COALESCE(SUM(CASE WHEN system_status IN (1, 2) THEN n END), 0), "
        "COALESCE(SUM(CASE WHEN system_status >= 3 THEN n END), 0), "
        "COALESCE(SUM(CASE WHEN agent_id = ?2 AND system_status < 3 THEN n END), 0), "
        "COALESCE(SUM(CASE WHEN agent_id = ?2 THEN n END), 0), "
        "COALESCE(SUM(CASE WHEN priority >= 2 AND system_status < 3 THEN n END), 0), "
        "COALESCE(SUM(CASE WHEN agent_id = ?2 AND system_status >= 3 THEN n END), 0) "
        "FROM ticket_tally_cells WHERE workspace_id = ?1");
    // The cells name no assignee as '', which is nobody's id.
    s.bind(1, ws).bind(2, me.empty() ? std::string("\x01") : me);
    if (!s.step()) return;
    f.total = s.integer(0);
    f.open = s.integer(1);
    f.pending = s.integer(2);
    f.closed = s.integer(3);
    f.assigned_to_me = s.integer(4);
    f.my_tickets = s.integer(5);
    f.high_priority = s.integer(6);
    f.my_resolved = s.integer(7);
    f.my_total_assigned = f.my_tickets;
}

// A comparison yields 1 or 0, so summing it counts the rows where it holds. An unassigned ticket
// yields null there, which SUM passes over, so it adds to unread but not to assigned_unread.
void read_unread(connection& c, const std::string& ws, const std::string& me, ticket_figures& f) {
    auto s = c.prepare(
        in_dialect(c,
                   "SELECT COUNT(*), COALESCE(SUM(t.assigned_agent_id = ?2 AND t.system_status < 3), 0) "
                   "FROM ticket_unread u INDEXED BY ticket_unread_list JOIN tickets t ON t.id = u.ticket_id "
                   "WHERE u.user_id = ?2 AND u.workspace_id = ?1"));
    s.bind(1, ws).bind(2, me);
    if (!s.step()) return;
    f.unread = s.integer(0);
    f.assigned_unread = s.integer(1);
}

void read_clocks(connection& c, const std::string& ws, const std::string& me, int64_t now, int64_t day_start,
                 ticket_figures& f) {
    {
        // The workspace, now and the time an hour ahead are bound twice, because nearing_ids takes
        // them as two sets. Picking tickets by id from that list counts a ticket once even if it
        // is listed twice.
        auto s = c.prepare(std::string("SELECT COUNT(*) FROM tickets t WHERE t.id IN (") + nearing_ids +
                           ") AND t.system_status < 3");
        s.bind(1, ws).bind(2, now).bind(3, now + 3600).bind(4, ws).bind(5, now).bind(6, now + 3600);
        if (s.step()) f.sla_nearing = s.integer(0);
    }
    // The average is taken in thousandths of a minute so that reading it as an integer keeps the
    // fraction: a response after 90 seconds gives 90 * 1000 / 60 = 1500, which becomes 1.5 minutes
    // below.
    auto s = c.prepare(in_dialect(
        c,
        "SELECT COALESCE(SUM(resolved_at >= ?3), 0), "
        "AVG(CASE WHEN responded_at IS NOT NULL THEN (responded_at - created_at) * 1000 / 60 END) "
        "FROM tickets INDEXED BY tickets_agent_clocks WHERE workspace_id = ?1 AND assigned_agent_id = ?2"));
    s.bind(1, ws).bind(2, me).bind(3, day_start);
    if (!s.step()) return;
    f.resolved_today = s.integer(0);
    // With no answered ticket the average is null and the field keeps its default, rather than
    // claiming a response time of zero.
    if (!s.is_null(1)) f.avg_response_minutes = static_cast<double>(s.integer(1)) / 1000.0;
}

void read_workspace_counts(connection& c, const std::string& ws, const std::string& me, int64_t now,
                           int64_t day_start, ticket_figures& f) {
    read_tallied(c, ws, me, f);
    read_unread(c, ws, me, f);
    read_clocks(c, ws, me, now, day_start, f);
    auto s = c.prepare("SELECT COUNT(*) FROM tickets WHERE workspace_id = ? AND created_at >= ?");
    s.bind(1, ws).bind(2, day_start);
    if (s.step()) f.today_created = s.integer(0);
}

}  // namespace

// month_starts must be in ascending order, since each month ends where the next one starts. An
// empty list leaves monthly empty.
ticket_figures sqlite_ticket_store::figures(const std::string& ws, const std::string& me, int64_t now,
                                            int64_t day_start, const std::vector<int64_t>& month_starts) {
    return m_db.read([&](connection& c) {
        ticket_figures f;
        read_workspace_counts(c, ws, me, now, day_start, f);
        f.agents = single(c, "SELECT COUNT(*) FROM memberships WHERE workspace_id = ?", ws);
        f.contacts = single(c, "SELECT COUNT(*) FROM contacts WHERE workspace_id = ? AND type = 0", ws);
        f.customers = single(c, "SELECT COUNT(*) FROM contacts WHERE workspace_id = ? AND type = 1", ws);
        for (size_t i = 0; i < month_starts.size(); ++i) {
            // The last month runs up to now, and the extra second lets the "<" test include a
            // ticket created at now itself. Starts 100 and 200 with now 250 give the ranges 100 to
            // 199 and 200 to 250.
            int64_t end = i + 1 < month_starts.size() ? month_starts[i + 1] : now + 1;
            auto s = c.prepare(
                "SELECT COUNT(*) FROM tickets WHERE workspace_id = ? AND created_at >= ? AND created_at < ?");
            s.bind(1, ws).bind(2, month_starts[i]).bind(3, end);
            f.monthly.push_back(s.step() ? s.integer(0) : 0);
        }
        return f;
    });
}

// Without only_user every active ticket of the workspace is listed; with it, only those assigned
// to that user or having the user as a participant. EXISTS is used rather than a join so that a
// ticket stays one row however many participants it has. The order of the rows is not fixed.
std::vector<clock_row> sqlite_ticket_store::active_clocks(const std::string& ws,
                                                          const std::optional<std::string>& only_user) {
    return m_db.read([&](connection& c) {
        auto s = c.prepare(
            "SELECT t.id, t.ticket_number, t.title, t.priority, t.system_status, t.assigned_agent_id, "
            "COALESCE(NULLIF(TRIM(u.first_name || ' ' || u.last_name), ''), u.username), t.created_at, "
            "t.response_due_at, t.resolution_due_at, t.responded_at, t.resolved_at "
            "FROM tickets t LEFT JOIN users u ON u.id = t.assigned_agent_id "
            "WHERE t.workspace_id = ?1 AND t.system_status < 3 AND (CAST(?2 AS TEXT) IS NULL OR "
            "t.assigned_agent_id = ?2 "
            "OR "
            "EXISTS (SELECT 1 FROM ticket_participants tp WHERE tp.ticket_id = t.id AND tp.user_id = ?2))");
        s.bind(1, ws).bind(2, only_user);
        std::vector<clock_row> out;
        while (s.step()) {
            // The values follow the order of the SELECT list. Agent id and name are optional
            // because a ticket may have no assignee, and the due and stop times because a clock
            // may not be set or not have stopped.
            out.push_back({s.text(0), s.text(1), s.text(2), static_cast<int>(s.integer(3)),
                           static_cast<int>(s.integer(4)), s.optional_text(5), s.optional_text(6),
                           s.integer(7), s.optional_integer(8), s.optional_integer(9), s.optional_integer(10),
                           s.optional_integer(11)});
        }
        return out;
    });
}

}  // namespace quelt::sqlite
