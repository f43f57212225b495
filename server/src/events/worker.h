#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace quelt::events {

// One thread that runs `work` after pokes (several pokes during a run make one more run) and at
// least once per `period`. Exceptions from `work` are logged, never let out of the thread.
class worker {
public:
    worker(const char* name, std::function<void()> work, std::chrono::milliseconds period);
    ~worker();
    worker(const worker&) = delete;
    worker& operator=(const worker&) = delete;

    void poke();
    // Ends the thread after the run in progress, if any; pokes afterwards do nothing. Idempotent.
    void stop();

private:
    void loop();

    const char* m_name;
    std::function<void()> m_work;
    std::chrono::milliseconds m_period;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_poked = false;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace quelt::events
