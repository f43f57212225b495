/*
 * Checks when a kept answer may be served again, that the cache stays within its size, and that
 * the store's change count moves with writes but not with reads. The cache compares a change count
 * given by its caller, so a count that missed a write would let an outdated answer through.
 */
#include "app/answer_cache.h"

#include <gtest/gtest.h>

#include "storage/storage.h"
#include "temp_dir.h"

namespace quelt {
namespace {

http::response answer(const std::string& body) {
    http::response r;
    r.body = body;
    r.set_header("Content-Type", "application/json");
    return r;
}

TEST(answer_cache, serves_an_answer_only_while_its_changes_and_time_hold) {
    answer_cache cache;
    // Kept under change count 7 from 100 up to, but not including, 101.
    cache.keep("k", 7, 100, 101, answer("first"));
    struct {
        const char* key;
        uint64_t changes;
        int64_t now;
        bool served;
    } cases[] = {
        {"k", 7, 100, true},   // nothing changed
        {"k", 8, 100, false},  // a write committed since
        {"k", 7, 101, false},  // the clocks moved on
        {"k", 7, 99, false},   // a clock set back
        {"other", 7, 100, false},
    };
    for (const auto& c : cases) {
        auto kept = cache.find(c.key, c.changes, c.now);
        EXPECT_EQ(kept.has_value(), c.served) << c.key << " " << c.changes << " " << c.now;
        if (kept) {
            EXPECT_EQ(kept->body, "first");
            EXPECT_EQ(kept->header("Content-Type"), "application/json");
        }
    }
}

TEST(answer_cache, keeps_a_bounded_number_of_answers) {
    answer_cache cache(64);
    for (int i = 0; i < 1000; ++i) cache.keep("k" + std::to_string(i), 1, 100, 101, answer("x"));
    // The newest answer has to survive, so a full cache must drop others to make room.
    EXPECT_TRUE(cache.find("k999", 1, 100));
    int kept = 0;
    for (int i = 0; i < 1000; ++i) kept += cache.find("k" + std::to_string(i), 1, 100).has_value();
    EXPECT_LE(kept, 64);
}

TEST(change_count, moves_with_every_committed_write_and_not_with_reads) {
    testing::temp_dir dir;
    auto store = open_sqlite_storage(dir.path(), 2);
    auto before = store->change_count();
    store->auth().find_user_by_login("nobody@x.test");
    EXPECT_EQ(store->change_count(), before);
    store->auth().create_user({"u1", "a@x.test", "a", "Ann", "Agent", "", "hash"}, 0);
    // Only growth is checked, since one call may move the count by more than one.
    EXPECT_GT(store->change_count(), before);
}

}  // namespace
}  // namespace quelt
