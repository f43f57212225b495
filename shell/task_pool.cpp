#include "shell/task_pool.h"

#include <glib.h>

#include <atomic>
#include <exception>
#include <utility>

namespace shell {

namespace {

// GLib's main context locks with futexes of its own, out of a thread checker's sight; the flag makes
// each hand-off of the job (queued, run, freed) a visible release and acquire as well.
struct main_job {
    explicit main_job(std::function<void()> job) : fn(std::move(job)) {}
    std::function<void()> fn;
    std::atomic<bool> handed{false};

    void hand_over() { handed.store(true, std::memory_order_release); }
    void take_over() { (void)handed.load(std::memory_order_acquire); }
};

gboolean run_main_job(gpointer data) {
    auto* boxed = static_cast<main_job*>(data);
    boxed->take_over();
    // Taken out so that what the job owns dies here, on the main thread: the source itself may be
    // freed by the queuing thread's unref, which can come after this dispatch.
    auto job = std::exchange(boxed->fn, nullptr);
    boxed->hand_over();
    try {
        job();
    } catch (const std::exception& e) {
        g_warning("main-loop job failed: %s", e.what());
    } catch (...) {
        g_warning("main-loop job failed");
    }
    return G_SOURCE_REMOVE;
}

}  // namespace

void invoke_on_main(std::function<void()> fn) {
    // Always queued: g_main_context_invoke would run `fn` right here on a worker whenever the
    // main thread is between iterations and does not hold the context.
    auto* boxed = new main_job(std::move(fn));
    boxed->hand_over();
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, run_main_job, boxed, [](gpointer data) {
        auto* done = static_cast<main_job*>(data);
        done->take_over();
        delete done;
    });
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
}

task_pool::task_pool(unsigned workers) {
    if (workers == 0) workers = 1;
    for (unsigned i = 0; i < workers; ++i) m_workers.emplace_back([this] { work(); });
}

task_pool::~task_pool() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& worker : m_workers) worker.join();
}

void task_pool::submit(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void task_pool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty()) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        try {
            job();
        } catch (const std::exception& e) {
            g_warning("task failed: %s", e.what());
        } catch (...) {
            g_warning("task failed");
        }
    }
}

}  // namespace shell
