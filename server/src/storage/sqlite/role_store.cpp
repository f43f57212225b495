/*
 * Keeps the roles of a workspace and the permissions attached to them. Reads share one column list
 * and one row reader; changes run their checks and their statements inside a single write and
 * answer with a role_change that names the reason for a refusal. The checks come before the first
 * change, so a refused call leaves the tables as they were.
 */
#include "storage/sqlite/team_store.h"

namespace quelt::sqlite {
namespace {

// Ends after FROM so that callers can append their own WHERE. The column order is what read_role
// relies on, and the fourth column is the number of memberships holding the role.
constexpr const char* role_columns =
    "SELECT r.id, r.name, r.description, (SELECT COUNT(*) FROM memberships m WHERE m.role_id = r.id) "
    "FROM roles r ";

role_summary read_role(const statement& s) {
    return {s.text(0), s.text(1), s.optional_text(2), s.integer(3)};
}

// Names are compared without regard to case. The role's own id is left out, so an update from
// "agent" to "Agent" does not collide with itself.
bool name_taken(connection& c, const std::string& workspace_id, const role_summary& role) {
    auto s = c.prepare("SELECT 1 FROM roles WHERE workspace_id = ? AND name = ? COLLATE NOCASE AND id <> ?");
    s.bind(1, workspace_id).bind(2, role.name).bind(3, role.id);
    return s.step();
}

// Looks within the workspace, so a role of another workspace counts as missing.
bool role_exists(connection& c, const std::string& workspace_id, const std::string& role_id) {
    auto s = c.prepare("SELECT 1 FROM roles WHERE workspace_id = ? AND id = ?");
    s.bind(1, workspace_id).bind(2, role_id);
    return s.step();
}

}  // namespace

role_page sqlite_team_store::list_roles(const std::string& workspace_id, int page, int limit) {
    return m_db.read([&](connection& c) {
        role_page out;
        auto n = c.prepare("SELECT COUNT(*) FROM roles WHERE workspace_id = ?");
        n.bind(1, workspace_id);
        if (n.step()) out.total = n.integer(0);
        // The id breaks ties between equal names, which keeps the paging steady. With a limit of
        // 20, page 2 starts at offset 20; a page past the end has no items but still the full
        // total.
        auto s = c.prepare(std::string(role_columns) +
                           "WHERE r.workspace_id = ? ORDER BY r.name COLLATE NOCASE, r.id LIMIT ? OFFSET ?");
        s.bind(1, workspace_id).bind(2, limit).bind(3, static_cast<int64_t>(page - 1) * limit);
        while (s.step()) out.items.push_back(read_role(s));
        return out;
    });
}

std::optional<role_summary> sqlite_team_store::find_role(const std::string& workspace_id,
                                                         const std::string& role_id) {
    return m_db.read([&](connection& c) -> std::optional<role_summary> {
        auto s = c.prepare(std::string(role_columns) + "WHERE r.workspace_id = ? AND r.id = ?");
        s.bind(1, workspace_id).bind(2, role_id);
        if (!s.step()) return std::nullopt;
        return read_role(s);
    });
}

// Stores the role row alone; its permissions are set separately through set_role_permissions. The
// id comes from the caller.
role_change sqlite_team_store::add_role(const std::string& workspace_id, const role_summary& role,
                                        int64_t now) {
    return m_db.write([&](connection& c) {
        if (name_taken(c, workspace_id, role)) return role_change::duplicate_name;
        auto s = c.prepare(
            "INSERT INTO roles (id, workspace_id, name, description, created_at) VALUES (?, ?, ?, ?, ?)");
        s.bind(1, role.id).bind(2, workspace_id).bind(3, role.name).bind(4, role.description).bind(5, now);
        s.run();
        return role_change::done;
    });
}

role_change sqlite_team_store::update_role(const std::string& workspace_id, const role_summary& role) {
    return m_db.write([&](connection& c) {
        // Without this check an UPDATE that matches no row would still be reported as done.
        if (!role_exists(c, workspace_id, role.id)) return role_change::not_found;
        if (name_taken(c, workspace_id, role)) return role_change::duplicate_name;
        auto s = c.prepare("UPDATE roles SET name = ?, description = ? WHERE workspace_id = ? AND id = ?");
        s.bind(1, role.name).bind(2, role.description).bind(3, workspace_id).bind(4, role.id);
        s.run();
        return role_change::done;
    });
}

// A role without members is deleted whether or not move_to is given, and move_to is then not
// checked. With 3 members, a missing move_to gives in_use, and an unknown one gives no_target.
role_change sqlite_team_store::delete_role(const std::string& workspace_id, const std::string& role_id,
                                           const std::optional<std::string>& move_to) {
    return m_db.write([&](connection& c) {
        if (!role_exists(c, workspace_id, role_id)) return role_change::not_found;
        auto held = c.prepare("SELECT COUNT(*) FROM memberships WHERE workspace_id = ? AND role_id = ?");
        held.bind(1, workspace_id).bind(2, role_id);
        bool in_use = held.step() && held.integer(0) > 0;
        if (in_use) {
            if (!move_to) return role_change::in_use;
            // The role itself is refused as a target, since its members would stay on the role
            // about to be deleted.
            if (*move_to == role_id || !role_exists(c, workspace_id, *move_to)) return role_change::no_target;
            // Members are moved before the DELETE, so that no membership is left naming the
            // deleted role.
            auto m = c.prepare("UPDATE memberships SET role_id = ? WHERE workspace_id = ? AND role_id = ?");
            m.bind(1, *move_to).bind(2, workspace_id).bind(3, role_id);
            m.run();
        }
        auto s = c.prepare("DELETE FROM roles WHERE workspace_id = ? AND id = ?");
        s.bind(1, workspace_id).bind(2, role_id);
        s.run();
        return role_change::done;
    });
}

// An unknown role and a role without permissions both give an empty list.
std::vector<std::string> sqlite_team_store::role_permission_ids(const std::string& role_id) {
    return m_db.read([&](connection& c) {
        auto s = c.prepare(
            "SELECT p.id FROM role_permissions rp JOIN permissions p ON p.id = rp.permission_id "
            "WHERE rp.role_id = ? ORDER BY p.position");
        s.bind(1, role_id);
        std::vector<std::string> out;
        while (s.step()) out.push_back(s.text(0));
        return out;
    });
}

// Replaces the whole set: ids missing from the list are taken away, and an empty list removes them
// all.
role_change sqlite_team_store::set_role_permissions(const std::string& role_id,
                                                    const std::vector<std::string>& ids) {
    return m_db.write([&](connection& c) {
        // The ids are checked in a loop of their own, ahead of the DELETE, so one unknown id
        // leaves the old set in place.
        for (const auto& id : ids) {
            auto known = c.prepare("SELECT 1 FROM permissions WHERE id = ?");
            known.bind(1, id);
            if (!known.step()) return role_change::unknown_permission;
        }
        auto clear = c.prepare("DELETE FROM role_permissions WHERE role_id = ?");
        clear.bind(1, role_id);
        clear.run();
        for (const auto& id : ids) {
            // The conflict clause lets the caller list an id twice without failing the write.
            auto add = c.prepare(
                "INSERT INTO role_permissions (role_id, permission_id) VALUES (?, ?) ON CONFLICT DO NOTHING");
            add.bind(1, role_id).bind(2, id);
            add.run();
        }
        return role_change::done;
    });
}

}  // namespace quelt::sqlite
