#include "storage/sqlite/ticket_store.h"

namespace quelt::sqlite {
namespace {

std::string bounds_json(const std::vector<int64_t>& bounds) {
    auto days = nlohmann::json::array();
    for (size_t i = 0; i + 1 < bounds.size(); ++i) days.push_back({bounds[i], bounds[i + 1]});
    return days.dump();
}

// A target is met when it stopped by its due time and missed when it stopped later or is still
// running past it; tickets still inside their time count for neither.
constexpr const char* response_missed =
    "(t.response_due_at IS NOT NULL AND COALESCE(t.responded_at, ?4) > t.response_due_at)";
constexpr const char* resolution_missed =
    "(t.resolution_due_at IS NOT NULL AND COALESCE(t.resolved_at, ?4) > t.resolution_due_at)";

}  // namespace

std::vector<day_tally> sqlite_ticket_store::created_by_day(const std::string& ws,
                                                           const std::vector<int64_t>& bounds) {
    return m_db.read([&](connection& c) {
        std::vector<day_tally> out(bounds.size() > 1 ? bounds.size() - 1 : 0);
        // One index range per day: the day limits come from the caller's time zone, DST included.
        auto s = c.prepare(
            "SELECT d.key, COALESCE(SUM(t.system_status < 3), 0), COALESCE(SUM(t.system_status = 3), 0), "
            "COALESCE(SUM(t.system_status = 4), 0) FROM json_each(?2) d "
            "JOIN tickets t INDEXED BY tickets_created_figures ON t.workspace_id = ?1 "
            "AND t.created_at >= json_extract(d.value, '$[0]') AND t.created_at < json_extract(d.value, "
            "'$[1]') "
            "GROUP BY d.key");
        s.bind(1, ws).bind(2, bounds_json(bounds));
        while (s.step()) {
            auto i = static_cast<size_t>(s.integer(0));
            if (i < out.size()) out[i] = {s.integer(1), s.integer(2), s.integer(3)};
        }
        return out;
    });
}

std::vector<policy_compliance> sqlite_ticket_store::sla_compliance(const std::string& ws, int64_t from,
                                                                   int64_t until, int64_t now) {
    return m_db.read([&](connection& c) {
        auto s = c.prepare(
            std::string(
                "SELECT p.name, "
                "COALESCE(SUM(t.response_due_at IS NOT NULL AND t.responded_at <= t.response_due_at), 0), "
                "COALESCE(SUM(") +
            response_missed + "), 0), " +
            "COALESCE(SUM(t.resolution_due_at IS NOT NULL AND t.resolved_at <= t.resolution_due_at), 0), "
            "COALESCE(SUM(" +
            resolution_missed + "), 0) " +
            "FROM sla_policies p LEFT JOIN tickets t INDEXED BY tickets_created_figures "
            "ON t.workspace_id = ?1 AND t.created_at >= ?2 AND t.created_at < ?3 "
            "AND t.sla_policy_id = p.id "
            "WHERE p.workspace_id = ?1 GROUP BY p.id ORDER BY p.priority, p.created_at, p.id");
        s.bind(1, ws).bind(2, from).bind(3, until).bind(4, now);
        std::vector<policy_compliance> out;
        while (s.step()) out.push_back({s.text(0), s.integer(1), s.integer(2), s.integer(3), s.integer(4)});
        return out;
    });
}

std::vector<agent_period_row> sqlite_ticket_store::agent_figures(const std::string& ws, int64_t from,
                                                                 int64_t until, int64_t now) {
    return m_db.read([&](connection& c) {
        auto s = c.prepare(
            std::string(
                "SELECT m.user_id, COALESCE(NULLIF(TRIM(u.first_name || ' ' || u.last_name), ''), "
                "u.username), "
                "COUNT(t.id), COALESCE(SUM(t.system_status >= 3), 0), COUNT(t.responded_at), "
                "COALESCE(SUM(t.responded_at - t.created_at), 0), "
                "COALESCE(SUM(t.system_status >= 3 AND t.resolved_at IS NOT NULL), 0), "
                "COALESCE(SUM(CASE WHEN t.system_status >= 3 THEN t.resolved_at - t.created_at END), 0), "
                "COALESCE(SUM(t.response_due_at IS NOT NULL AND t.responded_at <= t.response_due_at), 0), "
                "COALESCE(SUM(") +
            response_missed + "), 0), " +
            "COALESCE(SUM(t.resolution_due_at IS NOT NULL AND t.resolved_at <= t.resolution_due_at), 0), "
            "COALESCE(SUM(" +
            resolution_missed +
            "), 0), "
            "(SELECT COUNT(*) FROM tickets a INDEXED BY tickets_agent_created WHERE a.workspace_id = ?1 "
            "AND a.assigned_agent_id = m.user_id AND a.system_status < 3 AND ("
            "(a.responded_at IS NULL AND a.response_due_at < ?4) OR (a.resolved_at IS NULL AND "
            "a.resolution_due_at < ?4))) "
            "FROM memberships m JOIN users u ON u.id = m.user_id "
            "LEFT JOIN tickets t INDEXED BY tickets_agent_created ON t.workspace_id = ?1 "
            "AND t.assigned_agent_id = m.user_id AND t.created_at >= ?2 AND t.created_at < ?3 "
            "WHERE m.workspace_id = ?1 GROUP BY m.user_id");
        s.bind(1, ws).bind(2, from).bind(3, until).bind(4, now);
        std::vector<agent_period_row> out;
        while (s.step()) {
            agent_period_row r;
            r.agent_id = s.text(0);
            r.name = s.text(1);
            int64_t* fields[] = {&r.assigned,          &r.resolved,        &r.responded,
                                 &r.response_seconds,  &r.finished,        &r.resolution_seconds,
                                 &r.response_met,      &r.response_missed, &r.resolution_met,
                                 &r.resolution_missed, &r.breached_now};
            for (int i = 0; i < 11; ++i) *fields[i] = s.integer(i + 2);
            out.push_back(std::move(r));
        }
        return out;
    });
}

std::vector<sla_breach_row> sqlite_ticket_store::sla_breaches(const std::string& ws, int64_t from,
                                                              int64_t until, int64_t now, bool resolution,
                                                              int limit) {
    return m_db.read([&](connection& c) {
        std::string late = resolution ? "COALESCE(t.resolved_at, ?4) - t.resolution_due_at"
                                      : "COALESCE(t.responded_at, ?4) - t.response_due_at";
        auto s = c.prepare(
            "SELECT t.ticket_number, COALESCE(NULLIF(TRIM(u.first_name || ' ' || u.last_name), ''), "
            "u.username), "
            "p.name, " +
            late +
            " FROM tickets t INDEXED BY tickets_created_figures "
            "JOIN sla_policies p ON p.id = t.sla_policy_id LEFT JOIN users u ON u.id = t.assigned_agent_id "
            "WHERE t.workspace_id = ?1 AND t.created_at >= ?2 AND t.created_at < ?3 AND " +
            (resolution ? resolution_missed : response_missed) +
            " ORDER BY t.created_at DESC, t.number DESC LIMIT ?5");
        s.bind(1, ws).bind(2, from).bind(3, until).bind(4, now).bind(5, limit);
        std::vector<sla_breach_row> out;
        while (s.step()) out.push_back({s.text(0), s.optional_text(1), s.text(2), s.integer(3)});
        return out;
    });
}

}  // namespace quelt::sqlite
