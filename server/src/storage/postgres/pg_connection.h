#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "storage/sqlite/database.h"

struct pg_conn;
struct pg_result;

namespace quelt::postgres {

using sqlite::connection;
using sqlite::sql_dialect;
using sqlite::statement;
using sqlite::storage_error;

// The server gave up this transaction to keep transactions serializable, or broke a deadlock: the
// whole unit of work may be run again.
struct retryable_conflict : storage_error {
    using storage_error::storage_error;
};

// Rewrites `?` and `?N` placeholders as `$N` outside quotes and comments, numbering a bare `?` one
// past the highest number so far, as SQLite does. count is the highest number used.
std::string translate_placeholders(std::string_view sql, int& count);

class pg_connection;

// Parameters go typed (int8, float8, text) so the server never has to guess; a NULL goes untyped,
// typed as text only where the server cannot infer its type. Each combination of types is prepared
// once. All rows are fetched on the first step.
class pg_statement final : public sqlite::statement_backend {
public:
    pg_statement(pg_connection& owner, std::string sql, int parameters, int id);
    ~pg_statement() override;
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
    void set(int index, std::optional<std::string> value, unsigned type);
    const std::string& prepared_for(std::vector<unsigned>& types);
    void execute();
    void clear_result();

    pg_connection& m_owner;
    std::string m_sql;
    int m_id;
    std::vector<std::optional<std::string>> m_values;
    std::vector<unsigned> m_types;
    std::map<std::vector<unsigned>, std::string> m_prepared;
    pg_result* m_result = nullptr;
    int m_row = -1;
    int m_rows = 0;
};

class pg_connection final : public connection {
public:
    explicit pg_connection(const std::string& url);
    ~pg_connection() override;
    statement prepare(std::string_view sql) override;
    void exec(std::string_view sql) override;
    bool in_transaction() const override;
    sql_dialect dialect() const override { return sql_dialect::postgres; }

    // False once the server is gone; reconnect() then tries again, dropping the prepared statements.
    bool healthy() const;
    void reconnect();
    pg_conn* raw() { return m_conn; }

    // Throws the storage error a failed result stands for (and frees it); returns it when it is fine.
    pg_result* checked(pg_result* result, std::string_view what);
    int last_changes() const { return m_changes; }
    // Rows written on this connection so far, as SQLite's total_changes().
    int64_t total_changes() const { return m_total_changes; }
    void note_changes(pg_result* result);

private:
    void open();

    std::string m_url;
    pg_conn* m_conn = nullptr;
    std::unordered_map<std::string, std::unique_ptr<pg_statement>> m_cache;
    int m_changes = 0;
    int64_t m_total_changes = 0;
};

}  // namespace quelt::postgres
