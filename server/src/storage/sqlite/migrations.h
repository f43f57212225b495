#pragma once

#include <string>
#include <vector>

#include "storage/sqlite/database.h"

namespace quelt::sqlite {

struct migration {
    int version;
    const char* name;
    const char* sql;
};

// The numbered files of storage/sqlite/migrations, in order (generated at build time).
const std::vector<migration>& embedded_migrations();
// The migrations of the database's own dialect.
const std::vector<migration>& migrations_for(sql_dialect dialect);

// Applies every migration newer than the database's, each in its own transaction. Returns the
// versions applied. Instances starting together on one PostgreSQL take turns.
std::vector<int> migrate(database& db, const std::vector<migration>& all);

}  // namespace quelt::sqlite
