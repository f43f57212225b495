/*
 * Builds reports on the tickets created in a period: who took part, how many came in each day, and
 * how response and resolution targets were kept by policy, by agent and by ticket. Periods include
 * their start and exclude their end, and a list of bounds describes adjoining days, each ending
 * where the next begins. The shared SQL fragments use fixed parameter numbers, so a query that
 * embeds one must bind the workspace as ?1, the period as ?2 and ?3 and, for the missed tests, now
 * as ?4.
 */
#include "storage/sqlite/sql_spelling.h"
#include "storage/sqlite/ticket_store.h"

namespace quelt::sqlite {
namespace {

// Turns n + 1 limits into n pairs: 10, 20, 30 becomes [[10,20],[20,30]]. Fewer than two limits
// give an empty array; testing i + 1 avoids subtracting from a size of zero, which would wrap
// around.
std::string bounds_json(const std::vector<int64_t>& bounds) {
    auto days = nlohmann::json::array();
    for (size_t i = 0; i + 1 < bounds.size(); ++i) days.push_back({bounds[i], bounds[i + 1]});
    return days.dump();
}

// A target is met when it stopped by its due time and missed when it stopped later or is still
// running past it; tickets still inside their time count for neither.
constexpr const char* response_missed =
    "(t.response_due_at IS NOT NULL AND COALESCE(t.responded_at, ?4) > t.response_due_at)";
// For a target still running, ?4 stands in for the stop time. With a due time of 100 it is not
// missed at 100, but is at 101.
constexpr const char* resolution_missed =
    "(t.resolution_due_at IS NOT NULL AND COALESCE(t.resolved_at, ?4) > t.resolution_due_at)";

// Who took part in the tickets created in [?2, ?3), once per person, with whether they took part
// in an earlier ticket of the workspace. The earlier look starts from the person's own places (the
// cross join keeps that order): from the workspace's earlier tickets it would read nearly all of them.
constexpr const char* period_people =
    "SELECT tp.user_id AS who, MAX(tp.type) AS type, NOT EXISTS (SELECT 1 FROM ticket_participants p2 "
    "CROSS JOIN tickets t2 ON t2.id = p2.ticket_id WHERE p2.user_id = tp.user_id AND t2.workspace_id = ?1 "
    "AND t2.created_at < ?2) AS fresh FROM tickets t INDEXED BY tickets_created_figures "
    "JOIN ticket_participants tp ON tp.ticket_id = t.id "
    "WHERE t.workspace_id = ?1 AND t.created_at >= ?2 AND t.created_at < ?3 GROUP BY tp.user_id";

// Fills the totals for the whole period, first by person and then by ticket. The inner query gives
// one row per person, so its row count is the number of people, whatever number of tickets they
// were in.
void read_people(connection& c, const std::string& ws, int64_t from, int64_t until, participant_period& out) {
    auto s = c.prepare(
        in_dialect(c, std::string("SELECT COUNT(*), COALESCE(SUM(fresh), 0), COALESCE(SUM(type = 2), 0) "
                                  "FROM (") +
                          period_people + ") AS people"));
    s.bind(1, ws).bind(2, from).bind(3, until);
    if (s.step()) {
        out.active = s.integer(0);
        out.fresh = s.integer(1);
        out.agents = s.integer(2);
        // Everyone whose type is not 2 counts as a requester: 7 active people with 2 agents among
        // them leave 5.
        out.requesters = out.active - out.agents;
    }
    // Counts tickets, not people. EXISTS counts a ticket once however many took part, and leaves
    // out tickets without any participant.
    auto t = c.prepare(
        in_dialect(c,
                   "SELECT COALESCE(SUM(system_status = 0), 0), COALESCE(SUM(system_status IN (1, 2)), 0), "
                   "COALESCE(SUM(system_status >= 3), 0) FROM tickets t INDEXED BY tickets_created_figures "
                   "WHERE t.workspace_id = ?1 AND t.created_at >= ?2 AND t.created_at < ?3 "
                   "AND EXISTS (SELECT 1 FROM ticket_participants tp WHERE tp.ticket_id = t.id)"));
    t.bind(1, ws).bind(2, from).bind(3, until);
    if (t.step()) {
        out.open = t.integer(0);
        out.pending = t.integer(1);
        out.closed = t.integer(2);
    }
}

// Ranks people by the number of the period's tickets they took part in, with the user id settling
// ties so that the cut at the limit is stable.
void read_top(connection& c, const std::string& ws, int64_t from, int64_t until, int limit,
              participant_period& out) {
    // The participant type decides where the name is looked up: type 2 in users, type 0 in
    // contacts. Having the type in the join conditions keeps an id from being matched in the wrong
    // table. Both are left joins, so a participant found in neither still gets a row.
    auto s = c.prepare(in_dialect(
        c,
        "SELECT CASE WHEN MAX(tp.type) = 2 THEN COALESCE(NULLIF(TRIM(u.first_name || ' ' || u.last_name), "
        "''), "
        "u.username) ELSE cn.display_name END, COALESCE(u.email, cn.email, ''), MAX(tp.type), COUNT(*), "
        "SUM(t.system_status = 0), SUM(t.system_status IN (1, 2)), SUM(t.system_status >= 3) "
        "FROM tickets t INDEXED BY tickets_created_figures JOIN ticket_participants tp ON tp.ticket_id = "
        "t.id "
        "LEFT JOIN users u ON tp.type = 2 AND u.id = tp.user_id "
        "LEFT JOIN contacts cn ON tp.type = 0 AND cn.id = tp.user_id "
        "WHERE t.workspace_id = ?1 AND t.created_at >= ?2 AND t.created_at < ?3 "
        "GROUP BY tp.user_id, u.id, cn.id ORDER BY COUNT(*) DESC, tp.user_id LIMIT ?4"));
    s.bind(1, ws).bind(2, from).bind(3, until).bind(4, limit);
    while (s.step()) {
        // The name is null when neither table had the person, and becomes an empty string here;
        // the e-mail has the same fallback inside the query.
        out.top.push_back({s.optional_text(0).value_or(""), s.text(1), static_cast<int>(s.integer(2)),
                           s.integer(3), s.integer(4), s.integer(5), s.integer(6)});
    }
}

}  // namespace

// bounds must hold at least one value, because its first and last are read without a check, and
// must be ascending. The first and last limit span the period for the totals and the ranking; each
// neighbouring pair gives one entry in days.
participant_period sqlite_ticket_store::participant_figures(const std::string& ws,
                                                            const std::vector<int64_t>& bounds, int top) {
    return m_db.read([&](connection& c) {
        participant_period out;
        // This is everyone who could have taken part, members plus contacts of type 0, regardless
        // of the period.
        auto people = c.prepare(
            "SELECT (SELECT COUNT(*) FROM memberships WHERE workspace_id = ?1) + "
            "(SELECT COUNT(*) FROM contacts WHERE workspace_id = ?1 AND type = 0)");
        people.bind(1, ws);
        if (people.step()) out.people = people.integer(0);
        read_people(c, ws, bounds.front(), bounds.back(), out);
        read_top(c, ws, bounds.front(), bounds.back(), top, out);
        // Each day runs the same query with its own limits, so "fresh" is judged against the start
        // of that day. Someone whose first ticket is on Monday and second on Tuesday is active on
        // both days but fresh only on Monday. The daily active numbers can therefore add up to
        // more than the period's.
        const std::string day_sql =
            in_dialect(c, std::string("SELECT COUNT(*), COALESCE(SUM(fresh), 0) FROM (") + period_people +
                              ") AS people");
        for (size_t i = 0; i + 1 < bounds.size(); ++i) {
            auto day = c.prepare(day_sql);
            day.bind(1, ws).bind(2, bounds[i]).bind(3, bounds[i + 1]);
            participant_period::day d;
            if (day.step()) d = {day.integer(0), day.integer(1)};
            // An entry is added for each pair of limits, so days lines up with bounds by index.
            out.days.push_back(d);
        }
        return out;
    });
}

// Returns one tally per day, split into tickets with a status below 3, at 3 and at 4.
std::vector<day_tally> sqlite_ticket_store::created_by_day(const std::string& ws,
                                                           const std::vector<int64_t>& bounds) {
    return m_db.read([&](connection& c) {
        // Sized up front because the join gives no row for a day without tickets; such a day keeps
        // the initial tally and its place in the list.
        std::vector<day_tally> out(bounds.size() > 1 ? bounds.size() - 1 : 0);
        // One index range per day: the day limits come from the caller's time zone, DST included.
        auto s = c.prepare(in_dialect(
            c,
            "SELECT d.key, COALESCE(SUM(t.system_status < 3), 0), COALESCE(SUM(t.system_status = 3), 0), "
            "COALESCE(SUM(t.system_status = 4), 0) FROM json_each(?2) d "
            "JOIN tickets t INDEXED BY tickets_created_figures ON t.workspace_id = ?1 "
            "AND t.created_at >= CAST(json_extract(d.value, '$[0]') AS BIGINT) "
            "AND t.created_at < CAST(json_extract(d.value, '$[1]') AS BIGINT) "
            "GROUP BY d.key"));
        s.bind(1, ws).bind(2, bounds_json(bounds));
        while (s.step()) {
            // The key that json_each gives for an array element is its index, which is the
            // position of the day in bounds_json and so in out as well. The rows may come in any
            // order.
            auto i = static_cast<size_t>(s.integer(0));
            if (i < out.size()) out[i] = {s.integer(1), s.integer(2), s.integer(3)};
        }
        return out;
    });
}

// Gives one row per policy, in order of policy priority, counting targets met and missed among the
// period's tickets. With a due time of 100, an answer at 90 is met and one at 120 missed, while a
// ticket still unanswered at 95 adds to neither.
std::vector<policy_compliance> sqlite_ticket_store::sla_compliance(const std::string& ws, int64_t from,
                                                                   int64_t until, int64_t now) {
    return m_db.read([&](connection& c) {
        // The ticket conditions sit in the ON clause so that a policy without tickets in the
        // period still gets a row, with zeros. Moved to the WHERE clause they would drop that
        // policy. A target that has not stopped compares as null in the met sums and is passed
        // over.
        auto s = c.prepare(in_dialect(
            c,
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
                "WHERE p.workspace_id = ?1 GROUP BY p.id ORDER BY p.priority, p.created_at, p.id"));
        s.bind(1, ws).bind(2, from).bind(3, until).bind(4, now);
        std::vector<policy_compliance> out;
        while (s.step()) out.push_back({s.text(0), s.integer(1), s.integer(2), s.integer(3), s.integer(4)});
        return out;
    });
}

// Gives one row per current member, including those with no ticket in the period. The first query
// covers tickets created in the period; the second adds what is late at now, whenever the ticket
// was created. Durations are returned as sums next to their counts, responded and finished, which
// leaves averaging to the caller.
std::vector<agent_period_row> sqlite_ticket_store::agent_figures(const std::string& ws, int64_t from,
                                                                 int64_t until, int64_t now) {
    return m_db.read([&](connection& c) {
        // COUNT(t.id) skips the null row that the left join makes for a member without tickets,
        // where COUNT(*) would report 1.
        auto s = c.prepare(in_dialect(
            c,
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
                "), 0) "
                "FROM memberships m JOIN users u ON u.id = m.user_id "
                "LEFT JOIN tickets t INDEXED BY tickets_agent_created ON t.workspace_id = ?1 "
                "AND t.assigned_agent_id = m.user_id AND t.created_at >= ?2 AND t.created_at < ?3 "
                "WHERE m.workspace_id = ?1 GROUP BY m.user_id, u.id"));
        s.bind(1, ws).bind(2, from).bind(3, until).bind(4, now);
        std::vector<agent_period_row> out;
        while (s.step()) {
            agent_period_row r;
            r.agent_id = s.text(0);
            r.name = s.text(1);
            // Lists the targets in the order of the SELECT columns, which start at 2 after the id
            // and name: assigned takes column 2 and resolution_missed column 11. A figure added to
            // the query needs its place here and a higher loop limit. The pointers lead into r, so
            // they must be used before r is moved into out.
            int64_t* fields[] = {&r.assigned,         &r.resolved,        &r.responded,
                                 &r.response_seconds, &r.finished,        &r.resolution_seconds,
                                 &r.response_met,     &r.response_missed, &r.resolution_met,
                                 &r.resolution_missed};
            for (int i = 0; i < 10; ++i) *fields[i] = s.integer(i + 2);
            out.push_back(std::move(r));
        }
        // Over a target right now, whatever the period: one walk of the active tickets' index for all
        // agents, rather than each agent's whole history.
        auto late = c.prepare(in_dialect(
            c,
            "SELECT assigned_agent_id, COUNT(*) FROM tickets INDEXED BY tickets_active "
            "WHERE workspace_id = ?1 AND system_status < 3 AND assigned_agent_id IS NOT NULL AND ("
            "(responded_at IS NULL AND response_due_at < ?2) OR (resolved_at IS NULL AND resolution_due_at < "
            "?2)) "
            "GROUP BY assigned_agent_id"));
        late.bind(1, ws).bind(2, now);
        // Only agents already in out are filled in, so late tickets of someone who is no longer a
        // member are passed over, and an agent without late tickets keeps the default. A ticket
        // late on both targets counts once.
        while (late.step()) {
            for (auto& r : out)
                if (r.agent_id == late.text_view(0)) r.breached_now = late.integer(1);
        }
        return out;
    });
}

// Lists tickets that missed one kind of target, response or resolution as the flag says, with how
// many seconds each ran over.
std::vector<sla_breach_row> sqlite_ticket_store::sla_breaches(const std::string& ws, int64_t from,
                                                              int64_t until, int64_t now, bool resolution,
                                                              int limit) {
    return m_db.read([&](connection& c) {
        // The flag must pick the same clock here as in the filter below. A response due at 100 and
        // given at 160 is 60 over; one still missing when now is 130 is 30 over. As the filter
        // keeps only missed targets, the value is above zero.
        std::string late = resolution ? "COALESCE(t.resolved_at, ?4) - t.resolution_due_at"
                                      : "COALESCE(t.responded_at, ?4) - t.response_due_at";
        // A ticket without a policy is left out by the inner join, while one without an assignee
        // stays, with no name. The limit keeps the most recently created tickets, not those
        // furthest over. It is bound as ?5 because ?4 is already now in the shared tests.
        auto s = c.prepare(in_dialect(
            c,
            "SELECT t.ticket_number, COALESCE(NULLIF(TRIM(u.first_name || ' ' || u.last_name), ''), "
            "u.username), "
            "p.name, " +
                late +
                " FROM tickets t INDEXED BY tickets_created_figures "
                "JOIN sla_policies p ON p.id = t.sla_policy_id LEFT JOIN users u ON u.id = "
                "t.assigned_agent_id "
                "WHERE t.workspace_id = ?1 AND t.created_at >= ?2 AND t.created_at < ?3 AND " +
                (resolution ? resolution_missed : response_missed) +
                " ORDER BY t.created_at DESC, t.number DESC LIMIT ?5"));
        s.bind(1, ws).bind(2, from).bind(3, until).bind(4, now).bind(5, limit);
        std::vector<sla_breach_row> out;
        while (s.step()) out.push_back({s.text(0), s.optional_text(1), s.text(2), s.integer(3)});
        return out;
    });
}

}  // namespace quelt::sqlite
