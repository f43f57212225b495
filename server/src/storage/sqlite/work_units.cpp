/*
 * Waits for work done on another thread, and nests work in a savepoint.
 */
#include "storage/sqlite/work_units.h"

#include <condition_variable>
#include <mutex>

#include "async/fiber.h"

namespace quelt::sqlite {

void hand_off(const std::function<void(std::function<void()> done)>& submit) {
    if (async::suspend([&](async::resume_fn resume) { submit(std::move(resume)); })) return;
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    submit([&] {
        std::lock_guard lock(m);
        finished = true;
        // Notifying under the lock keeps the waiter from returning and destroying cv, which lives
        // on its stack, during the call.
        cv.notify_one();
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return finished; });
}

void in_savepoint(connection& c, const std::function<void(connection&)>& work) {
    c.exec("SAVEPOINT nested");
    try {
        work(c);
        c.exec("RELEASE nested");
    } catch (...) {
        // SQLite may already have rolled back the whole transaction, savepoint included.
        if (c.in_transaction()) {
            try {
                c.exec("ROLLBACK TO nested");
                // ROLLBACK TO leaves the savepoint open, so it still has to be released.
                c.exec("RELEASE nested");
            } catch (...) {
            }
        }
        throw;
    }
}

}  // namespace quelt::sqlite
