/*
 * Runs SQL written with SQLite's placeholders against a PostgreSQL server through libpq. A
 * connection translates a query text once and caches a statement for it; the statement gathers
 * parameters as text with a type beside each, and its first step finds or prepares a server-side
 * plan for those types, runs it and keeps the rows in memory. Failed results end in one place that
 * turns the server's SQLSTATE into an exception. The change counters sit on the connection and are
 * shared by its statements. Server-side names live as long as the session, so the cache is emptied
 * whenever the session is closed.
 */
#include "storage/postgres/pg_connection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace quelt::postgres {
namespace {

// Type OIDs of the parameters we send (pg_type.dat).
constexpr Oid untyped = 0;
constexpr Oid int8_oid = 20;
constexpr Oid text_oid = 25;
constexpr Oid float8_oid = 701;
constexpr Oid bool_oid = 16;

std::string error_text(PGconn* conn, PGresult* result) {
    const char* message = result ? PQresultErrorMessage(result) : nullptr;
    if (!message || !*message) message = conn ? PQerrorMessage(conn) : "no connection";
    std::string text = message;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Takes over result and frees it. The state and the message are copied first, because both point
// into memory that PQclear releases. Without a result the state stays empty and a plain
// storage_error is thrown.
[[noreturn]] void fail(PGconn* conn, PGresult* result, std::string_view what) {
    std::string state;
    if (result) {
        if (const char* s = PQresultErrorField(result, PG_DIAG_SQLSTATE)) state = s;
    }
    std::string message = std::string(what) + ": " + error_text(conn, result);
    if (result) PQclear(result);
    if (state == "23505") throw sqlite::unique_violation(message);
    // serialization_failure, deadlock_detected
    if (state == "40001" || state == "40P01") throw retryable_conflict(message);
    throw storage_error(message);
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// Stands in for libpq's default processor, which prints notices to stderr.
void ignore_notice(void*, const char*) {}

}  // namespace

// `a = ? AND b = ?1 AND c = ?5 AND d = ?` comes out with $1, $1, $5 and $6, and count is 6: a bare
// `?` takes count + 1, and a lower explicit number leaves count alone.
std::string translate_placeholders(std::string_view sql, int& count) {
    std::string out;
    out.reserve(sql.size() + 8);
    count = 0;
    size_t i = 0;
    // Copies from i through the end marker and moves i past it; with no marker left, the rest of
    // the text is copied.
    auto copy_until = [&](std::string_view end) {
        size_t stop = sql.find(end, i);
        stop = stop == std::string_view::npos ? sql.size() : stop + end.size();
        out.append(sql.substr(i, stop - i));
        i = stop;
    };
    while (i < sql.size()) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            // A doubled quote inside is two quoted runs back to back, so this stays right.
            out.push_back(c);
            // Step past the opening quote first, or the search would take it for the closing one.
            ++i;
            copy_until(std::string_view(&c, 1));
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            copy_until("\n");
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            copy_until("*/");
        } else if (c == '?') {
            size_t j = i + 1;
            while (j < sql.size() && digit(sql[j])) ++j;
            int n = count + 1;
            if (j > i + 1) std::from_chars(sql.data() + i + 1, sql.data() + j, n);
            count = std::max(count, n);
            out += '$';
            out += std::to_string(n);
            i = j;
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

// A parameter that is not bound stays empty and untyped, so it is sent as NULL. The server hears
// nothing of the statement before the first step.
pg_statement::pg_statement(pg_connection& owner, std::string sql, int parameters, int id)
    : m_owner(owner), m_sql(std::move(sql)), m_id(id), m_values(parameters), m_types(parameters, untyped) {}

pg_statement::~pg_statement() { clear_result(); }

// Indexes count from 1. Dropping the old result keeps the other values, so a parameter that is not
// bound again carries over to the next execution.
void pg_statement::set(int index, std::optional<std::string> value, unsigned type) {
    if (index < 1 || index > static_cast<int>(m_values.size()))
        throw storage_error("bind: no parameter " + std::to_string(index) + " in " + m_sql);
    // Binding again after the rows were read starts the next execution, as in SQLite.
    if (m_result) clear_result();
    m_values[index - 1] = std::move(value);
    m_types[index - 1] = type;
}

void pg_statement::bind_text(int index, std::string_view text) {
    // The server's text cannot hold a NUL byte; refuse it rather than store a cut value.
    if (text.find('\0') != std::string_view::npos) throw storage_error("bind: text holds a NUL byte");
    set(index, std::string(text), text_oid);
}

void pg_statement::bind_integer(int index, int64_t number) { set(index, std::to_string(number), int8_oid); }

// to_chars writes the shortest text that reads back as the same double, whatever the locale; that
// is 24 characters at most, so the buffer suffices.
void pg_statement::bind_real(int index, double number) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
    set(index, std::string(buffer, end), float8_oid);
}

void pg_statement::bind_null(int index) { set(index, std::nullopt, untyped); }

// Gives the server-side name for a combination of types, preparing it on first use. The key holds
// the types as bound, NULLs still untyped, so a type found by trying is not searched for again.
// The third combination of statement 4 is named q4_2. Prepared statements outlive the transaction
// that made them, so a rollback does not spoil the map.
const std::string& pg_statement::prepared_for(std::vector<unsigned>& types) {
    auto found = m_prepared.find(types);
    if (found != m_prepared.end()) return found->second;
    std::string name = "q" + std::to_string(m_id) + "_" + std::to_string(m_prepared.size());
    auto* conn = m_owner.raw();
    auto prepare = [&](const std::vector<unsigned>& with) {
        return PQprepare(conn, name.c_str(), m_sql.c_str(), static_cast<int>(with.size()), with.data());
    };
    auto state_is = [](PGresult* r, std::initializer_list<const char*> codes) {
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        return state &&
               std::any_of(codes.begin(), codes.end(), [&](const char* c) { return !std::strcmp(state, c); });
    };
    bool guessing = std::find(types.begin(), types.end(), untyped) != types.end();
    // A failed prepare would abort the transaction under way; a savepoint keeps it for the next try.
    bool guarded = guessing && m_owner.in_transaction();
    if (guarded) m_owner.exec("SAVEPOINT prepare_untyped");
    PGresult* made = prepare(types);
    // A NULL where nothing around it says what it is (42P18), or where two places say different things
    // (42P08, as in `?1 IS NULL OR col = ?1`): any type holds a NULL, so try each we send.
    bool undecided = guessing && state_is(made, {"42P18", "42P08"});
    // With `?1 IS NULL OR col = ?1` on a bigint column, text fails with 42883 and int8 then
    // succeeds. One try gives the same type to all the NULLs. An error outside the listed codes
    // ends the search and is thrown below.
    for (unsigned as : {text_oid, int8_oid, float8_oid}) {
        if (!undecided) break;
        PQclear(made);
        // Rolling back to a savepoint keeps it in place, so the next try can use it again.
        if (guarded) m_owner.exec("ROLLBACK TO prepare_untyped");
        auto typed = types;
        std::replace(typed.begin(), typed.end(), untyped, as);
        made = prepare(typed);
        // 42883: no operator for that type; 42804: a column of another type
        undecided = state_is(made, {"42P18", "42P08", "42883", "42804"});
    }
    // After a failure the transaction is aborted and RELEASE would fail too, hiding the error that
    // checked is about to throw.
    if (guarded && PQresultStatus(made) == PGRES_COMMAND_OK) m_owner.exec("RELEASE prepare_untyped");
    PQclear(m_owner.checked(made, "prepare"));
    return m_prepared.emplace(types, std::move(name)).first->second;
}

// Values go as NUL-terminated text, a null pointer meaning NULL, and the final 0 asks for text
// results, which the column readers parse. If checked throws, m_result stays null and the next
// step executes afresh.
void pg_statement::execute() {
    const std::string& name = prepared_for(m_types);
    std::vector<const char*> values(m_values.size());
    for (size_t i = 0; i < m_values.size(); ++i) values[i] = m_values[i] ? m_values[i]->c_str() : nullptr;
    PGresult* result = PQexecPrepared(m_owner.raw(), name.c_str(), static_cast<int>(values.size()),
                                      values.data(), nullptr, nullptr, 0);
    m_result = m_owner.checked(result, "step");
    m_owner.note_changes(m_result);
    m_rows = PQntuples(m_result);
}

// Two rows give true, true, false, and then false again: m_row stops at m_rows, and the query is
// not rerun until a bind or reset clears the result.
bool pg_statement::step() {
    if (!m_result) {
        execute();
        m_row = 0;
    } else if (m_row < m_rows) {
        ++m_row;
    }
    return m_row < m_rows;
}

// The count belongs to the connection's latest row-writing command, so read it before another one
// runs.
int pg_statement::changes() const { return m_owner.last_changes(); }

// The view points into the result and dies with it on reset, on a new bind or with the statement.
// NULL, no result and no current row all read as empty.
std::string_view pg_statement::text_view(int column) const {
    if (!m_result || m_row >= m_rows || PQgetisnull(m_result, m_row, column)) return {};
    return {PQgetvalue(m_result, m_row, column), static_cast<size_t>(PQgetlength(m_result, m_row, column))};
}

// "42" parses whole; "-3.7" stops at the point and goes through real() to give -3.
int64_t pg_statement::integer(int column) const {
    auto text = text_view(column);
    if (text.empty()) return 0;
    if (PQftype(m_result, column) == bool_oid) return text[0] == 't' ? 1 : 0;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc{} && end == text.data() + text.size()) return value;
    // numeric or float8: truncated toward zero, as SQLite reads a real as an integer
    return static_cast<int64_t>(real(column));
}

double pg_statement::real(int column) const {
    auto text = text_view(column);
    if (text.empty()) return 0;
    if (PQftype(m_result, column) == bool_oid) return text[0] == 't' ? 1 : 0;
    return std::strtod(std::string(text).c_str(), nullptr);
}

bool pg_statement::is_null(int column) const {
    return !m_result || m_row >= m_rows || PQgetisnull(m_result, m_row, column);
}

void pg_statement::clear_result() {
    if (m_result) PQclear(m_result);
    m_result = nullptr;
    m_row = -1;
    m_rows = 0;
}

void pg_statement::reset() {
    clear_result();
    for (auto& v : m_values) v.reset();
    for (auto& t : m_types) t = untyped;
}

pg_connection::pg_connection(const std::string& url) : m_url(url) { open(); }

pg_connection::~pg_connection() {
    m_cache.clear();
    if (m_conn) PQfinish(m_conn);
}

void pg_connection::open() {
    m_conn = PQconnectdb(m_url.c_str());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // libpq's message names the host and the reason, never the password.
        std::string message = "connect to PostgreSQL: " + error_text(m_conn, nullptr);
        // libpq returns a handle even when connecting fails, and a throwing constructor runs no
        // destructor, so it is freed here, after its message was copied.
        PQfinish(m_conn);
        m_conn = nullptr;
        throw storage_error(message);
    }
    PQsetNoticeProcessor(m_conn, ignore_notice, nullptr);
    if (PQsetClientEncoding(m_conn, "UTF8") != 0) fail(m_conn, nullptr, "client encoding");
    exec("SET TIME ZONE 'UTC'");
}

bool pg_connection::healthy() const { return m_conn && PQstatus(m_conn) == CONNECTION_OK; }

// The cached statements name plans of the old session, which the new one does not know. No use of
// a statement may span this call.
void pg_connection::reconnect() {
    m_cache.clear();
    if (m_conn) PQfinish(m_conn);
    m_conn = nullptr;
    open();
}

// A failed transaction counts as open, since it still needs its ROLLBACK.
bool pg_connection::in_transaction() const {
    auto status = PQtransactionStatus(m_conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

pg_result* pg_connection::checked(pg_result* result, std::string_view what) {
    auto status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    fail(m_conn, result, what);
}

// "INSERT 0 3" adds 3. Tags such as SELECT or SAVEPOINT leave both counters alone, and the backend
// compares the total before and after a unit to tell whether it wrote anything.
void pg_connection::note_changes(pg_result* result) {
    // Like SQLite's count: only rows written by INSERT, UPDATE or DELETE.
    std::string_view tag = PQcmdStatus(result);
    if (tag.starts_with("INSERT") || tag.starts_with("UPDATE") || tag.starts_with("DELETE") ||
        tag.starts_with("MERGE")) {
        m_changes = std::atoi(PQcmdTuples(result));
        m_total_changes += m_changes;
    }
}

// The same text yields the same pg_statement, so overlapping uses would share binds and rows. The
// cache size serves as id because entries leave only when the session ends.
statement pg_connection::prepare(std::string_view sql) {
    std::string key(sql);
    auto it = m_cache.find(key);
    if (it != m_cache.end()) return statement(*it->second);
    int parameters = 0;
    std::string translated = translate_placeholders(sql, parameters);
    int id = static_cast<int>(m_cache.size());
    auto made = std::make_unique<pg_statement>(*this, std::move(translated), parameters, id);
    auto& stored = m_cache.emplace(std::move(key), std::move(made)).first->second;
    return statement(*stored);
}

void pg_connection::exec(std::string_view sql) {
    std::string text(sql);
    PGresult* result = checked(PQexec(m_conn, text.c_str()), "exec");
    note_changes(result);
    PQclear(result);
}

}  // namespace quelt::postgres
