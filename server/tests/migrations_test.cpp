/*
 * Runs migrations against SQLite files in a temporary directory and then reads the schema and rows
 * back. It covers a new database, one that already has an older version, and a migration that
 * fails halfway. migrate returns the versions it applied, and schema_migrations keeps them between
 * calls.
 */
#include "storage/sqlite/migrations.h"

#include <gtest/gtest.h>

#include "storage/sqlite/database.h"
#include "temp_dir.h"

namespace quelt::sqlite {
namespace {

bool table_exists(database& db, const std::string& name) {
    return db.read([&](connection& c) {
        auto s = c.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
        s.bind(1, name);
        return s.step();
    });
}

// Gives the first column of the first row, or -1 when there is no row, which keeps "no row" apart
// from a count of 0.
int64_t count(database& db, const std::string& sql) {
    return db.read([&](connection& c) {
        auto s = c.prepare(sql);
        return s.step() ? s.integer(0) : -1;
    });
}

TEST(migrations, an_empty_database_gets_every_embedded_migration_in_order) {
    testing::temp_dir dir;
    database db(dir.path() / "q.db");
    const auto& all = embedded_migrations();
    ASSERT_FALSE(all.empty());
    // Strictly rising versions rule out duplicates as well as a wrong order.
    for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].version, all[i].version);
    auto applied = migrate(db, all);
    EXPECT_EQ(applied.size(), all.size());
    for (auto table :
         {"users", "refresh_tokens", "workspaces", "memberships", "permissions", "event_sequences"}) {
        EXPECT_TRUE(table_exists(db, table)) << table;
    }
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM permissions WHERE resource = 'contact'"), 4);
    EXPECT_TRUE(migrate(db, all).empty()) << "a second start applies nothing";
}

TEST(migrations, an_existing_database_gets_only_the_newer_ones_and_keeps_its_rows) {
    testing::temp_dir dir;
    database db(dir.path() / "q.db");
    const std::vector<migration> v1 = {
        {1, "0001_notes", "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)"}};
    migrate(db, v1);
    db.write([](connection& c) { c.exec("INSERT INTO notes (text) VALUES ('kept')"); });
    auto v2 = v1;
    // SQLite adds a NOT NULL column only with a default that is not null; the row already stored
    // takes that default.
    v2.push_back({2, "0002_tags", "ALTER TABLE notes ADD COLUMN tag TEXT NOT NULL DEFAULT ''"});
    // The list still contains version 1. Running it again would fail, as the notes table exists,
    // so it has to be skipped.
    EXPECT_EQ(migrate(db, v2), std::vector<int>{2});
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM notes WHERE text = 'kept' AND tag = ''"), 1);
    EXPECT_EQ(count(db, "SELECT MAX(version) FROM schema_migrations"), 2);
}

TEST(migrations, a_failing_migration_leaves_nothing_half_applied) {
    testing::temp_dir dir;
    database db(dir.path() / "q.db");
    const std::vector<migration> broken = {
        {1, "0001_ok", "CREATE TABLE a (id INTEGER)"},
        {2, "0002_broken", "CREATE TABLE b (id INTEGER); INSERT INTO nowhere VALUES (1)"},
    };
    // In version 2 the first statement succeeds and the second fails, so table b must be rolled
    // back. Version 1 stays applied and recorded: each migration stands or falls alone.
    EXPECT_THROW(migrate(db, broken), storage_error);
    EXPECT_TRUE(table_exists(db, "a"));
    EXPECT_FALSE(table_exists(db, "b"));
    EXPECT_EQ(count(db, "SELECT MAX(version) FROM schema_migrations"), 1);
}

}  // namespace
}  // namespace quelt::sqlite
