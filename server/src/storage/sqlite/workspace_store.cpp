/*
 * Reads and writes workspaces, roles, memberships and permissions in SQLite, running each query in
 * a lambda that gets its connection from m_db.read or m_db.write. Rights follow one path: a
 * membership names a role, role_permissions ties that role to permissions, and a membership
 * without a role therefore grants nothing. Ownership is separate, held in the workspace's
 * owner_user_id and compared with the user when a membership is read. The workspace queries share
 * one column list and one row reader, which must agree by position.
 */
#include "storage/sqlite/stores.h"

namespace quelt::sqlite {
namespace {

// The order is a contract with read_workspace (columns 0 to 5) and with find_access, which appends
// its own at 6 and 7; a column added here shifts those. Queries using the list must alias
// workspaces as w.
constexpr const char* workspace_columns = "w.id, w.nick_name, w.name, w.logo_url, w.app_id, w.owner_user_id";

workspace_record read_workspace(const statement& s) {
    return {s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5)};
}

// `where` is pasted into the SQL, so it must be fixed text from the code holding exactly one
// placeholder; the caller's value goes in only through bind.
std::optional<workspace_record> one_workspace(database& db, const char* where, const std::string& value) {
    // The return type is spelled out because the lambda returns both std::nullopt and a record,
    // which deduction would reject.
    return db.read([&](connection& c) -> std::optional<workspace_record> {
        auto s = c.prepare(std::string("SELECT ") + workspace_columns + " FROM workspaces w WHERE " + where);
        s.bind(1, value);
        if (!s.step()) return std::nullopt;
        return read_workspace(s);
    });
}

}  // namespace

std::optional<workspace_record> sqlite_workspace_store::find_workspace(const std::string& id) {
    return one_workspace(m_db, "w.id = ?", id);
}

std::optional<workspace_record> sqlite_workspace_store::find_workspace_by_nick(const std::string& nick_name) {
    return one_workspace(m_db, "w.nick_name = ?", nick_name);
}

std::vector<workspace_record> sqlite_workspace_store::workspaces_of_user(const std::string& user_id,
                                                                         const std::string& app_id) {
    return m_db.read([&](connection& c) {
        // Lists by when the user joined, not by when the workspace was made, with the nick name
        // breaking ties: joined b at 100, c at 200 and a at 200 gives b, a, c. The inner join
        // leaves out a workspace the user owns without a membership row.
        auto s = c.prepare(std::string("SELECT ") + workspace_columns +
                           " FROM workspaces w JOIN memberships m ON m.workspace_id = w.id "
                           "WHERE m.user_id = ? AND w.app_id = ? ORDER BY m.created_at, w.nick_name");
        s.bind(1, user_id).bind(2, app_id);
        std::vector<workspace_record> out;
        while (s.step()) out.push_back(read_workspace(s));
        return out;
    });
}

std::optional<membership_record> sqlite_workspace_store::find_membership(const std::string& workspace_id,
                                                                         const std::string& user_id) {
    return m_db.read([&](connection& c) -> std::optional<membership_record> {
        // The comparison yields 1 when the member is the owner and 0 otherwise, read below as
        // column 1. An owner without a membership row still gets no record.
        auto s = c.prepare(
            "SELECT m.role_id, w.owner_user_id = m.user_id FROM memberships m JOIN workspaces w ON w.id = "
            "m.workspace_id WHERE m.workspace_id = ? AND m.user_id = ?");
        s.bind(1, workspace_id).bind(2, user_id);
        if (!s.step()) return std::nullopt;
        return membership_record{workspace_id, user_id, s.optional_text(0), s.integer(1) != 0};
    });
}

// Answers two questions in one query: an empty result means there is no such workspace, while a
// result with an empty membership means it exists but the user is not a member.
std::optional<workspace_access> sqlite_workspace_store::find_access(const std::string& workspace_id,
                                                                    const std::string& user_id) {
    return m_db.read([&](connection& c) -> std::optional<workspace_access> {
        // The user test has to stay in the ON clause; in WHERE it would drop the row of a
        // non-member and make the workspace look absent. The placeholders are numbered because the
        // user appears first in the text but is bound second.
        auto s = c.prepare(std::string("SELECT ") + workspace_columns +
                           ", m.user_id, m.role_id FROM workspaces w LEFT JOIN memberships m "
                           "ON m.workspace_id = w.id AND m.user_id = ?2 WHERE w.id = ?1");
        s.bind(1, workspace_id).bind(2, user_id);
        if (!s.step()) return std::nullopt;
        workspace_access out{read_workspace(s), std::nullopt};
        // Column 6 is m.user_id, the first after the six workspace columns, and is null only when
        // the join found no membership. The role in column 7 could not serve as the test, since a
        // member may have none.
        if (!s.is_null(6)) {
            out.membership = membership_record{workspace_id, user_id, s.optional_text(7),
                                               out.workspace.owner_user_id == user_id};
        }
        return out;
    });
}

// Inner joins give an empty list alike for a non-member, a member without a role and a role
// without permissions. Ownership plays no part, so an owner gets just what their role holds.
std::vector<permission_record> sqlite_workspace_store::member_permissions(const std::string& workspace_id,
                                                                          const std::string& user_id) {
    return m_db.read([&](connection& c) {
        auto s = c.prepare(
            "SELECT p.id, p.resource, p.action FROM memberships m JOIN role_permissions rp ON rp.role_id = "
            "m.role_id "
            "JOIN permissions p ON p.id = rp.permission_id WHERE m.workspace_id = ? AND m.user_id = ? "
            "ORDER BY p.position");
        s.bind(1, workspace_id).bind(2, user_id);
        std::vector<permission_record> out;
        while (s.step()) out.push_back({s.text(0), s.text(1), s.text(2)});
        return out;
    });
}

// Follows the same joins as member_permissions, but one matching row settles it, so step() is the
// answer and nothing is read from the row. Resource and action must both match the same
// permission.
bool sqlite_workspace_store::has_permission(const std::string& workspace_id, const std::string& user_id,
                                            const std::string& resource, const std::string& action) {
    return m_db.read([&](connection& c) {
        auto s = c.prepare(
            "SELECT 1 FROM memberships m JOIN role_permissions rp ON rp.role_id = m.role_id "
            "JOIN permissions p ON p.id = rp.permission_id "
            "WHERE m.workspace_id = ? AND m.user_id = ? AND p.resource = ? AND p.action = ?");
        s.bind(1, workspace_id).bind(2, user_id).bind(3, resource).bind(4, action);
        return s.step();
    });
}

// Takes no workspace because the catalogue is common to them all; it is sorted by position, as
// member_permissions is, so both lists run in the same order.
std::vector<permission_record> sqlite_workspace_store::permission_catalogue() {
    return m_db.read([&](connection& c) {
        auto s = c.prepare("SELECT id, resource, action FROM permissions ORDER BY position");
        std::vector<permission_record> out;
        while (s.step()) out.push_back({s.text(0), s.text(1), s.text(2)});
        return out;
    });
}

// Inserts the workspace row alone: the owner becomes a member only through add_member. To have the
// workspace, its roles and its first member appear together, make the calls inside
// storage::atomically.
void sqlite_workspace_store::create_workspace(const workspace_record& w, int64_t now) {
    m_db.write([&](connection& c) {
        auto s = c.prepare(
            "INSERT INTO workspaces (id, nick_name, name, logo_url, app_id, owner_user_id, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, w.id).bind(2, w.nick_name).bind(3, w.name).bind(4, w.logo_url).bind(5, w.app_id);
        s.bind(6, w.owner_user_id).bind(7, now).run();
    });
}

// An unknown id matches no row and is not reported to the caller.
void sqlite_workspace_store::set_logo_url(const std::string& workspace_id, const std::string& logo_url) {
    m_db.write([&](connection& c) {
        c.prepare("UPDATE workspaces SET logo_url = ? WHERE id = ?")
            .bind(1, logo_url)
            .bind(2, workspace_id)
            .run();
    });
}

void sqlite_workspace_store::create_role(const role_record& role,
                                         const std::vector<std::string>& permission_ids, int64_t now) {
    m_db.write([&](connection& c) {
        auto s = c.prepare(
            "INSERT INTO roles (id, workspace_id, name, description, created_at) VALUES (?, ?, ?, ?, ?)");
        s.bind(1, role.id)
            .bind(2, role.workspace_id)
            .bind(3, role.name)
            .bind(4, role.description)
            .bind(5, now)
            .run();
        // Runs after the role's own insert, in the same write, so the rows refer to a role that
        // already exists. Two ids mean three inserts in all; an empty list leaves a role that
        // grants nothing.
        for (const auto& pid : permission_ids) {
            auto p = c.prepare("INSERT INTO role_permissions (role_id, permission_id) VALUES (?, ?)");
            p.bind(1, role.id).bind(2, pid).run();
        }
    });
}

// Without a role_id the user is a member with no permissions, which find_membership reports as an
// empty role. `now` also sets the workspace's place in workspaces_of_user.
void sqlite_workspace_store::add_member(const std::string& workspace_id, const std::string& user_id,
                                        const std::optional<std::string>& role_id, int64_t now) {
    m_db.write([&](connection& c) {
        auto s = c.prepare(
            "INSERT INTO memberships (workspace_id, user_id, role_id, created_at) VALUES (?, ?, ?, ?)");
        s.bind(1, workspace_id).bind(2, user_id).bind(3, role_id).bind(4, now).run();
    });
}

}  // namespace quelt::sqlite
