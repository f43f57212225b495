/*
 * Lists, adds and removes the people attached to a ticket, and finds workspace members to choose
 * from. The calls that take a ticket first check that it belongs to the given workspace, because
 * participant rows are then looked up by ticket or row id alone. Type 2 marks an account reached
 * through memberships and type 0 a contact, and the same split picks the names in
 * participant_select. Adding does its checks, insert, read-back and events inside one write, so
 * they share a transaction.
 */
#include "auth/crypto.h"
#include "storage/sqlite/ticket_sql.h"
#include "storage/sqlite/ticket_store.h"

namespace quelt::sqlite {
namespace {

// Needs the users table under the alias u. A NULL or blank full name falls through to the user
// name: two empty names join to ' ', TRIM leaves '', NULLIF turns that into NULL and COALESCE
// moves on.
const char* const user_display = "COALESCE(NULLIF(TRIM(u.first_name || ' ' || u.last_name), ''), u.username)";

// Agents are named from their accounts, requesters from the directory; last_read_at only exists for
// people who read in the app.
const std::string participant_select =
    std::string("SELECT tp.id, tp.user_id, CASE WHEN tp.type = 2 THEN ") + user_display +
    " ELSE c.display_name END, CASE WHEN tp.type = 2 THEN u.email ELSE c.email END, tp.type, r.last_read_at "
    "FROM ticket_participants tp LEFT JOIN users u ON tp.type = 2 AND u.id = tp.user_id "
    "LEFT JOIN contacts c ON tp.type = 0 AND c.id = tp.user_id "
    "LEFT JOIN ticket_reads r ON r.user_id = tp.user_id AND r.ticket_id = tp.ticket_id ";

// Column positions follow participant_select. Its joins are outer, so a participant whose account
// or contact is gone still yields a row, with an empty name and e-mail.
participant_row read_participant(const statement& s) {
    return {s.text(0),
            s.text(1),
            s.optional_text(2).value_or(""),
            s.optional_text(3).value_or(""),
            static_cast<int>(s.integer(4)),
            s.optional_integer(5)};
}

bool ticket_of(connection& c, const std::string& workspace_id, const std::string& ticket_id) {
    auto s = c.prepare("SELECT 1 FROM tickets WHERE id = ? AND workspace_id = ?");
    s.bind(1, ticket_id).bind(2, workspace_id);
    return s.step();
}

// A person of this workspace of the kind the type names.
bool person_exists(connection& c, const std::string& workspace_id, int type, const std::string& person_id) {
    // Both queries take the workspace first and the person second, so one bind line serves either.
    auto s = c.prepare(type == 2 ? "SELECT 1 FROM memberships WHERE workspace_id = ? AND user_id = ?"
                                 : "SELECT 1 FROM contacts WHERE workspace_id = ? AND id = ? AND type = 0");
    s.bind(1, workspace_id).bind(2, person_id);
    return s.step();
}

}  // namespace

std::optional<participant_page> sqlite_ticket_store::list_participants(const std::string& workspace_id,
                                                                       const std::string& ticket_id, int page,
                                                                       int limit) {
    return m_db.read([&](connection& c) -> std::optional<participant_page> {
        // nullopt tells an unknown ticket apart from one without participants, which gives a page
        // with total 0.
        if (!ticket_of(c, workspace_id, ticket_id)) return std::nullopt;
        participant_page out;
        auto n = c.prepare("SELECT COUNT(*) FROM ticket_participants WHERE ticket_id = ?");
        n.bind(1, ticket_id);
        if (n.step()) out.total = n.integer(0);
        auto s = c.prepare(participant_select +
                           "WHERE tp.ticket_id = ? ORDER BY tp.type DESC, tp.created_at, tp.id "
                           "LIMIT ? OFFSET ?");
        // Pages start at 1: page 3 with limit 20 skips 40 rows. Widening before the multiplication
        // keeps a large page from overflowing int.
        s.bind(1, ticket_id).bind(2, limit).bind(3, static_cast<int64_t>(page - 1) * limit);
        while (s.step()) out.items.push_back(read_participant(s));
        return out;
    });
}

participant_write sqlite_ticket_store::add_participant(
    const std::string& workspace_id, const std::string& ticket_id, int type, const std::string& person_id,
    int64_t now,
    const std::function<std::vector<pending_event>(const ticket_row&, const participant_row&)>& events) {
    return m_db.write([&](connection& c) -> participant_write {
        // The viewer only selects whose unread count is joined, which does not matter here. The
        // full row is loaded because events receives it.
        auto ticket = load_ticket(c, workspace_id, ticket_id, "");
        if (!ticket) return {std::nullopt, participant_error::ticket_not_found};
        if (!person_exists(c, workspace_id, type, person_id))
            return {std::nullopt, participant_error::unknown_person};
        auto s = c.prepare(
            "INSERT INTO ticket_participants (id, ticket_id, user_id, type, created_at) VALUES (?, ?, ?, ?, "
            "?) "
            "ON CONFLICT (ticket_id, user_id) DO NOTHING RETURNING id");
        s.bind(1, new_uuid()).bind(2, ticket_id).bind(3, person_id).bind(4, type).bind(5, now);
        // On a conflict DO NOTHING returns no row, so a missing row means this person is already
        // on the ticket. The conflict is on ticket and user id, whatever the type.
        if (!s.step()) return {std::nullopt, participant_error::already_added};
        auto id = s.text(0);
        s.run();
        // Reads the new row back through the joins, so the caller and the events get the same name
        // and e-mail that list_participants shows.
        auto r = c.prepare(participant_select + "WHERE tp.id = ?");
        r.bind(1, id);
        if (!r.step()) throw storage_error("participant vanished inside its own transaction");
        auto row = read_participant(r);
        // The callback may be empty, and then nothing is appended. Its events carry the same time
        // as the participant row and are written in the same transaction.
        if (events) {
            for (const auto& e : events(*ticket, row)) append_event(c, workspace_id, e, now);
        }
        return {std::move(row), participant_error::none};
    });
}

participant_error sqlite_ticket_store::remove_participant(const std::string& workspace_id,
                                                          const std::string& ticket_id,
                                                          const std::string& participant_id) {
    return m_db.write([&](connection& c) {
        if (!ticket_of(c, workspace_id, ticket_id)) return participant_error::ticket_not_found;
        // Both ids must match, so a participant id belonging to another ticket deletes nothing and
        // gives not_found.
        auto s = c.prepare("DELETE FROM ticket_participants WHERE id = ? AND ticket_id = ? RETURNING id");
        s.bind(1, participant_id).bind(2, ticket_id);
        bool removed = s.step();
        if (removed) s.run();
        return removed ? participant_error::none : participant_error::not_found;
    });
}

std::vector<agent_choice> sqlite_ticket_store::participant_agents(const std::string& workspace_id,
                                                                  const std::string& search, int limit) {
    return m_db.read([&](connection& c) {
        std::vector<agent_choice> out;
        // E-mails and user names carry the case-blind collation, which PostgreSQL's ILIKE refuses.
        auto s = c.prepare(in_dialect(
            c, std::string("SELECT u.id, ") + user_display +
                   ", u.email FROM memberships m JOIN users u ON u.id = m.user_id WHERE m.workspace_id = ?1 "
                   "AND (?2 = '' OR " +
                   std::string(c.pick(
                       "u.email LIKE ?3 ESCAPE '\\' OR u.username LIKE ?3 ESCAPE '\\'",
                       "u.email COLLATE \"default\" ILIKE ?3 ESCAPE '\\' OR u.username COLLATE \"default\" "
                       "ILIKE ?3 ESCAPE '\\'")) +
                   " OR (u.first_name || ' ' || u.last_name) LIKE ?3 ESCAPE '\\') ORDER BY " + user_display +
                   " COLLATE NOCASE, u.id LIMIT ?4"));
        // Numbered placeholders let one bound pattern serve several comparisons. An empty search
        // passes the ?2 = '' test and leaves the members unfiltered; a search for 50% is bound as
        // %50\%% and matches a literal percent sign.
        s.bind(1, workspace_id).bind(2, search).bind(3, like_pattern(search)).bind(4, limit);
        while (s.step()) out.push_back({s.text(0), s.text(1), s.text(2)});
        return out;
    });
}

}  // namespace quelt::sqlite
