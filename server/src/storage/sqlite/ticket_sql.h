#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "storage/sqlite/database.h"
#include "storage/sqlite/sql_spelling.h"
#include "storage/ticket_store.h"

namespace quelt::sqlite {

using sql_value = std::variant<std::string, int64_t>;

// A WHERE clause assembled from fixed fragments, with every value bound, never spliced. A narrow
// condition on the user's own rows (unread, participation, search matches) becomes the driver: the
// statement starts from those ticket ids instead of walking the whole workspace.
struct sql_filter {
    sql_dialect dialect = sql_dialect::sqlite;
    std::string where;
    std::vector<sql_value> args;
    std::string driver;  // a SELECT of one column, ticket_id
    std::vector<sql_value> driver_args;
    const char* index = nullptr;  // the index to walk when there is no driver
    // Rows of the reader's own walked in list order in place of the tickets (alias u2), or none.
    bool unread_lead = false;
    // A statement that counts the list from stored figures when nothing else filters, or empty.
    std::string quick_count;
    std::vector<sql_value> quick_count_args;
    bool needs_contacts = false;
    // A text search: its total is counted only up to max_counted_matches.
    bool searched = false;
    // When the search is the driver: the text as an index phrase (SQLite) and as a LIKE pattern (names,
    // and PostgreSQL's trigram index), for reading the index's matches newest first instead of the
    // whole set (see index_hits_sql).
    std::string search_phrase;
    std::string search_pattern;
    void add(const std::string& fragment) { where += " AND " + fragment; }
    template <class... V>
    void add(const std::string& fragment, V... values) {
        add(fragment);
        (args.emplace_back(std::move(values)), ...);
    }
    // The first narrow set becomes the driver; later ones filter as `t.id IN (...)`.
    template <class... V>
    void narrow(const std::string& select, V... values) {
        if (driver.empty() && !unread_lead) {
            driver = select;
            (driver_args.emplace_back(std::move(values)), ...);
        } else {
            add("t.id IN (" + select + ")", std::move(values)...);
        }
    }
    std::string from() const;
    // Binds the count statement of count_sql; returns the next free index.
    int bind_count(statement& s) const;
    // Binds the page statement of page_sql.
    void bind_page(statement& s, const std::string& viewer, int limit, int64_t offset) const;
    // A driven list sorts its whole id set anyway, so its page statement also counts it.
    bool page_counts() const { return !driver.empty(); }
    // The table whose activity_at and number give the list order.
    const char* order() const { return unread_lead ? "u2" : "t"; }
};

sql_filter ticket_where(sql_dialect dialect, const std::string& workspace_id, const std::string& viewer,
                        const ticket_query& query, int64_t now);

// The statements list_tickets runs, bound by bind_count and bind_page. When page_counts(), each
// page row carries the total in column page_total_column.
std::string count_sql(const sql_filter& filter);
// Counts at most the number bound after bind_count's values.
std::string bounded_count_sql(const sql_filter& filter);
// The index's matching tickets that pass the filter, with their place in list order, newest match
// first (a ticket once per match); bound by bind_hits. Empty when the search is not the driver.
std::string index_hits_sql(const sql_filter& filter);
// The tickets passing the filter whose contact or customer has a matching name, in list order, at
// most the bound after their values; bound by bind_name_hits.
std::string name_hits_sql(const sql_filter& filter);
void bind_hits(const sql_filter& filter, statement& s);
void bind_name_hits(const sql_filter& filter, statement& s, const std::string& workspace_id, int64_t bound);
std::string page_sql(const sql_filter& filter);
constexpr int page_total_column = 31;

// Ids of tickets whose response or resolution clock runs out within (from, until]; bound as
// workspace, from, until, workspace, from, until.
extern const char* const nearing_ids;

// The columns read_ticket_row expects, from `tickets t` with the joins of ticket_joins.
extern const char* const ticket_columns;
extern const char* const ticket_joins;
// First bind index of ticket_joins is the viewer for the read counts.
ticket_row read_ticket_row(const statement& s);

std::optional<ticket_row> load_ticket(connection& c, const std::string& workspace_id,
                                      const std::string& ticket_id, const std::string& viewer);
// Appends a live event with the workspace's next sequence number.
void append_event(connection& c, const std::string& workspace_id, const pending_event& event, int64_t now);

std::string like_pattern(const std::string& text);

void record_read(connection& c, const std::string& user_id, const std::string& ticket_id, int64_t now);
// A new message is unread for every member of the workspace but its sender.
void count_unread(connection& c, const std::string& workspace_id, const std::string& ticket_id,
                  const std::optional<std::string>& sender);
// Stores a conversation message with the next place in its ticket's order, and what it changes on the
// ticket (counts, clocks, unread rows).
void insert_message(connection& c, const std::string& workspace_id, const new_message& message, int64_t now);

}  // namespace quelt::sqlite
