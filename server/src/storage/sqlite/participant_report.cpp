/*
 * Builds the participant report for one workspace and time range. One shared subquery,
 * taking_part, yields a row per ticket and participant; read_rows pages through those rows, and
 * read_people sums them up by person under a limit of its own. Both bind the scope through
 * bind_scope, which fills parameters 1 to 5 and leaves 6 upwards to the query around it.
 * read_breakdown has to come last, because it works from the ticket numbers that read_rows put
 * into the report.
 */
#include <algorithm>

#include "storage/sqlite/ticket_sql.h"
#include "storage/sqlite/ticket_store.h"

namespace quelt::sqlite {
namespace {

// Everyone who took part in a ticket created in [?2, ?3), with the names shown for them; ?4 the type
// (-1 for both), ?5 a LIKE pattern over names and e-mails ('' for everyone).
constexpr const char* taking_part_rows =
    "WITH part AS (SELECT t.id AS ticket_id, t.ticket_number, t.title, t.system_status, st.name AS status, "
    "t.created_at AS ticket_created, tp.user_id, tp.type, tp.created_at AS joined_at, "
    "CASE WHEN tp.type = 2 THEN COALESCE(NULLIF(TRIM(u.first_name || ' ' || u.last_name), ''), u.username) "
    "ELSE cn.display_name END AS name, COALESCE(u.email, cn.email, '') AS email "
    "FROM tickets t INDEXED BY tickets_created_figures JOIN ticket_participants tp ON tp.ticket_id = t.id "
    "JOIN ticket_statuses st ON st.id = t.status_id "
    "LEFT JOIN users u ON tp.type = 2 AND u.id = tp.user_id "
    "LEFT JOIN contacts cn ON tp.type = 0 AND cn.id = tp.user_id "
    "WHERE t.workspace_id = ?1 AND t.created_at >= ?2 AND t.created_at < ?3 AND (?4 < 0 OR tp.type = ?4)) "
    "SELECT * FROM part WHERE ?5 = '' OR ";

// Names and e-mails may carry the case-blind collation, which PostgreSQL's ILIKE refuses.
std::string taking_part(const connection& c) {
    // The ILIKE branch passes through in_dialect unchanged, as that looks for LIKE with a space
    // before it. PostgreSQL still needs the call, to drop the INDEXED BY hint.
    return in_dialect(
        c, std::string(taking_part_rows) +
               std::string(c.pick("COALESCE(name, '') LIKE ?5 ESCAPE '\\' OR email LIKE ?5 ESCAPE '\\'",
                                  "COALESCE(name, '') COLLATE \"default\" ILIKE ?5 ESCAPE '\\' OR email "
                                  "COLLATE \"default\" ILIKE ?5 ESCAPE '\\'")));
}

// An unset type is bound as -1, which the ?4 < 0 test turns into no type filter.
void bind_scope(statement& s, const std::string& ws, const participant_report_query& q) {
    s.bind(1, ws).bind(2, q.from).bind(3, q.until).bind(4, q.type.value_or(-1));
    s.bind(5, q.search.empty() ? std::string() : like_pattern(q.search));
}

void read_rows(connection& c, const std::string& ws, const participant_report_query& q,
               participant_report& out) {
    // Counted without LIMIT, so the total covers the whole match and not just this page.
    auto n = c.prepare("SELECT COUNT(*) FROM (" + taking_part(c) + ") AS taking_part");
    bind_scope(n, ws, q);
    if (n.step()) out.row_total = n.integer(0);
    // Reads are joined for type 2 alone, so last_read_at stays empty for contacts. Joining time
    // and user id end the sort to keep the rows of one ticket in a steady order from page to page.
    auto s =
        c.prepare(std::string("SELECT p.ticket_number, p.title, p.status, p.system_status, p.user_id, "
                              "p.name, p.email, p.type, p.joined_at, r.last_read_at FROM (") +
                  taking_part(c) +
                  ") p LEFT JOIN ticket_reads r ON p.type = 2 AND r.user_id = p.user_id AND r.ticket_id = "
                  "p.ticket_id ORDER BY p.ticket_created DESC, p.ticket_id, p.joined_at, p.user_id "
                  "LIMIT ?6 OFFSET ?7");
    bind_scope(s, ws, q);
    // Pages count from 1: page 3 with a limit of 50 skips (3 - 1) * 50 = 100 rows.
    s.bind(6, q.limit).bind(7, static_cast<int64_t>(q.page - 1) * q.limit);
    while (s.step()) {
        // The name is null when the outer joins find neither a user nor a contact; it is reported
        // as empty text.
        out.rows.push_back({s.text(0), s.text(1), s.text(2), static_cast<int>(s.integer(3)), s.text(4),
                            s.optional_text(5).value_or(""), s.text(6), static_cast<int>(s.integer(7)),
                            s.integer(8), s.optional_integer(9)});
    }
}

void read_people(connection& c, const std::string& ws, const participant_report_query& q, int limit,
                 participant_report& out) {
    // Someone on three tickets with system_status 1, 3 and 3 gets a count of 3, split into 1, 2
    // and 0. MAX settles on one name, e-mail and type per user_id.
    auto s = c.prepare(
        std::string("SELECT user_id, MAX(name), MAX(email), MAX(type), COUNT(*), "
                    "SUM(system_status < 3), SUM(system_status = 3), SUM(system_status = 4) FROM (") +
        taking_part(c) + ") AS taking_part GROUP BY user_id ORDER BY COUNT(*) DESC, user_id LIMIT ?6");
    bind_scope(s, ws, q);
    s.bind(6, limit);
    while (s.step()) {
        out.people.push_back({s.text(0), s.optional_text(1).value_or(""), s.text(2),
                              static_cast<int>(s.integer(3)), s.integer(4), s.integer(5), s.integer(6),
                              s.integer(7)});
    }
}

// Counts straight from the participants table, so a ticket found through one matching name still
// shows its full numbers, whatever type or search the report was asked for.
void read_breakdown(connection& c, const std::string& ws, participant_report& out) {
    std::vector<std::string> seen;
    for (const auto& r : out.rows) {
        // A ticket has one row per participant and so can repeat on a page; it is looked up once,
        // in page order.
        if (std::find(seen.begin(), seen.end(), r.ticket_number) != seen.end()) continue;
        seen.push_back(r.ticket_number);
        auto s = c.prepare(
            "SELECT t.ticket_number, t.title, COALESCE(SUM(tp.type = 2), 0), COALESCE(SUM(tp.type = 0), 0) "
            "FROM tickets t JOIN ticket_participants tp ON tp.ticket_id = t.id "
            "WHERE t.workspace_id = ?1 AND t.ticket_number = ?2 GROUP BY t.id");
        s.bind(1, ws).bind(2, r.ticket_number);
        if (s.step()) out.breakdown.push_back({s.text(0), s.text(1), s.integer(2), s.integer(3)});
    }
}

}  // namespace

participant_report sqlite_ticket_store::participant_rows(const std::string& ws,
                                                         const participant_report_query& q,
                                                         int people_limit) {
    return m_db.read([&](connection& c) {
        participant_report out;
        read_rows(c, ws, q, out);
        read_people(c, ws, q, people_limit, out);
        read_breakdown(c, ws, out);
        return out;
    });
}

}  // namespace quelt::sqlite
