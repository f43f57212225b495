/*
 * Runs posted jobs on a fixed set of threads fed by one bounded queue. try_post adds a job under
 * m_mutex and wakes one thread; run takes jobs out in posting order. The destructor sets
 * m_stopping and joins the threads once they have emptied the queue, so accepted jobs still run.
 */
#include "async/worker_pool.h"

#include <sys/resource.h>
#include <unistd.h>

namespace quelt::async {

worker_pool::worker_pool(size_t threads, size_t queue_limit, int niceness) : m_limit(queue_limit) {
    // Zero threads becomes one, since a queue without a thread would accept jobs that nobody runs.
    for (size_t i = 0; i < std::max<size_t>(1, threads); ++i)
        m_threads.emplace_back([this, niceness] { run(niceness); });
}

worker_pool::~worker_pool() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads) t.join();
}

bool worker_pool::try_post(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        // The limit counts waiting jobs, not running ones: 2 threads and a limit of 3 hold at most
        // 5 jobs.
        if (m_queue.size() >= m_limit) return false;
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

void worker_pool::run(int niceness) {
    // On Linux a nice value belongs to the thread, not to the whole process.
    if (niceness > 0) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), niceness);
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            // An empty queue after the wait means the pool is stopping.
            if (m_queue.empty()) return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        job();
    }
}

}  // namespace quelt::async
