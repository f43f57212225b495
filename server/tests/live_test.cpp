#include "events/live.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "storage/storage.h"
#include "temp_dir.h"

namespace quelt::events {
namespace {

// Other writers keep committing while the live services come and go: each commit calls the listener
// they set, so tearing them down must neither race with those calls nor leave one running into them.
TEST(live_services, come_and_go_while_other_threads_commit) {
    testing::temp_dir dir;
    auto store = open_sqlite_storage(dir.path(), 8);
    services svc{settings{}, *store, jwt_signer(std::string(32, 'k')), system_now};
    std::atomic<bool> done{false};
    std::atomic<int> commits{0};
    std::vector<std::thread> writers;
    for (int i = 0; i < 3; ++i)
        writers.emplace_back([&] {
            while (!done) {
                store->auth().delete_browser_session("absent");
                ++commits;
            }
        });
    for (int round = 0; round < 20; ++round) {
        const int before = commits;
        live_services live(svc);
        // Let commits overlap this copy's life, its feeder's first batch included.
        while (commits < before + 3) std::this_thread::yield();
    }
    done = true;
    for (auto& writer : writers) writer.join();
    EXPECT_GT(commits, 60);
}

}  // namespace
}  // namespace quelt::events
