#pragma once

#include <condition_variable>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "storage/sqlite/database.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quelt::sqlite {

class sqlite_statement final : public statement_backend {
public:
    explicit sqlite_statement(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ~sqlite_statement() override;
    void bind_text(int index, std::string_view text) override;
    void bind_integer(int index, int64_t number) override;
    void bind_real(int index, double number) override;
    void bind_null(int index) override;
    bool step() override;
    int changes() const override;
    std::string_view text_view(int column) const override;
    int64_t integer(int column) const override;
    double real(int column) const override;
    bool is_null(int column) const override;
    void reset() override;

private:
    void check(int rc, const char* what);
    sqlite3_stmt* m_stmt;
};

// One SQLite connection with its prepared statements kept for reuse.
class sqlite_connection final : public connection {
public:
    explicit sqlite_connection(const std::filesystem::path& path);
    ~sqlite_connection() override;
    statement prepare(std::string_view sql) override;
    void exec(std::string_view sql) override;
    bool in_transaction() const override;
    sql_dialect dialect() const override { return sql_dialect::sqlite; }
    // Rows inserted, updated or deleted through this connection since it opened (triggers included).
    int64_t total_changes() const;

private:
    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, std::unique_ptr<sqlite_statement>> m_cache;
};

// Readers borrow a pooled connection on their own thread; writes go to the one writing thread.
class sqlite_backend final : public database_backend {
public:
    sqlite_backend(commit_signal& signal, std::filesystem::path path, size_t max_connections);
    ~sqlite_backend() override;
    void read(const std::function<void(connection&)>& work) override;
    void write(const std::function<void(connection&)>& work) override;
    sql_dialect dialect() const override { return sql_dialect::sqlite; }

    // The writing thread and its connection (database_writer.cpp).
    struct writer;

private:
    std::unique_ptr<sqlite_connection> borrow();
    void give_back(std::unique_ptr<sqlite_connection> conn);

    commit_signal& m_signal;
    std::filesystem::path m_path;
    size_t m_max;
    size_t m_open = 0;
    std::mutex m_mutex;
    std::condition_variable m_available;
    std::vector<std::unique_ptr<sqlite_connection>> m_idle;
    std::once_flag m_writer_started;
    std::unique_ptr<writer> m_writer;
};

}  // namespace quelt::sqlite
