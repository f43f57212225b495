#pragma once

#include <vector>

#include "storage/sqlite/migrations.h"

namespace quelt::postgres {

// The numbered files of storage/postgres/migrations, in order (generated at build time): the same
// numbers and names as the SQLite ones, each the same schema in PostgreSQL's terms.
const std::vector<sqlite::migration>& embedded_migrations();

}  // namespace quelt::postgres
