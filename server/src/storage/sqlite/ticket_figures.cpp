#include "storage/sqlite/ticket_sql.h"
#include "storage/sqlite/ticket_store.h"

namespace quelt::sqlite {
namespace {

int64_t single(connection& c, const char* sql, const std::string& workspace_id) {
    auto s = c.prepare(sql);
    s.bind(1, workspace_id);
    return s.step() ? s.integer(0) : 0;
}

void read_workspace_counts(connection& c, const std::string& ws, const std::string& me, int64_t now,
                           int64_t day_start, ticket_figures& f) {
    auto s = c.prepare(
        "SELECT COUNT(*), COALESCE(SUM(t.system_status = 0), 0), COALESCE(SUM(t.system_status IN (1, 2)), 0), "
        "COALESCE(SUM(t.system_status >= 3), 0), "
        "COALESCE(SUM(t.assigned_agent_id = ?2 AND t.system_status < 3), 0), "
        "COALESCE(SUM(t.assigned_agent_id = ?2 AND t.system_status < 3 AND u.unread_count IS NOT NULL), 0), "
        "COALESCE(SUM(t.assigned_agent_id = ?2), 0), COALESCE(SUM(t.created_at >= ?4), 0), "
        "COALESCE(SUM(u.unread_count IS NOT NULL), 0), "
        "COALESCE(SUM(t.priority >= 2 AND t.system_status < 3), 0), "
        "COALESCE(SUM(t.system_status < 3 AND ((t.responded_at IS NULL AND t.response_due_at > ?3 AND "
        "t.response_due_at <= ?3 + 3600) OR (t.resolved_at IS NULL AND t.resolution_due_at > ?3 AND "
        "t.resolution_due_at <= ?3 + 3600))), 0), "
        "COALESCE(SUM(t.assigned_agent_id = ?2 AND t.resolved_at >= ?4), 0), "
        "COALESCE(SUM(t.assigned_agent_id = ?2 AND t.system_status >= 3), 0), "
        "AVG(CASE WHEN t.assigned_agent_id = ?2 AND t.responded_at IS NOT NULL "
        "THEN (t.responded_at - t.created_at) * 1000 / 60 END) "
        "FROM tickets t LEFT JOIN ticket_unread u ON u.user_id = ?2 AND u.ticket_id = t.id WHERE t.workspace_id = ?1");
    s.bind(1, ws).bind(2, me).bind(3, now).bind(4, day_start);
    if (!s.step()) return;
    f.total = s.integer(0);
    f.open = s.integer(1);
    f.pending = s.integer(2);
    f.closed = s.integer(3);
    f.assigned_to_me = s.integer(4);
    f.assigned_unread = s.integer(5);
    f.my_tickets = s.integer(6);
    f.today_created = s.integer(7);
    f.unread = s.integer(8);
    f.high_priority = s.integer(9);
    f.sla_nearing = s.integer(10);
    f.resolved_today = s.integer(11);
    f.my_resolved = s.integer(12);
    f.my_total_assigned = f.my_tickets;
    if (!s.is_null(13)) f.avg_response_minutes = static_cast<double>(s.integer(13)) / 1000.0;
}

}  // namespace

ticket_figures sqlite_ticket_store::figures(const std::string& ws, const std::string& me, int64_t now,
                                            int64_t day_start, const std::vector<int64_t>& month_starts) {
    return m_db.read([&](connection& c) {
        ticket_figures f;
        read_workspace_counts(c, ws, me, now, day_start, f);
        f.agents = single(c, "SELECT COUNT(*) FROM memberships WHERE workspace_id = ?", ws);
        f.contacts = single(c, "SELECT COUNT(*) FROM contacts WHERE workspace_id = ? AND type = 0", ws);
        f.customers = single(c, "SELECT COUNT(*) FROM contacts WHERE workspace_id = ? AND type = 1", ws);
        for (size_t i = 0; i < month_starts.size(); ++i) {
            int64_t end = i + 1 < month_starts.size() ? month_starts[i + 1] : now + 1;
            auto s = c.prepare("SELECT COUNT(*) FROM tickets WHERE workspace_id = ? AND created_at >= ? AND created_at < ?");
            s.bind(1, ws).bind(2, month_starts[i]).bind(3, end);
            f.monthly.push_back(s.step() ? s.integer(0) : 0);
        }
        return f;
    });
}

std::vector<clock_row> sqlite_ticket_store::active_clocks(const std::string& ws,
                                                          const std::optional<std::string>& only_user) {
    return m_db.read([&](connection& c) {
        auto s = c.prepare(
            "SELECT t.id, t.ticket_number, t.title, t.priority, t.system_status, t.assigned_agent_id, "
            "COALESCE(NULLIF(TRIM(u.first_name || ' ' || u.last_name), ''), u.username), t.created_at, "
            "t.response_due_at, t.resolution_due_at, t.responded_at, t.resolved_at "
            "FROM tickets t LEFT JOIN users u ON u.id = t.assigned_agent_id "
            "WHERE t.workspace_id = ?1 AND t.system_status < 3 AND (?2 IS NULL OR t.assigned_agent_id = ?2 OR "
            "EXISTS (SELECT 1 FROM ticket_participants tp WHERE tp.ticket_id = t.id AND tp.user_id = ?2))");
        s.bind(1, ws).bind(2, only_user);
        auto opt = [&](int col) -> std::optional<int64_t> {
            if (s.is_null(col)) return std::nullopt;
            return s.integer(col);
        };
        std::vector<clock_row> out;
        while (s.step()) {
            out.push_back({s.text(0), s.text(1), s.text(2), static_cast<int>(s.integer(3)),
                           static_cast<int>(s.integer(4)), s.optional_text(5), s.optional_text(6), s.integer(7), opt(8),
                           opt(9), opt(10), opt(11)});
        }
        return out;
    });
}

}  // namespace quelt::sqlite
