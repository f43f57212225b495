#include "storage/postgres/postgres_backend.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "storage/postgres/pg_connection.h"
#include "storage/sqlite/work_units.h"

namespace quelt::postgres {
namespace {

using sqlite::commit_signal;
using unit = std::function<void(connection&)>;

class postgres_backend;

// The connection the current pool thread is working on, so nested units join it.
struct current_unit {
    const postgres_backend* owner = nullptr;
    pg_connection* conn = nullptr;
};
thread_local current_unit t_current;

struct job {
    const unit* work;
    bool writing;
    std::exception_ptr error;
    std::function<void()> complete;
};

void roll_back_quietly(pg_connection& c) {
    try {
        if (c.healthy() && c.in_transaction()) c.exec("ROLLBACK");
    } catch (...) {
    }
}

// Work that failed on a serialization conflict waits a little, longer each time, before the next
// attempt, so that the writers that collided do not collide again in step.
void back_off(int attempt, std::minstd_rand& random) {
    int ceiling_us = std::min(100'000, 1000 << std::min(attempt, 7));
    std::this_thread::sleep_for(std::chrono::microseconds(random() % ceiling_us));
}

class postgres_backend final : public sqlite::database_backend {
public:
    postgres_backend(commit_signal& signal, std::string url, size_t max_connections)
        : m_signal(signal), m_url(std::move(url)) {
        // One connection up front, so a wrong address or password fails the start, not a request.
        m_spare = std::make_unique<pg_connection>(m_url);
        size_t threads = std::max<size_t>(1, max_connections);
        for (size_t i = 0; i < threads; ++i) m_threads.emplace_back([this] { serve(); });
    }

    ~postgres_backend() override {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (auto& t : m_threads) t.join();
    }

    void read(const unit& work) override { run(work, false); }
    void write(const unit& work) override { run(work, true); }
    sql_dialect dialect() const override { return sql_dialect::postgres; }

private:
    void run(const unit& work, bool writing) {
        if (t_current.owner == this) return nested(*t_current.conn, work, writing);
        job j{&work, writing, nullptr, nullptr};
        sqlite::hand_off([&](std::function<void()> done) {
            j.complete = std::move(done);
            {
                std::lock_guard lock(m_mutex);
                (writing ? m_writes : m_reads).push_back(&j);
            }
            m_wake.notify_all();
        });
        if (j.error) std::rethrow_exception(j.error);
    }

    // Inside a unit on this thread: a read shares the connection (and sees the transaction's rows);
    // a write becomes a savepoint of the transaction, or a transaction of its own inside a read.
    void nested(pg_connection& c, const unit& work, bool writing) {
        if (!writing) return work(c);
        if (c.in_transaction()) return sqlite::in_savepoint(c, work);
        transaction(c, work);
    }

    void serve() {
        std::unique_ptr<pg_connection> conn;
        {
            std::lock_guard lock(m_mutex);
            conn = std::move(m_spare);
        }
        std::minstd_rand random(std::random_device{}());
        while (true) {
            job* j = next_job();
            if (!j) return;
            try {
                if (!conn) conn = std::make_unique<pg_connection>(m_url);
                if (!conn->healthy()) conn->reconnect();
                t_current = {this, conn.get()};
                if (j->writing) {
                    transaction(*conn, *j->work, &random);
                } else {
                    (*j->work)(*conn);
                }
            } catch (...) {
                j->error = std::current_exception();
                if (conn) roll_back_quietly(*conn);
            }
            t_current = {};
            if (j->writing) {
                std::lock_guard lock(m_mutex);
                m_writing = false;
            }
            if (j->writing) m_wake.notify_all();
            // The job lives with its caller, which may go on (and free it) as soon as it is told.
            auto complete = std::move(j->complete);
            complete();
        }
    }

    // One write at a time on this instance, as SQLite's one writer: writers of one instance never
    // collide, and conflicts with other instances' writers are run again. Reads go on meanwhile.
    // Null once stopping with nothing left to do.
    job* next_job() {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock,
                    [&] { return m_stopping || !m_reads.empty() || (!m_writes.empty() && !m_writing); });
        auto take = [](std::deque<job*>& from) {
            job* j = from.front();
            from.pop_front();
            return j;
        };
        if (!m_writes.empty() && !m_writing) {
            m_writing = true;
            return take(m_writes);
        }
        if (!m_reads.empty()) return take(m_reads);
        return nullptr;  // stopping; a write still queued is taken by the thread that finishes the one under
                         // way
    }

    // Serializable, so that work written for SQLite's one writer keeps its meaning when writers run
    // side by side: a conflict the server detects is resolved by running the unit again.
    void transaction(pg_connection& c, const unit& work, std::minstd_rand* random = nullptr) {
        std::minstd_rand local(std::random_device{}());
        if (!random) random = &local;
        for (int attempt = 1;; ++attempt) {
            try {
                c.exec("BEGIN ISOLATION LEVEL SERIALIZABLE");
                auto changes_before = c.total_changes();
                work(c);
                c.exec("COMMIT");
                // As on SQLite: a unit that changed no row is no news to cached answers or listeners.
                if (c.total_changes() != changes_before) m_signal.committed();
                return;
            } catch (const retryable_conflict&) {
                roll_back_quietly(c);
                if (attempt >= write_attempts) throw;
                back_off(attempt, *random);
            } catch (...) {
                roll_back_quietly(c);
                throw;
            }
        }
    }

    commit_signal& m_signal;
    std::string m_url;
    std::unique_ptr<pg_connection> m_spare;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<job*> m_reads, m_writes;
    bool m_writing = false;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace

std::unique_ptr<sqlite::database_backend> open_backend(commit_signal& signal, const std::string& url,
                                                       size_t max_connections) {
    return std::make_unique<postgres_backend>(signal, url, max_connections);
}

}  // namespace quelt::postgres
