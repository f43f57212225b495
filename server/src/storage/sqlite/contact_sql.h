#pragma once

#include <optional>
#include <string>

#include "storage/contact_store.h"
#include "storage/sqlite/database.h"

// Statements shared by the contact store's writes and reads, all inside the caller's unit of work.
namespace quelt::sqlite::contact_sql {

std::optional<contact_record> load(connection& c, const std::string& workspace_id, const std::string& id);
// The labels, countries, currency and payment terms a record names must exist for its workspace.
contact_error check_references(connection& c, const contact_record& r, std::string& detail);
// The type's next free code; taken = true also advances the counter.
std::string next_code(connection& c, const std::string& workspace_id, int type, bool take);
// True when the code is of the form the type's counter hands out, e.g. "CONT-00012".
bool is_counter_code(int type, const std::string& code);
bool code_in_use(connection& c, const std::string& workspace_id, const std::string& code,
                 const std::string& except_id);
void insert_row(connection& c, const contact_record& r, int64_t now);
void update_row(connection& c, const contact_record& r, int64_t now);
// Replaces the record's entries and its search text.
void write_entries(connection& c, const contact_record& r);
void index_search(connection& c, const contact_record& r);
std::string digits_of(const std::string& number);

// The FROM ... WHERE of a list or search of the types in `mask` (bit 1 << type), ending with the
// workspace condition (?); `term`, when not empty, is bound first.
struct search_sql {
    std::string from;
    std::string term;
};
search_sql search_plan(sql_dialect dialect, const std::string& text, int64_t mask);
// Keeps the per-type counts a list's total is read from; every insert, delete and type change of a
// contact goes through here in its transaction.
void count_contacts(connection& c, const std::string& workspace_id, int type, int delta);
// The list's total without a search: from the counts, not by counting rows.
int64_t listed_total(connection& c, const std::string& workspace_id, int64_t mask);

}  // namespace quelt::sqlite::contact_sql
