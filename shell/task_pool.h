#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace shell {

// Queues `fn` on the default main context, from any thread.
void invoke_on_main(std::function<void()> fn);

// A fixed set of worker threads for command bodies. Jobs never throw out: a job that throws is
// caught on its worker and logged.
class task_pool {
public:
    explicit task_pool(unsigned workers = 4);
    ~task_pool();
    task_pool(const task_pool&) = delete;
    task_pool& operator=(const task_pool&) = delete;

    void submit(std::function<void()> job);

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

}  // namespace shell
