#include <sqlite3.h>

#include <thread>

#include "storage/sqlite/sqlite_backend.h"
#include "storage/sqlite/work_units.h"

namespace quelt::sqlite {

// The one connection that writes, on a thread of its own. Writers never meet SQLite's write lock,
// so no thread sleeps in the busy handler, and what queued up during one commit goes into the next
// transaction with one fsync for all, each unit of work in its own savepoint.
struct sqlite_backend::writer {
    struct job {
        const std::function<void(connection&)>* work;
        std::exception_ptr error;
        std::function<void()> complete;
    };

    explicit writer(sqlite_backend& owner) : db(owner), conn(owner.m_path), thread([this] { run(); }) {}

    ~writer() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        thread.join();
    }

    void submit(job* j) {
        {
            std::lock_guard lock(mutex);
            queue.push_back(j);
        }
        wake.notify_one();
    }

    void run();
    void commit_group(const std::vector<job*>& group);
    bool run_in_savepoint(job& j);

    sqlite_backend& db;
    sqlite_connection conn;
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<job*> queue;
    bool stopping = false;
    std::thread thread;
};

namespace {

thread_local const sqlite_backend::writer* t_writing = nullptr;

void fail_all(const std::vector<sqlite_backend::writer::job*>& jobs, size_t from, size_t to,
              std::exception_ptr error) {
    for (size_t i = from; i < to; ++i) {
        if (!jobs[i]->error) jobs[i]->error = error;
    }
}

std::exception_ptr lost_transaction() {
    return std::make_exception_ptr(storage_error("write lost: the transaction was rolled back by an error"));
}

}  // namespace

void sqlite_backend::writer::run() {
    t_writing = this;
    std::vector<job*> group;
    while (true) {
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return stopping || !queue.empty(); });
            if (queue.empty()) return;
            group.swap(queue);
        }
        commit_group(group);
        group.clear();
    }
}

// False when the failure took the whole transaction with it.
bool sqlite_backend::writer::run_in_savepoint(job& j) {
    try {
        conn.exec("SAVEPOINT work");
        (*j.work)(conn);
        conn.exec("RELEASE work");
        return true;
    } catch (...) {
        j.error = std::current_exception();
    }
    if (!conn.in_transaction()) return false;
    try {
        conn.exec("ROLLBACK TO work");
        conn.exec("RELEASE work");
        return true;
    } catch (...) {
        return !conn.in_transaction();
    }
}

void sqlite_backend::writer::commit_group(const std::vector<job*>& group) {
    size_t first = 0;  // the first job of the transaction under way
    bool committed_any = false;
    // A transaction that changed nothing (a queue found empty) is no news: counting it would retire
    // every kept answer, and telling the listener would wake the pollers that made it, in a loop.
    auto changes_before = conn.total_changes();
    auto commit = [&](size_t end) {
        try {
            conn.exec("COMMIT");
            committed_any = true;
        } catch (...) {
            auto error = std::current_exception();
            fail_all(group, first, end, error);
            try {
                if (conn.in_transaction()) conn.exec("ROLLBACK");
            } catch (...) {
            }
        }
    };
    bool open = false;
    for (size_t i = 0; i < group.size(); ++i) {
        if (!open) {
            try {
                conn.exec("BEGIN IMMEDIATE");
                open = true;
                first = i;
            } catch (...) {
                // The lock held elsewhere past the busy wait: the rest of the group would wait as
                // long again, each in turn, for the same lock.
                auto error = std::current_exception();
                for (size_t k = i; k < group.size(); ++k) group[k]->error = error;
                break;
            }
        }
        if (!run_in_savepoint(*group[i])) {
            // An error such as a full disk rolled back the work of the jobs before this one too.
            fail_all(group, first, i, lost_transaction());
            open = false;
        }
    }
    if (open) commit(group.size());
    if (committed_any && conn.total_changes() != changes_before) db.m_signal.committed();
    for (auto* j : group) {
        // The job lives with its caller, which may go on (and free it) as soon as it is told.
        auto complete = std::move(j->complete);
        complete();
    }
}

void sqlite_backend::write(const std::function<void(connection&)>& work) {
    std::call_once(m_writer_started, [&] { m_writer = std::make_unique<writer>(*this); });
    auto& w = *m_writer;
    if (t_writing == &w) {
        in_savepoint(w.conn, work);
        return;
    }
    writer::job job{&work, nullptr, nullptr};
    hand_off([&](std::function<void()> done) {
        job.complete = std::move(done);
        w.submit(&job);
    });
    if (job.error) std::rethrow_exception(job.error);
}

sqlite_backend::sqlite_backend(commit_signal& signal, std::filesystem::path path, size_t max_connections)
    : m_signal(signal), m_path(std::move(path)), m_max(std::max<size_t>(1, max_connections)) {
    // Memory statistics take one process-wide lock on every allocation, which serialises the pool.
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return sqlite3_initialize() == SQLITE_OK;
    }();
    if (!configured) throw storage_error("SQLite failed to initialise");
}

sqlite_backend::~sqlite_backend() { m_writer.reset(); }

}  // namespace quelt::sqlite
