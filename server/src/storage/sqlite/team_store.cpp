/*
 * Keeps the members of a workspace and the invitations that bring new ones in. Each method runs as
 * one lambda given to m_db.read or m_db.write, and the helpers work on that lambda's connection.
 * Member reads share one column list, one FROM clause and one row reader, which have to change
 * together. An invitation passes from save_invitation, which replaces an earlier unaccepted one,
 * through find_invitation, which looks it up by token hash, to accept_invitation, which marks it
 * used before adding the membership.
 */
#include "storage/sqlite/team_store.h"

#include "storage/sqlite/ticket_sql.h"

namespace quelt::sqlite {
namespace {

// read_agent takes these columns by position, so a column added or moved here must be added or
// moved there too. The text relies on the aliases u, m, r and w that members sets up.
const std::string agent_columns = "SELECT u.id, u.email, u.username, " + std::string(shown_name) +
                                  ", m.role_id, r.name, w.owner_user_id = u.id, m.participant_type";

// The left join keeps members who have no role; their role columns come back null. The text ends
// inside a WHERE clause, so callers narrow it by appending further AND conditions.
const char* const members =
    " FROM memberships m JOIN users u ON u.id = m.user_id LEFT JOIN roles r ON r.id = m.role_id "
    "JOIN workspaces w ON w.id = m.workspace_id WHERE m.workspace_id = ?1";

// Expects the raw search as ?2 and its LIKE pattern as ?3. An empty search makes the first test
// true and lets every member through. First and last name are matched as one string with a blank
// between them, so a pattern can span both.
std::string matching(const connection& c) {
    std::string like(c.like());
    return " AND (?2 = '' OR u.email " + like + " ?3 ESCAPE '\\' OR u.username " + like +
           " ?3 ESCAPE '\\' OR (u.first_name || ' ' || u.last_name) " + like + " ?3 ESCAPE '\\')";
}

// Columns 4 and 5, the role's id and name, are optional because of the left join on roles. The
// owner test in column 6 arrives as a number and becomes a bool.
agent_record read_agent(const statement& s) {
    return {s.text(0),          s.text(1),          s.text(2),         s.text(3),
            s.optional_text(4), s.optional_text(5), s.integer(6) != 0, static_cast<int>(s.integer(7))};
}

// Asking for the workspace and the role id together keeps a role of one workspace from being given
// to a member of another.
bool role_of_workspace(connection& c, const std::string& workspace_id, const std::string& role_id) {
    auto s = c.prepare("SELECT 1 FROM roles WHERE workspace_id = ? AND id = ?");
    s.bind(1, workspace_id).bind(2, role_id);
    return s.step();
}

bool is_member(connection& c, const std::string& workspace_id, const std::string& user_id) {
    auto s = c.prepare("SELECT 1 FROM memberships WHERE workspace_id = ? AND user_id = ?");
    s.bind(1, workspace_id).bind(2, user_id);
    return s.step();
}

}  // namespace

// Pages count from 1. The total covers all matches, not just the page returned, and comes from the
// same FROM clause and filter as the rows, so the two agree on who matches.
agent_page sqlite_team_store::list_agents(const std::string& workspace_id, const std::string& search,
                                          int page, int limit) {
    return m_db.read([&](connection& c) {
        agent_page out;
        auto pattern = like_pattern(search);
        auto n = c.prepare(std::string("SELECT COUNT(*)") + members + matching(c));
        n.bind(1, workspace_id).bind(2, search).bind(3, pattern);
        if (n.step()) out.total = n.integer(0);
        // The user id breaks ties between equal names; without it two members with the same name
        // could swap places between queries and show up on two pages or on none.
        auto s = c.prepare(std::string(agent_columns) + members + matching(c) + " ORDER BY " +
                           std::string(shown_name) + " COLLATE NOCASE, u.id LIMIT ?4 OFFSET ?5");
        s.bind(1, workspace_id).bind(2, search).bind(3, pattern).bind(4, limit);
        // Page 3 with a limit of 20 skips (3 - 1) * 20 = 40 rows. The cast comes before the
        // multiplication, so a large page number does not overflow int.
        s.bind(5, static_cast<int64_t>(page - 1) * limit);
        while (s.step()) out.items.push_back(read_agent(s));
        return out;
    });
}

std::optional<agent_record> sqlite_team_store::find_agent(const std::string& workspace_id,
                                                          const std::string& user_id) {
    return m_db.read([&](connection& c) -> std::optional<agent_record> {
        // Here ?2 is the user id, while matching() uses ?2 for the search text, so the two
        // conditions cannot be combined in one statement as they stand.
        auto s = c.prepare(std::string(agent_columns) + members + " AND m.user_id = ?2");
        s.bind(1, workspace_id).bind(2, user_id);
        if (!s.step()) return std::nullopt;
        return read_agent(s);
    });
}

// Overwrites both the role and the participant type. An empty role_id takes the member's role away
// rather than leaving it as it was, so a caller changing only the type has to pass the current
// role along.
agent_change sqlite_team_store::update_agent(const std::string& workspace_id, const std::string& user_id,
                                             const std::optional<std::string>& role_id,
                                             int participant_type) {
    return m_db.write([&](connection& c) {
        if (!is_member(c, workspace_id, user_id)) return agent_change::not_found;
        if (role_id && !role_of_workspace(c, workspace_id, *role_id)) return agent_change::no_role;
        auto s = c.prepare(
            "UPDATE memberships SET role_id = ?, participant_type = ? WHERE workspace_id = ? AND user_id = "
            "?");
        s.bind(1, role_id).bind(2, participant_type).bind(3, workspace_id).bind(4, user_id);
        s.run();
        return agent_change::done;
    });
}

// Returns false when there was no such membership, and then leaves teams, duty and availability
// alone. The membership delete comes first because its change count decides whether the rest runs.
bool sqlite_team_store::remove_agent(const std::string& workspace_id, const std::string& user_id,
                                     int64_t now) {
    return m_db.write([&](connection& c) {
        auto s = c.prepare("DELETE FROM memberships WHERE workspace_id = ? AND user_id = ?");
        s.bind(1, workspace_id).bind(2, user_id);
        s.run();
        if (s.changes() == 0) return false;
        // The team rows hold no workspace in this query's terms, so the subselect limits the
        // delete to this workspace's teams; the user's places in teams elsewhere stay.
        auto teams = c.prepare(
            "DELETE FROM agent_team_members WHERE user_id = ?1 AND team_id IN "
            "(SELECT id FROM agent_teams WHERE workspace_id = ?2)");
        teams.bind(1, user_id).bind(2, workspace_id);
        teams.run();
        // Only a session still running is closed. Sessions that ended earlier keep their own end
        // time and reason.
        auto duty = c.prepare(
            "UPDATE duty_sessions SET ended_at = ?, end_reason = 'deactivated' "
            "WHERE workspace_id = ? AND user_id = ? AND ended_at IS NULL");
        duty.bind(1, now).bind(2, workspace_id).bind(3, user_id);
        duty.run();
        auto state = c.prepare("DELETE FROM agent_availability WHERE workspace_id = ? AND user_id = ?");
        state.bind(1, workspace_id).bind(2, user_id);
        state.run();
        return true;
    });
}

// Refuses an address that already belongs to a member, ignoring case, and a role from another
// workspace. Both checks come before the delete below, so a refused invitation leaves the earlier
// one in place.
agent_change sqlite_team_store::save_invitation(const invitation_record& inv, int64_t now) {
    return m_db.write([&](connection& c) {
        auto member = c.prepare(
            "SELECT 1 FROM memberships m JOIN users u ON u.id = m.user_id "
            "WHERE m.workspace_id = ? AND u.email = ? COLLATE NOCASE");
        member.bind(1, inv.workspace_id).bind(2, inv.email);
        if (member.step()) return agent_change::already_member;
        if (inv.role_id && !role_of_workspace(c, inv.workspace_id, *inv.role_id))
            return agent_change::no_role;
        // Removes unaccepted invitations to the same address, expired ones included, so their
        // token hashes no longer find anything. Accepted ones are kept.
        auto old = c.prepare(
            "DELETE FROM agent_invitations WHERE workspace_id = ? AND email = ? COLLATE NOCASE AND "
            "accepted_at IS NULL");
        old.bind(1, inv.workspace_id).bind(2, inv.email);
        old.run();
        auto s = c.prepare(
            "INSERT INTO agent_invitations (id, workspace_id, email, role_id, participant_type, token_hash, "
            "invited_by, created_at, expires_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, inv.id).bind(2, inv.workspace_id).bind(3, inv.email).bind(4, inv.role_id);
        s.bind(5, inv.participant_type).bind(6, inv.token_hash).bind(7, inv.invited_by).bind(8, now);
        s.bind(9, inv.expires_at);
        s.run();
        return agent_change::done;
    });
}

// An unknown, an already accepted and an expired token all give the same empty result. The expiry
// second itself is too late: with expires_at 1000 the invitation is found at 999 but not at 1000.
std::optional<invitation_record> sqlite_team_store::find_invitation(const std::string& token_hash,
                                                                    int64_t now) {
    return m_db.read([&](connection& c) -> std::optional<invitation_record> {
        auto s = c.prepare(
            "SELECT id, workspace_id, email, role_id, participant_type, token_hash, invited_by, expires_at "
            "FROM agent_invitations WHERE token_hash = ? AND accepted_at IS NULL AND expires_at > ?");
        s.bind(1, token_hash).bind(2, now);
        if (!s.step()) return std::nullopt;
        return invitation_record{
            s.text(0), s.text(1), s.text(2),   s.optional_text(3), static_cast<int>(s.integer(4)),
            s.text(5), s.text(6), s.integer(7)};
    });
}

// Expects a record that find_invitation returned, since that is where expiry is judged.
agent_change sqlite_team_store::accept_invitation(const invitation_record& inv, const std::string& user_id,
                                                  int64_t now) {
    return m_db.write([&](connection& c) {
        // The accepted_at condition makes this update the claim on the invitation: a second
        // acceptance changes no row and ends as not_found, so one invitation does not add two
        // memberships.
        auto spend =
            c.prepare("UPDATE agent_invitations SET accepted_at = ? WHERE id = ? AND accepted_at IS NULL");
        spend.bind(1, now).bind(2, inv.id);
        spend.run();
        if (spend.changes() == 0) return agent_change::not_found;
        // By this point the invitation has already been marked accepted, even though no membership
        // is added.
        if (is_member(c, inv.workspace_id, user_id)) return agent_change::already_member;
        // The role may have gone since the invitation was saved. The person then joins without a
        // role instead of being turned away.
        std::optional<std::string> role = inv.role_id;
        if (role && !role_of_workspace(c, inv.workspace_id, *role)) role.reset();
        auto s = c.prepare(
            "INSERT INTO memberships (workspace_id, user_id, role_id, created_at, participant_type) "
            "VALUES (?, ?, ?, ?, ?)");
        s.bind(1, inv.workspace_id).bind(2, user_id).bind(3, role).bind(4, now).bind(5, inv.participant_type);
        s.run();
        return agent_change::done;
    });
}

}  // namespace quelt::sqlite
