/*
 * Brings a database's schema up to date by running the migrations that schema_migrations doesn't
 * list yet, in the order given. On PostgreSQL the whole run is wrapped in an advisory lock; on
 * SQLite it goes straight to apply.
 */
#include "storage/sqlite/migrations.h"

#include <ctime>

#include "storage/postgres/migrations.h"

namespace quelt::sqlite {

const std::vector<migration>& migrations_for(sql_dialect dialect) {
    return dialect == sql_dialect::postgres ? postgres::embedded_migrations() : embedded_migrations();
}

namespace {

// Looks each version up by itself, so a gap among the recorded versions is filled too. If one
// fails, the exception ends the loop and those before it stay applied.
std::vector<int> apply(database& db, const std::vector<migration>& all) {
    db.write([](connection& c) {
        c.exec(
            "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, name TEXT NOT NULL, "
            "applied_at INTEGER NOT NULL)");
    });
    std::vector<int> applied;
    for (const auto& m : all) {
        bool done = db.write([&](connection& c) {
            auto check = c.prepare("SELECT 1 FROM schema_migrations WHERE version = ?");
            check.bind(1, m.version);
            if (check.step()) return false;
            // The script and its record share one transaction, so a version is not recorded
            // without its changes.
            c.exec(m.sql);
            auto record =
                c.prepare("INSERT INTO schema_migrations (version, name, applied_at) VALUES (?, ?, ?)");
            record.bind(1, m.version).bind(2, m.name).bind(3, static_cast<int64_t>(std::time(nullptr)));
            record.run();
            return true;
        });
        if (done) applied.push_back(m.version);
    }
    return applied;
}

}  // namespace

std::vector<int> migrate(database& db, const std::vector<migration>& all) {
    if (db.dialect() == sql_dialect::sqlite) return apply(db, all);
    // Instances starting together take turns under a session lock; the writes below run on this same
    // connection, each migration still in a transaction of its own.
    return db.read([&](connection& c) {
        c.exec("SELECT pg_advisory_lock(4242001)");
        try {
            auto applied = apply(db, all);
            c.exec("SELECT pg_advisory_unlock(4242001)");
            return applied;
        } catch (...) {
            // A session lock outlives a rollback, so it is released on failure too. An error from
            // the unlock is dropped so that the caller gets the original one.
            try {
                c.exec("SELECT pg_advisory_unlock(4242001)");
            } catch (...) {
            }
            throw;
        }
    });
}

}  // namespace quelt::sqlite
