#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

#include "async/fiber.h"

namespace quelt::async {

// Thrown when a bounded queue of work is full; the pipeline answers 503 with Retry-After.
struct overloaded : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A few threads for CPU-heavy work with a bounded queue, so a burst is refused rather than left
// to grow without end.
class worker_pool {
public:
    // `niceness` > 0 lowers the threads' scheduling priority, so that under a flood of heavy jobs
    // the network threads still get the CPU first.
    worker_pool(size_t threads, size_t queue_limit, int niceness = 0);
    ~worker_pool();
    worker_pool(const worker_pool&) = delete;
    worker_pool& operator=(const worker_pool&) = delete;

    // False (and the job is dropped) when the queue is full.
    bool try_post(std::function<void()> job);

private:
    void run(int niceness);

    size_t m_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// Inside a fiber, runs `work` on the pool while the fiber waits (throws overloaded when the queue
// is full); elsewhere runs it here.
template <class F>
auto offload(worker_pool& pool, F&& work) {
    using result_t = std::invoke_result_t<F&>;
    if (!in_fiber()) return work();
    std::conditional_t<std::is_void_v<result_t>, bool, std::optional<result_t>> result{};
    std::exception_ptr error;
    bool refused = false;
    suspend([&](resume_fn resume) {
        bool queued = pool.try_post([&, resume] {
            try {
                if constexpr (std::is_void_v<result_t>) {
                    work();
                } else {
                    result.emplace(work());
                }
            } catch (...) {
                error = std::current_exception();
            }
            resume();
        });
        if (!queued) {
            refused = true;
            resume();
        }
    });
    if (refused) throw overloaded("busy");
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<result_t>) return std::move(*result);
}

}  // namespace quelt::async
