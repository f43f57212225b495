/*
 * Four threads draw sequence numbers from one store at once, and the numbers they got are sorted
 * and compared with 1 to 100. The directory is then opened again to show that the count goes on
 * from where it stopped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <numeric>
#include <thread>

#include "auth/crypto.h"
#include "storage/storage.h"
#include "temp_dir.h"

namespace quelt {
namespace {

TEST(event_store, concurrent_events_get_gapless_distinct_numbers_that_survive_a_reopen) {
    ASSERT_TRUE(crypto_init());
    testing::temp_dir dir;
    std::vector<int64_t> seen;
    {
        auto store = open_sqlite_storage(dir.path(), 4);
        store->auth().create_user({"u1", "a@x.test", "a", "A", "B", "", "hash"}, 0);
        store->workspaces().create_workspace({"w1", "one", "One", "", "app", "u1"}, 0);
        store->workspaces().create_workspace({"w2", "two", "Two", "", "app", "u1"}, 0);
        std::mutex m;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 25; ++i) {
                    auto n = store->events().next_sequence("w1");
                    // The lock guards only the vector. The number is drawn before it is taken, so
                    // the threads really compete inside the store.
                    std::lock_guard lock(m);
                    seen.push_back(n);
                }
            });
        }
        for (auto& t : threads) t.join();
        EXPECT_EQ(store->events().next_sequence("w2"), 1) << "each workspace counts on its own";
    }
    // Threads append in no fixed order, so sort first; a gap or a duplicate then shows against
    // 1..100, which is 4 threads times 25 draws.
    std::sort(seen.begin(), seen.end());
    std::vector<int64_t> expected(100);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(seen, expected);
    auto reopened = open_sqlite_storage(dir.path(), 1);
    EXPECT_EQ(reopened->events().last_sequence("w1"), 100);
    EXPECT_EQ(reopened->events().next_sequence("w1"), 101);
}

}  // namespace
}  // namespace quelt
