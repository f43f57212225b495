#include "storage/sqlite/sql_spelling.h"

#include <regex>

namespace quelt::sqlite {

std::string in_dialect(sql_dialect dialect, std::string_view sqlite_sql) {
    std::string out(sqlite_sql);
    if (dialect == sql_dialect::sqlite) return out;
    for (size_t at = 0; (at = out.find(" LIKE ", at)) != std::string::npos; at += 7)
        out.replace(at, 6, " ILIKE ");
    for (size_t at; (at = out.find(" INDEXED BY ")) != std::string::npos;) {
        size_t end = out.find_first_of(" )", at + 12);
        out.erase(at, (end == std::string::npos ? out.size() : end) - at);
    }
    // SQLite's CROSS JOIN with an ON clause only fixes the join order; PostgreSQL spells it JOIN.
    static const std::regex cross_on(R"( CROSS JOIN ((\([^()]*\)|[a-z_]+) [a-z_0-9]+) ON )");
    return std::regex_replace(out, cross_on, " JOIN $1 ON ");
}

}  // namespace quelt::sqlite
