#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "storage/sqlite/database.h"
#include "storage/ticket_store.h"

namespace quelt::sqlite {

// A WHERE clause assembled from fixed fragments, with every value bound, never spliced.
struct sql_filter {
    std::string where;
    std::vector<std::variant<std::string, int64_t>> args;
    bool needs_contacts = false;

    void add(const std::string& fragment) { where += " AND " + fragment; }
    template <class... V>
    void add(const std::string& fragment, V... values) {
        add(fragment);
        (args.emplace_back(std::move(values)), ...);
    }
    // Binds args starting at `first`; returns the next free index.
    int bind(statement& s, int first) const;
};

sql_filter ticket_where(const std::string& workspace_id, const std::string& viewer, const ticket_query& query,
                        int64_t now);
sql_filter kind_where(ticket_list_kind kind, const std::string& viewer, int64_t now);

// The columns read_ticket_row expects, from `tickets t` with the joins of ticket_joins.
extern const char* const ticket_columns;
extern const char* const ticket_joins;
// First bind index of ticket_joins is the viewer for the read counts.
ticket_row read_ticket_row(const statement& s);

std::optional<ticket_row> load_ticket(connection& c, const std::string& workspace_id, const std::string& ticket_id,
                                      const std::string& viewer);
// Appends a live event with the workspace's next sequence number.
void append_event(connection& c, const std::string& workspace_id, const pending_event& event, int64_t now);

std::string like_pattern(const std::string& text);

}  // namespace quelt::sqlite
