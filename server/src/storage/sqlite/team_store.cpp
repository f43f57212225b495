#include "storage/sqlite/team_store.h"

#include "storage/sqlite/ticket_sql.h"

namespace quelt::sqlite {
namespace {

const char* const matching =
    " FROM memberships m JOIN users u ON u.id = m.user_id LEFT JOIN roles r ON r.id = m.role_id "
    "JOIN workspaces w ON w.id = m.workspace_id WHERE m.workspace_id = ?1 AND (?2 = '' OR u.email LIKE ?3 "
    "ESCAPE '\\' "
    "OR u.username LIKE ?3 ESCAPE '\\' OR (u.first_name || ' ' || u.last_name) LIKE ?3 ESCAPE '\\')";

}  // namespace

agent_page sqlite_team_store::list_agents(const std::string& workspace_id, const std::string& search,
                                          int page, int limit) {
    return m_db.read([&](connection& c) {
        agent_page out;
        auto pattern = like_pattern(search);
        auto n = c.prepare(std::string("SELECT COUNT(*)") + matching);
        n.bind(1, workspace_id).bind(2, search).bind(3, pattern);
        if (n.step()) out.total = n.integer(0);
        auto s = c.prepare(
            std::string("SELECT u.id, u.email, u.username, "
                        "COALESCE(NULLIF(TRIM(u.first_name || ' ' || u.last_name), ''), u.username) "
                        "AS shown, m.role_id, r.name, w.owner_user_id = u.id") +
            matching + " ORDER BY shown COLLATE NOCASE, u.id LIMIT ?4 OFFSET ?5");
        s.bind(1, workspace_id).bind(2, search).bind(3, pattern).bind(4, limit);
        s.bind(5, static_cast<int64_t>(page - 1) * limit);
        while (s.step()) {
            out.items.push_back({s.text(0), s.text(1), s.text(2), s.text(3), s.optional_text(4),
                                 s.optional_text(5), s.integer(6) != 0});
        }
        return out;
    });
}

}  // namespace quelt::sqlite
