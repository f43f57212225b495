/*
 * Declares the SQLite store for attachment usage, which reads and writes through a shared
 * database.
 */
#pragma once

#include "storage/sqlite/database.h"
#include "storage/usage_store.h"

namespace quelt::sqlite {

class sqlite_usage_store final : public usage_store {
public:
    explicit sqlite_usage_store(database& db) : m_db(db) {}
    storage_usage workspace_usage(const std::string& workspace_id, int top) override;
    int64_t backfill_sizes(const std::function<int64_t(const std::string&)>& size_of) override;

private:
    // Held by reference, so the database must outlive this store.
    database& m_db;
};

}  // namespace quelt::sqlite
