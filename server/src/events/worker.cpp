/*
 * Runs the given work on its own thread, whenever it is poked or the period passes. poke() and
 * stop() set flags under the mutex, and loop() waits on them.
 */
#include "events/worker.h"

#include <cstdio>
#include <exception>

namespace quelt::events {

// The initializer list starts the thread. m_thread is declared last, so the mutex and flags that
// loop() uses exist by then.
worker::worker(const char* name, std::function<void()> work, std::chrono::milliseconds period)
    : m_name(name), m_work(std::move(work)), m_period(period), m_thread([this] { loop(); }) {}

worker::~worker() { stop(); }

void worker::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void worker::poke() {
    {
        std::lock_guard lock(m_mutex);
        m_poked = true;
    }
    m_wake.notify_one();
}

void worker::loop() {
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        m_wake.wait_for(lock, m_period, [&] { return m_poked || m_stop; });
        if (m_stop) break;
        // Cleared before the lock is released, so a poke that arrives while the work runs is kept
        // and causes another run.
        m_poked = false;
        lock.unlock();
        try {
            m_work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s failed: %s\n", m_name, e.what());
        } catch (...) {
            std::fprintf(stderr, "%s failed\n", m_name);
        }
        lock.lock();
    }
}

}  // namespace quelt::events
