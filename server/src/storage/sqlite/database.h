#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace quelt::sqlite {

// Unexpected storage failures (disk full, corruption); the dispatcher turns them into a 500.
struct storage_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class statement {
public:
    statement(sqlite3_stmt* stmt);
    ~statement();
    statement(const statement&) = delete;
    statement& operator=(const statement&) = delete;

    statement& bind(int index, std::string_view text);
    statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    statement& bind(int index, int64_t number);
    statement& bind(int index, int number) { return bind(index, static_cast<int64_t>(number)); }
    statement& bind(int index, double number);
    statement& bind(int index, std::nullptr_t);
    statement& bind(int index, const std::optional<std::string>& text);

    // True while a row is available.
    bool step();
    // For statements that return no rows.
    void run();
    int changes() const;

    std::string text(int column) const;
    // Valid until the next step or reset of this statement.
    std::string_view text_view(int column) const;
    std::optional<std::string> optional_text(int column) const;
    std::optional<int64_t> optional_integer(int column) const;
    int64_t integer(int column) const;
    double real(int column) const;
    bool is_null(int column) const;

private:
    sqlite3_stmt* m_stmt;
};

// One SQLite connection with its prepared statements kept for reuse.
class connection {
public:
    explicit connection(const std::filesystem::path& path);
    ~connection();
    connection(const connection&) = delete;
    connection& operator=(const connection&) = delete;

    statement prepare(std::string_view sql);
    void exec(std::string_view sql);
    // False once an error has rolled the whole transaction back.
    bool in_transaction() const;

private:
    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> m_cache;
};

// A small pool of connections to one WAL database; each thread borrows one for a unit of work.
class database {
public:
    explicit database(std::filesystem::path path, size_t max_connections = 16);
    ~database();
    database(const database&) = delete;
    database& operator=(const database&) = delete;

    class lease {
    public:
        lease(database& owner, std::unique_ptr<connection> conn) : m_owner(&owner), m_conn(std::move(conn)) {}
        lease(lease&&) = default;
        ~lease();
        connection* operator->() { return m_conn.get(); }
        connection& operator*() { return *m_conn; }

    private:
        database* m_owner;
        std::unique_ptr<connection> m_conn;
    };

    lease acquire();

    template <class F>
    auto read(F&& work) {
        auto conn = acquire();
        return work(*conn);
    }

    // Runs work in a transaction on the one writing connection, owned by a thread of its own: any
    // exception rolls the work back, so nothing half-written stays, and returns after the commit
    // has been fsynced. Work queued while a commit is under way is committed together with one
    // fsync. Inside a request fiber the caller suspends rather than blocks; work called from
    // inside work joins the enclosing transaction.
    template <class F>
    auto write(F&& work) {
        using result_t = decltype(work(std::declval<connection&>()));
        if constexpr (std::is_void_v<result_t>) {
            run_write([&](connection& c) { work(c); });
        } else {
            std::optional<result_t> result;
            run_write([&](connection& c) { result.emplace(work(c)); });
            return std::move(*result);
        }
    }

    const std::filesystem::path& path() const { return m_path; }

    // Rises with every committed write: an answer computed at one value is still current while it
    // holds.
    uint64_t commits() const { return m_commits.load(std::memory_order_acquire); }

    // Called on the writing thread after every committed write, so readers of new rows (the live
    // event hub) need not poll; it must not throw. Setting it waits for calls still running, so once
    // it is cleared the old listener is never entered again.
    void set_commit_listener(std::function<void()> listener) {
        std::unique_lock lock(m_listener_mutex);
        m_on_commit = std::move(listener);
    }

    // The writing thread and its connection (database_writer.cpp).
    struct writer;

private:
    void run_write(const std::function<void(connection&)>& work);
    void give_back(std::unique_ptr<connection> conn);
    void committed() const {
        m_commits.fetch_add(1, std::memory_order_acq_rel);
        std::shared_lock lock(m_listener_mutex);
        if (m_on_commit) m_on_commit();
    }

    mutable std::atomic<uint64_t> m_commits{0};
    mutable std::shared_mutex m_listener_mutex;
    std::function<void()> m_on_commit;

    std::filesystem::path m_path;
    size_t m_max;
    size_t m_open = 0;
    std::mutex m_mutex;
    std::condition_variable m_available;
    std::vector<std::unique_ptr<connection>> m_idle;
    std::once_flag m_writer_started;
    std::unique_ptr<writer> m_writer;
};

}  // namespace quelt::sqlite
