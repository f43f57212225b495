#include <algorithm>

#include "storage/sqlite/ticket_sql.h"
#include "storage/sqlite/ticket_store.h"

namespace quelt::sqlite {
namespace {

struct clock_columns {
    const char* sql;  // bound as workspace, after, until
    bool resolution;
};

// Only clocks still running are read, through the partial indexes of running clocks by due time.
const clock_columns clocks[] = {
    {"SELECT t.id, t.ticket_number, t.title, t.assigned_agent_id, t.created_at, t.response_due_at, "
     "COALESCE(p.warn_before_minutes, 60) FROM tickets t INDEXED BY tickets_response_running "
     "LEFT JOIN sla_policies p ON p.id = t.sla_policy_id WHERE t.workspace_id = ? AND t.responded_at IS NULL "
     "AND t.response_due_at > ? AND t.response_due_at <= ?",
     false},
    {"SELECT t.id, t.ticket_number, t.title, t.assigned_agent_id, t.created_at, t.resolution_due_at, "
     "COALESCE(p.warn_before_minutes, 60) FROM tickets t INDEXED BY tickets_resolution_running "
     "LEFT JOIN sla_policies p ON p.id = t.sla_policy_id WHERE t.workspace_id = ? AND t.resolved_at IS NULL "
     "AND t.resolution_due_at > ? AND t.resolution_due_at <= ?",
     true},
};

std::optional<int64_t> scanned_until(connection& c) {
    auto s = c.prepare("SELECT scanned_until FROM sla_watch WHERE id = 1");
    std::optional<int64_t> out;
    while (s.step()) out = s.integer(0);
    return out;
}

int64_t longest_warning(connection& c) {
    auto s = c.prepare("SELECT COALESCE(MAX(warn_before_minutes), 60) FROM sla_policies");
    int64_t minutes = 60;
    while (s.step()) minutes = std::max<int64_t>(60, s.integer(0));
    return minutes * 60;
}

std::vector<std::string> workspace_ids(connection& c) {
    auto s = c.prepare("SELECT id FROM workspaces");
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
}

// Crossings in (from, until] of one clock kind in one workspace. A clock that crossed both its warning
// and its due time since the last look is told only as breached.
void find_crossings(connection& c, const std::string& ws, const clock_columns& clock, int64_t from,
                    int64_t until, int64_t lookahead, std::vector<sla_crossing>& out) {
    auto s = c.prepare(in_dialect(c, clock.sql));
    s.bind(1, ws).bind(2, from).bind(3, until + lookahead);
    while (s.step()) {
        int64_t created = s.integer(4), due = s.integer(5);
        int64_t warn_at = std::max(created, due - s.integer(6) * 60);
        bool breach = due > from && due <= until;
        bool nearing = !breach && warn_at > from && warn_at <= until && warn_at < due;
        if (!breach && !nearing) continue;
        out.push_back({ws, s.text(0), s.text(1), s.text(2), s.optional_text(3), clock.resolution, breach, due,
                       breach ? due : warn_at});
    }
}

}  // namespace

int sqlite_ticket_store::record_sla_crossings(int64_t now, const sla_event_builder& event) {
    return m_db.write([&](connection& c) -> int {
        auto from = scanned_until(c);
        if (!from) {
            // The first look starts the watch: clocks that ran out before it are history, not news.
            auto s = c.prepare("INSERT INTO sla_watch (id, scanned_until) VALUES (1, ?)");
            s.bind(1, now - 1).run();
            return 0;
        }
        // Times are whole seconds, and a ticket may still be written within the current one: it is
        // looked at once that second has passed.
        int64_t until = now - 1;
        if (until <= *from) return 0;
        std::vector<sla_crossing> found;
        int64_t lookahead = longest_warning(c);
        for (const auto& ws : workspace_ids(c)) {
            for (const auto& clock : clocks) find_crossings(c, ws, clock, *from, until, lookahead, found);
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.crossed_at < b.crossed_at; });
        for (const auto& crossing : found) append_event(c, crossing.workspace_id, event(crossing, now), now);
        auto s = c.prepare("UPDATE sla_watch SET scanned_until = ? WHERE id = 1");
        s.bind(1, until).run();
        return static_cast<int>(found.size());
    });
}

}  // namespace quelt::sqlite
