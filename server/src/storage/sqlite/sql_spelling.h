#pragma once

#include <string>
#include <string_view>

#include "storage/sqlite/database.h"

namespace quelt::sqlite {

// The statement in the database's own spelling: SQLite's case-blind LIKE is PostgreSQL's ILIKE, and
// SQLite's index hints (INDEXED BY), which PostgreSQL's planner does without, are dropped there, and
// a CROSS JOIN ... ON (SQLite's way to fix the join order) is a plain JOIN.
// Columns of the case-blind collation refuse ILIKE: spell those with c.pick().
std::string in_dialect(sql_dialect dialect, std::string_view sqlite_sql);
inline std::string in_dialect(const connection& c, std::string_view sqlite_sql) {
    return in_dialect(c.dialect(), sqlite_sql);
}

}  // namespace quelt::sqlite
