/*
 * Adapts SQLite's C interface to the connection and statement classes the stores use, and lets the
 * database constructors choose between SQLite and PostgreSQL. Reads borrow a pooled connection,
 * prepare statements through its cache and hand it back afterwards. The cache owns the statements;
 * the handles given to callers only borrow them and reset them when done. Failures reported by
 * SQLite while opening, preparing, binding or stepping are thrown as storage_error.
 */
#include "storage/sqlite/database.h"

#include <sqlite3.h>

#include "storage/postgres/postgres_backend.h"
#include "storage/sqlite/sqlite_backend.h"

namespace quelt::sqlite {
namespace {

// Call it straight after the failing call, since SQLite's message and code describe the latest
// call on the connection. The extended code is needed because the basic one is the same for every
// kind of constraint.
[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    std::string message = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no connection");
    int code = db ? sqlite3_extended_errcode(db) : SQLITE_ERROR;
    if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
        throw unique_violation(message);
    throw storage_error(message);
}

}  // namespace

// The backend is given m_signal by reference. That member is declared before m_backend, so it is
// built first and destroyed last.
database::database(std::filesystem::path path, size_t max_connections)
    : m_backend(std::make_unique<sqlite_backend>(m_signal, std::move(path), max_connections)) {}

database::database(const postgres_address& address, size_t max_connections)
    : m_backend(postgres::open_backend(m_signal, address.url, max_connections)) {}

database::~database() = default;

sqlite_statement::~sqlite_statement() { sqlite3_finalize(m_stmt); }

// Only for calls that answer SQLITE_OK; step has two other successful results and tests them
// itself.
void sqlite_statement::check(int rc, const char* what) {
    if (rc != SQLITE_OK) fail(sqlite3_db_handle(m_stmt), what);
}

void sqlite_statement::bind_text(int index, std::string_view text) {
    // SQLITE_TRANSIENT has SQLite copy the text at once, so a caller may bind a temporary, as
    // write_entries does with digits_of.
    check(sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT),
          "bind");
}

void sqlite_statement::bind_integer(int index, int64_t number) {
    check(sqlite3_bind_int64(m_stmt, index, number), "bind");
}

void sqlite_statement::bind_real(int index, double number) {
    check(sqlite3_bind_double(m_stmt, index, number), "bind");
}

void sqlite_statement::bind_null(int index) { check(sqlite3_bind_null(m_stmt, index), "bind"); }

// False means only that the rows have run out; any other result, a lock timeout included, throws.
bool sqlite_statement::step() {
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(sqlite3_db_handle(m_stmt), "step");
}

// SQLite keeps this count per connection, so read it before another statement changes rows.
int sqlite_statement::changes() const { return sqlite3_changes(sqlite3_db_handle(m_stmt)); }

std::string_view sqlite_statement::text_view(int column) const {
    // The text is fetched before its length, because fetching may convert the value and the byte
    // count must describe the converted form. NULL comes back as an empty view, so only is_null
    // tells the two apart.
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)))
             : std::string_view();
}

int64_t sqlite_statement::integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

double sqlite_statement::real(int column) const { return sqlite3_column_double(m_stmt, column); }

bool sqlite_statement::is_null(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

// A reset alone keeps the old bindings. Clearing them makes a parameter the next user does not
// bind NULL, not a leftover value.
void sqlite_statement::reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

sqlite_connection::sqlite_connection(const std::filesystem::path& path) {
    // NOMUTEX turns off SQLite's own locking of the connection, so only one thread may use it at a
    // time; the pool lends each one to a single borrower.
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = std::string("open ") + path.string() + ": " + sqlite3_errmsg(m_db);
        // SQLite can return a handle even when opening fails, and it must be closed here because
        // the destructor does not run after a throwing constructor. The message is copied first,
        // while the handle is still valid.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw storage_error(message);
    }
    // Waits up to 10 seconds for another connection's lock before a call fails as busy.
    sqlite3_busy_timeout(m_db, 10000);
    exec("PRAGMA journal_mode=WAL");
    // FULL: with WAL this fsyncs the log on every commit, so an acknowledged write survives a power
    // cut, not only a killed process.
    exec("PRAGMA synchronous=FULL");
    // SQLite keeps this setting per connection, so it has to be made on every open.
    exec("PRAGMA foreign_keys=ON");
    // 32 MiB per connection (the default is 2 MiB) keeps the hot indexes of a large workspace, the
    // search index among them, in memory instead of re-reading them from the OS on every request.
    exec("PRAGMA cache_size=-32768");
}

// Autocommit is off exactly while a transaction is open.
bool sqlite_connection::in_transaction() const { return sqlite3_get_autocommit(m_db) == 0; }

int64_t sqlite_connection::total_changes() const { return sqlite3_total_changes64(m_db); }

sqlite_connection::~sqlite_connection() {
    // The statements must be finalized first, since sqlite3_close refuses to close a connection
    // that still has any.
    m_cache.clear();
    sqlite3_close(m_db);
}

// Reuses a statement when the SQL text is identical. Two live handles for the same text would
// share one cursor and one set of bindings, so finish with the first before preparing it again.
// Texts stay cached until the connection closes, so values belong in bindings.
statement sqlite_connection::prepare(std::string_view sql) {
    std::string key(sql);
    auto it = m_cache.find(key);
    if (it != m_cache.end()) return statement(*it->second);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, key.c_str(), static_cast<int>(key.size()), &stmt, nullptr) != SQLITE_OK)
        fail(m_db, "prepare");
    auto& made = m_cache.emplace(std::move(key), std::make_unique<sqlite_statement>(stmt)).first->second;
    return statement(*made);
}

void sqlite_connection::exec(std::string_view sql) {
    // The copy supplies the terminating zero sqlite3_exec needs and a string_view may lack.
    std::string text(sql);
    char* message = nullptr;
    if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string error = message ? message : sqlite3_errmsg(m_db);
        sqlite3_free(message);
        throw storage_error("exec: " + error);
    }
}

std::unique_ptr<sqlite_connection> sqlite_backend::borrow() {
    std::unique_lock lock(m_mutex);
    // m_open counts idle and lent connections alike, so at the limit a caller waits for one to be
    // returned.
    m_available.wait(lock, [&] { return !m_idle.empty() || m_open < m_max; });
    if (!m_idle.empty()) {
        auto conn = std::move(m_idle.back());
        m_idle.pop_back();
        return conn;
    }
    // Claims the slot before unlocking, so the slow open runs without the lock and the limit still
    // holds.
    ++m_open;
    lock.unlock();
    try {
        return std::make_unique<sqlite_connection>(m_path);
    } catch (...) {
        std::lock_guard again(m_mutex);
        // Gives the slot back and wakes a waiter; otherwise each failed open would shrink the pool
        // for good.
        --m_open;
        m_available.notify_one();
        throw;
    }
}

void sqlite_backend::give_back(std::unique_ptr<sqlite_connection> conn) {
    std::lock_guard lock(m_mutex);
    m_idle.push_back(std::move(conn));
    m_available.notify_one();
}

// The connection goes back whether work returns or throws. No transaction is opened around work
// here.
void sqlite_backend::read(const std::function<void(connection&)>& work) {
    auto conn = borrow();
    try {
        work(*conn);
    } catch (...) {
        give_back(std::move(conn));
        throw;
    }
    give_back(std::move(conn));
}

}  // namespace quelt::sqlite
