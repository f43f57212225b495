#pragma once

#include <atomic>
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

#include "async/work_tally.h"

// The database layer every store is written against. Stores see a `connection` and `statement`s
// whichever database is underneath (SQLite in the data directory, or PostgreSQL); the backends live
// in storage/sqlite/sqlite_backend.* and storage/postgres/.
namespace quelt::sqlite {

// Unexpected storage failures (disk full, corruption, a lost server); the dispatcher turns them into
// a 500.
struct storage_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A UNIQUE or PRIMARY KEY constraint refused a row, on either backend.
struct unique_violation : storage_error {
    using storage_error::storage_error;
};

enum class sql_dialect { sqlite, postgres };

// What a backend implements for one prepared statement.
class statement_backend {
public:
    virtual ~statement_backend() = default;
    virtual void bind_text(int index, std::string_view text) = 0;
    virtual void bind_integer(int index, int64_t number) = 0;
    virtual void bind_real(int index, double number) = 0;
    virtual void bind_null(int index) = 0;
    virtual bool step() = 0;
    virtual int changes() const = 0;
    virtual std::string_view text_view(int column) const = 0;
    virtual int64_t integer(int column) const = 0;
    virtual double real(int column) const = 0;
    virtual bool is_null(int column) const = 0;
    // Drops the bindings and any rows still unread, ready for the next use.
    virtual void reset() = 0;
};

// A prepared statement in use; resets it when it goes out of scope.
class statement {
public:
    explicit statement(statement_backend& backend) : m_backend(&backend) {}
    ~statement() { m_backend->reset(); }
    statement(const statement&) = delete;
    statement& operator=(const statement&) = delete;

    statement& bind(int index, std::string_view text) { return m_backend->bind_text(index, text), *this; }
    statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    statement& bind(int index, int64_t number) { return m_backend->bind_integer(index, number), *this; }
    statement& bind(int index, int number) { return bind(index, static_cast<int64_t>(number)); }
    statement& bind(int index, double number) { return m_backend->bind_real(index, number), *this; }
    statement& bind(int index, std::nullptr_t) { return m_backend->bind_null(index), *this; }
    statement& bind(int index, const std::optional<std::string>& text) {
        return text ? bind(index, std::string_view(*text)) : bind(index, nullptr);
    }

    // True while a row is available.
    bool step() { return m_backend->step(); }
    // For statements that return no rows.
    void run() {
        while (step()) {
        }
    }
    int changes() const { return m_backend->changes(); }

    std::string text(int column) const { return std::string(text_view(column)); }
    // Valid until the next step or reset of this statement.
    std::string_view text_view(int column) const { return m_backend->text_view(column); }
    std::optional<std::string> optional_text(int column) const {
        if (is_null(column)) return std::nullopt;
        return text(column);
    }
    std::optional<int64_t> optional_integer(int column) const {
        if (is_null(column)) return std::nullopt;
        return integer(column);
    }
    // Booleans read as 0 or 1 on every backend.
    int64_t integer(int column) const { return m_backend->integer(column); }
    double real(int column) const { return m_backend->real(column); }
    bool is_null(int column) const { return m_backend->is_null(column); }

private:
    statement_backend* m_backend;
};

// One connection with its prepared statements kept for reuse. Placeholders are written `?` or
// `?N` on every backend.
class connection {
public:
    virtual ~connection() = default;
    virtual statement prepare(std::string_view sql) = 0;
    // One or more statements without parameters or rows.
    virtual void exec(std::string_view sql) = 0;
    // False once an error has rolled the whole transaction back (SQLite), or outside one.
    virtual bool in_transaction() const = 0;
    virtual sql_dialect dialect() const = 0;

    // The one place where SQL differs between the databases; prefer SQL that both accept.
    std::string_view pick(std::string_view sqlite_sql, std::string_view postgres_sql) const {
        return dialect() == sql_dialect::sqlite ? sqlite_sql : postgres_sql;
    }
    // LIKE that ignores case, as SQLite's does: ILIKE on PostgreSQL.
    std::string_view like() const { return pick("LIKE", "ILIKE"); }
};

// Counts commits and tells the listener; shared by a database and its backend.
class commit_signal {
public:
    uint64_t count() const { return m_commits.load(std::memory_order_acquire); }
    void set_listener(std::function<void()> listener) {
        std::unique_lock lock(m_mutex);
        m_listener = std::move(listener);
    }
    void committed() {
        m_commits.fetch_add(1, std::memory_order_acq_rel);
        std::shared_lock lock(m_mutex);
        if (m_listener) m_listener();
    }

private:
    std::atomic<uint64_t> m_commits{0};
    std::shared_mutex m_mutex;
    std::function<void()> m_listener;
};

// How a database runs units of work; see database::read and database::write for the promises.
class database_backend {
public:
    virtual ~database_backend() = default;
    virtual void read(const std::function<void(connection&)>& work) = 0;
    virtual void write(const std::function<void(connection&)>& work) = 0;
    virtual sql_dialect dialect() const = 0;
};

// Where a PostgreSQL database is: a libpq connection string or postgres:// URL.
struct postgres_address {
    std::string url;
};

class database {
public:
    // SQLite: a small pool of reading connections to one WAL file and one writing thread.
    explicit database(std::filesystem::path path, size_t max_connections = 16);
    // PostgreSQL: a bounded pool of connections, each on a thread of its own.
    database(const postgres_address& address, size_t max_connections);
    ~database();
    database(const database&) = delete;
    database& operator=(const database&) = delete;

    // Runs work on a connection. SQLite reads on the calling thread. PostgreSQL runs it on a pool
    // thread while a request fiber suspends (a thread outside one blocks), so a slow query never
    // holds the network thread; inside a write it joins the write's transaction and sees its rows.
    template <class F>
    auto read(F&& work) {
        return run(work, false);
    }

    // Runs work in one transaction: any exception rolls the work back, so nothing half-written stays,
    // and returns after the commit is durable. Inside a request fiber the caller suspends rather than
    // blocks; work called from inside work joins the enclosing transaction. SQLite commits what
    // queued up during one commit with one fsync; PostgreSQL runs the units of one instance one at a
    // time, each serializable on a pool thread, and runs a unit again (a bounded number of times) when
    // the server reports a serialization failure or a deadlock against another instance's writer, so
    // work must not have effects outside the database.
    template <class F>
    auto write(F&& work) {
        return run(work, true);
    }

    sql_dialect dialect() const { return m_backend->dialect(); }

    // Rises with every committed write that changed a row: an answer computed
    // at one value is still current while it holds.
    uint64_t commits() const { return m_signal.count(); }

    // Called after every committed write on the thread that committed, so readers of new rows (the
    // live event hub) need not poll; it must not throw. Setting it waits for calls still running, so
    // once it is cleared the old listener is never entered again.
    void set_commit_listener(std::function<void()> listener) { m_signal.set_listener(std::move(listener)); }

private:
    template <class F>
    auto run(F& work, bool writing) {
        using result_t = decltype(work(std::declval<connection&>()));
        // Counted for the request it runs for; work nested in a unit runs off the request's fiber.
        writing ? async::count_write() : async::count_read();
        auto go = [&](const std::function<void(connection&)>& unit) {
            writing ? m_backend->write(unit) : m_backend->read(unit);
        };
        if constexpr (std::is_void_v<result_t>) {
            go([&](connection& c) { work(c); });
        } else {
            std::optional<result_t> result;
            go([&](connection& c) { result.emplace(work(c)); });
            return std::move(*result);
        }
    }

    commit_signal m_signal;
    std::unique_ptr<database_backend> m_backend;
};

}  // namespace quelt::sqlite
