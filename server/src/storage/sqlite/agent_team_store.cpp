/*
 * Keeps the agent teams of a workspace and their member lists. Reads and changes run as callbacks
 * on a connection handed out by the database object, and changes report their result as a
 * team_change value. Two helpers guard the changes: one ties a team id to its workspace, the other
 * looks for a clashing name. They run before the first write of a callback, so a refused change
 * leaves the rows as they were.
 */
#include "auth/crypto.h"
#include "storage/sqlite/team_store.h"

namespace quelt::sqlite {
namespace {

// Rename and member changes later address the team by id alone, so this check is what keeps a
// caller from one workspace off the teams of another.
bool team_of_workspace(connection& c, const std::string& workspace_id, const std::string& id) {
    auto s = c.prepare("SELECT 1 FROM agent_teams WHERE workspace_id = ? AND id = ?");
    s.bind(1, workspace_id).bind(2, id);
    return s.step();
}

// The team's own row is left out by id, so renaming "Sales" to "sales" is allowed, while a second
// team called "SALES" is refused. SQLite's NOCASE folds ASCII letters only, so names that differ
// in the case of an accented letter count as different.
bool team_name_taken(connection& c, const std::string& workspace_id, const std::string& id,
                     const std::string& name) {
    auto s =
        c.prepare("SELECT 1 FROM agent_teams WHERE workspace_id = ? AND name = ? COLLATE NOCASE AND id <> ?");
    s.bind(1, workspace_id).bind(2, name).bind(3, id);
    return s.step();
}

}  // namespace

std::vector<team_record> sqlite_team_store::list_teams(const std::string& workspace_id) {
    return m_db.read([&](connection& c) {
        std::vector<team_record> out;
        auto s = c.prepare(
            "SELECT id, name FROM agent_teams WHERE workspace_id = ? ORDER BY name COLLATE NOCASE, id");
        s.bind(1, workspace_id);
        while (s.step()) out.push_back({s.text(0), s.text(1), {}});
        // Only current members: a removed agent leaves every team.
        auto m =
            c.prepare("SELECT tm.team_id, u.id, u.email, " + std::string(shown_name) +
                      " FROM agent_team_members tm JOIN agent_teams t ON t.id = tm.team_id "
                      "JOIN memberships ms ON ms.workspace_id = t.workspace_id AND ms.user_id = tm.user_id "
                      "JOIN users u ON u.id = tm.user_id WHERE t.workspace_id = ? ORDER BY " +
                      std::string(shown_name) + " COLLATE NOCASE, u.id");
        m.bind(1, workspace_id);
        // Teams were loaded first on their own, so a team without members still appears with an
        // empty list. Member rows arrive sorted by shown name, and appending them in that order
        // leaves each team's list sorted too.
        while (m.step()) {
            for (auto& t : out) {
                if (t.id != m.text_view(0)) continue;
                agent_record a;
                a.id = m.text(1);
                a.email = m.text(2);
                a.name = m.text(3);
                t.members.push_back(std::move(a));
            }
        }
        return out;
    });
}

team_change sqlite_team_store::add_team(const std::string& workspace_id, const std::string& id,
                                        const std::string& name, int64_t now) {
    return m_db.write([&](connection& c) {
        // For a new team the id matches no existing row, so the exclusion in the helper has no
        // effect and the whole workspace is searched.
        if (team_name_taken(c, workspace_id, id, name)) return team_change::duplicate_name;
        auto s =
            c.prepare("INSERT INTO agent_teams (id, workspace_id, name, created_at) VALUES (?, ?, ?, ?)");
        s.bind(1, id).bind(2, workspace_id).bind(3, name).bind(4, now);
        s.run();
        return team_change::done;
    });
}

team_change sqlite_team_store::rename_team(const std::string& workspace_id, const std::string& id,
                                           const std::string& name) {
    return m_db.write([&](connection& c) {
        // Existence is tested before the name, so an id from another workspace gives not_found
        // even when the name is also taken.
        if (!team_of_workspace(c, workspace_id, id)) return team_change::not_found;
        if (team_name_taken(c, workspace_id, id, name)) return team_change::duplicate_name;
        auto s = c.prepare("UPDATE agent_teams SET name = ? WHERE id = ?");
        s.bind(1, name).bind(2, id);
        s.run();
        return team_change::done;
    });
}

team_change sqlite_team_store::set_team_members(const std::string& workspace_id, const std::string& id,
                                                const std::vector<std::string>& user_ids) {
    return m_db.write([&](connection& c) {
        if (!team_of_workspace(c, workspace_id, id)) return team_change::not_found;
        // Every user is checked before anything is deleted. One non-member makes the call return
        // unknown_agent with the old member list still in place.
        for (const auto& u : user_ids) {
            auto s = c.prepare("SELECT 1 FROM memberships WHERE workspace_id = ? AND user_id = ?");
            s.bind(1, workspace_id).bind(2, u);
            if (!s.step()) return team_change::unknown_agent;
        }
        // The given list replaces the old one completely, so an empty list leaves the team with no
        // members and still returns done.
        auto clear = c.prepare("DELETE FROM agent_team_members WHERE team_id = ?");
        clear.bind(1, id);
        clear.run();
        for (const auto& u : user_ids) {
            // A repeated user in the input, such as {a, a, b}, is skipped on the second insert
            // instead of failing the call.
            auto add = c.prepare(
                "INSERT INTO agent_team_members (team_id, user_id) VALUES (?, ?) ON CONFLICT DO NOTHING");
            add.bind(1, id).bind(2, u);
            add.run();
        }
        return team_change::done;
    });
}

team_change sqlite_team_store::delete_team(const std::string& workspace_id, const std::string& id) {
    return m_db.write([&](connection& c) {
        // The workspace is part of the condition, so no separate check is needed: an unknown id
        // and another workspace's team both change zero rows and give not_found.
        auto s = c.prepare("DELETE FROM agent_teams WHERE workspace_id = ? AND id = ?");
        s.bind(1, workspace_id).bind(2, id);
        s.run();
        return s.changes() > 0 ? team_change::done : team_change::not_found;
    });
}

}  // namespace quelt::sqlite
