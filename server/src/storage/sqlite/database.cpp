#include "storage/sqlite/database.h"

#include <sqlite3.h>

namespace quelt::sqlite {
namespace {

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw storage_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}

}  // namespace

statement::statement(sqlite3_stmt* stmt) : m_stmt(stmt) {}

statement::~statement() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

statement& statement::bind(int index, std::string_view text) {
    if (sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail(sqlite3_db_handle(m_stmt), "bind");
    return *this;
}

statement& statement::bind(int index, int64_t number) {
    if (sqlite3_bind_int64(m_stmt, index, number) != SQLITE_OK) fail(sqlite3_db_handle(m_stmt), "bind");
    return *this;
}

statement& statement::bind(int index, double number) {
    if (sqlite3_bind_double(m_stmt, index, number) != SQLITE_OK) fail(sqlite3_db_handle(m_stmt), "bind");
    return *this;
}

statement& statement::bind(int index, std::nullptr_t) {
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK) fail(sqlite3_db_handle(m_stmt), "bind");
    return *this;
}

statement& statement::bind(int index, const std::optional<std::string>& text) {
    return text ? bind(index, std::string_view(*text)) : bind(index, nullptr);
}

bool statement::step() {
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(sqlite3_db_handle(m_stmt), "step");
}

void statement::run() {
    while (step()) {
    }
}

int statement::changes() const { return sqlite3_changes(sqlite3_db_handle(m_stmt)); }

std::string statement::text(int column) const { return std::string(text_view(column)); }

std::string_view statement::text_view(int column) const {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)))
             : std::string_view();
}

std::optional<std::string> statement::optional_text(int column) const {
    if (is_null(column)) return std::nullopt;
    return text(column);
}

int64_t statement::integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

double statement::real(int column) const { return sqlite3_column_double(m_stmt, column); }

std::optional<int64_t> statement::optional_integer(int column) const {
    if (is_null(column)) return std::nullopt;
    return integer(column);
}

bool statement::is_null(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

connection::connection(const std::filesystem::path& path) {
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = std::string("open ") + path.string() + ": " + sqlite3_errmsg(m_db);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw storage_error(message);
    }
    sqlite3_busy_timeout(m_db, 10000);
    exec("PRAGMA journal_mode=WAL");
    // FULL: with WAL this fsyncs the log on every commit, so an acknowledged write survives a power
    // cut, not only a killed process.
    exec("PRAGMA synchronous=FULL");
    exec("PRAGMA foreign_keys=ON");
    // 32 MiB per connection (the default is 2 MiB) keeps the hot indexes of a large workspace, the
    // search index among them, in memory instead of re-reading them from the OS on every request.
    exec("PRAGMA cache_size=-32768");
}

bool connection::in_transaction() const { return sqlite3_get_autocommit(m_db) == 0; }

connection::~connection() {
    for (auto& [sql, stmt] : m_cache) sqlite3_finalize(stmt);
    sqlite3_close(m_db);
}

statement connection::prepare(std::string_view sql) {
    std::string key(sql);
    auto it = m_cache.find(key);
    if (it != m_cache.end()) return statement(it->second);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, key.c_str(), static_cast<int>(key.size()), &stmt, nullptr) != SQLITE_OK)
        fail(m_db, "prepare");
    m_cache.emplace(std::move(key), stmt);
    return statement(stmt);
}

void connection::exec(std::string_view sql) {
    std::string text(sql);
    char* message = nullptr;
    if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string error = message ? message : sqlite3_errmsg(m_db);
        sqlite3_free(message);
        throw storage_error("exec: " + error);
    }
}

database::lease::~lease() {
    if (m_conn) m_owner->give_back(std::move(m_conn));
}

database::lease database::acquire() {
    std::unique_lock lock(m_mutex);
    m_available.wait(lock, [&] { return !m_idle.empty() || m_open < m_max; });
    if (!m_idle.empty()) {
        auto conn = std::move(m_idle.back());
        m_idle.pop_back();
        return lease(*this, std::move(conn));
    }
    ++m_open;
    lock.unlock();
    try {
        return lease(*this, std::make_unique<connection>(m_path));
    } catch (...) {
        std::lock_guard again(m_mutex);
        --m_open;
        m_available.notify_one();
        throw;
    }
}

void database::give_back(std::unique_ptr<connection> conn) {
    std::lock_guard lock(m_mutex);
    m_idle.push_back(std::move(conn));
    m_available.notify_one();
}

}  // namespace quelt::sqlite
