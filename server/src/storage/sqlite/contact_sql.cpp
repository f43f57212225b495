/*
 * Reads, checks, numbers and writes contacts on a connection the caller supplies. A contact is one
 * contacts row, entries in three tables ordered by position, and a contact_search row that shares
 * the contacts rowid. A new contact goes through its reference checks, then its code, then
 * insert_row, then write_entries, which ends in index_search. The row must come before the search
 * text, because index_search looks the rowid up in contacts. No transaction is opened here, so
 * these steps hold together only within the caller's unit.
 */
#include "storage/sqlite/contact_sql.h"

#include <cctype>
#include <cstdio>

namespace quelt::sqlite::contact_sql {
namespace {

// The order is a contract: read_row reads these 26 columns by position from 0 and insert_row binds
// them from 1, so code is column 3 when read and parameter 4 when inserted. A new column needs a
// change in both, plus another placeholder in the INSERT.
const char* const row_columns =
    "id, workspace_id, type, code, name, display_name, email, phone, parent_id, title, first_name, "
    "last_name, "
    "company_name, entry_status, credit_limit, default_discount_percentage, tax_number, place_of_supply, "
    "currency_id, payment_terms_id, logo_key, created_by, created_at, updated_at, external_source, "
    "external_id";

// Every type other than 1 and 2 shares the CONT prefix. Counters are still kept per type, so two
// such types can arrive at the same code; the code_in_use loop in next_code steps past it.
const char* prefix_of(int type) {
    switch (type) {
        case 1:
            return "CUS";
        case 2:
            return "SUP";
        default:
            return "CONT";
    }
}

// Pads to at least five digits and never cuts: type 1 with 42 gives CUS-00042, with 123456 it
// gives CUS-123456. The buffer has room for the longest prefix and any 64-bit number.
std::string format_code(int type, int64_t n) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s-%05lld", prefix_of(type), static_cast<long long>(n));
    return buf;
}

// Expects a statement standing on a row selected with row_columns. The entry lists stay empty
// until load_entries runs. Columns read with optional_text keep NULL apart from an empty string,
// while text turns a NULL from SQLite into an empty string.
contact_record read_row(statement& s) {
    contact_record r;
    r.id = s.text(0);
    r.workspace_id = s.text(1);
    r.type = static_cast<int>(s.integer(2));
    r.code = s.text(3);
    r.name = s.text(4);
    r.display_name = s.text(5);
    r.email = s.text(6);
    r.phone = s.text(7);
    r.parent_id = s.optional_text(8);
    r.title = s.text(9);
    r.first_name = s.text(10);
    r.last_name = s.text(11);
    r.company_name = s.text(12);
    r.entry_status = static_cast<int>(s.integer(13));
    r.credit_limit = s.real(14);
    r.default_discount_percentage = s.real(15);
    r.tax_number = s.text(16);
    r.place_of_supply = s.text(17);
    r.currency_id = s.optional_text(18);
    r.payment_terms_id = s.optional_text(19);
    r.logo_key = s.optional_text(20);
    r.created_by = s.text(21);
    r.created_at = s.integer(22);
    r.updated_at = s.integer(23);
    r.external_source = s.optional_text(24);
    r.external_id = s.optional_text(25);
    return r;
}

// Appends to the lists, so r must arrive with its id set and the lists empty. Sorting by position
// restores the order write_entries stored, which matters because primary_of falls back to the
// first entry.
void load_entries(connection& c, contact_record& r) {
    auto e = c.prepare(
        "SELECT attribute_id, attribute_label, email, is_primary FROM contact_emails WHERE contact_id = ? "
        "ORDER BY position");
    e.bind(1, r.id);
    while (e.step()) r.emails.push_back({e.text(0), e.optional_text(1), e.text(2), e.integer(3) != 0});
    auto p = c.prepare(
        "SELECT attribute_id, attribute_label, country_id, number, is_primary FROM contact_phones "
        "WHERE contact_id = ? ORDER BY position");
    p.bind(1, r.id);
    while (p.step()) {
        r.phones.push_back({p.text(0), p.optional_text(1), p.optional_text(2), p.text(3), p.integer(4) != 0});
    }
    auto a = c.prepare(
        "SELECT attribute_id, attribute_label, line1, line2, city, region, postal_code, country_id, "
        "latitude, "
        "longitude, is_primary FROM contact_addresses WHERE contact_id = ? ORDER BY position");
    a.bind(1, r.id);
    while (a.step()) {
        // The values are matched to the entry's fields by position, so the SELECT list and this
        // list must change together.
        r.addresses.push_back({a.text(0), a.optional_text(1), a.text(2), a.text(3), a.text(4), a.text(5),
                               a.text(6), a.optional_text(7), a.text(8), a.text(9), a.integer(10) != 0});
    }
}

// A label with no workspace is open to every workspace, any other only to its own. Matching the
// kind as well keeps, say, a phone label (1) from being accepted on an email (0).
bool label_of_kind(connection& c, const std::string& workspace_id, const std::string& id, int kind) {
    auto s = c.prepare(
        "SELECT 1 FROM attributes WHERE id = ? AND attribute_type = ? AND (workspace_id IS NULL OR "
        "workspace_id = ?)");
    s.bind(1, id).bind(2, kind).bind(3, workspace_id);
    return s.step();
}

// A country is optional, so an absent id passes; an id that is present must be in the table.
bool country_exists(connection& c, const std::optional<std::string>& id) {
    if (!id) return true;
    auto s = c.prepare("SELECT 1 FROM countries WHERE id = ?");
    s.bind(1, *id);
    return s.step();
}

// Stops at the first bad entry and names it by its zero-based place: an unknown country on the
// second phone gives "phone_numbers[1].country_id is not a known country". When all entries pass,
// detail is left as it was.
template <class Entry>
contact_error check_entries(connection& c, const std::string& ws, const std::vector<Entry>& entries, int kind,
                            const char* list, std::string& detail) {
    for (size_t i = 0; i < entries.size(); ++i) {
        auto where = std::string(list) + "[" + std::to_string(i) + "]";
        if (!label_of_kind(c, ws, entries[i].attribute_id, kind)) {
            detail = where + ".attribute_id is not a label for " + list;
            return contact_error::bad_label;
        }
        // Email entries are loaded without a country. With if constexpr this branch is not
        // instantiated for them, where a plain if would still have to compile.
        if constexpr (!std::is_same_v<Entry, contact_email>) {
            if (!country_exists(c, entries[i].country_id)) {
                detail = where + ".country_id is not a known country";
                return contact_error::bad_country;
            }
        }
    }
    return contact_error::none;
}

// The primary entry, else the first: what lists show.
template <class Entry, class Get>
std::string primary_of(const std::vector<Entry>& entries, Get get) {
    // Several entries may be marked primary; the first in list order wins.
    for (const auto& e : entries) {
        if (e.is_primary) return get(e);
    }
    // The emptiness test has to come first, since front() on an empty vector is undefined.
    return entries.empty() ? std::string() : get(entries.front());
}

}  // namespace

// An id that belongs to another workspace gives nullopt, the same as an id that does not exist.
std::optional<contact_record> load(connection& c, const std::string& workspace_id, const std::string& id) {
    auto s =
        c.prepare(std::string("SELECT ") + row_columns + " FROM contacts WHERE id = ? AND workspace_id = ?");
    s.bind(1, id).bind(2, workspace_id);
    if (!s.step()) return std::nullopt;
    auto r = read_row(s);
    load_entries(c, r);
    return r;
}

// Only reads, and reports the first problem in a fixed order: emails, phones, addresses, currency,
// payment terms. Callers run it before their first write, so a refusal leaves nothing to undo.
contact_error check_references(connection& c, const contact_record& r, std::string& detail) {
    const auto& ws = r.workspace_id;
    // The number is the attribute_type the labels must have, and the text is the list name that
    // appears in detail.
    if (auto e = check_entries(c, ws, r.emails, 0, "emails", detail); e != contact_error::none) return e;
    if (auto e = check_entries(c, ws, r.phones, 1, "phone_numbers", detail); e != contact_error::none)
        return e;
    if (auto e = check_entries(c, ws, r.addresses, 2, "addresses", detail); e != contact_error::none)
        return e;
    if (r.currency_id) {
        auto s = c.prepare("SELECT 1 FROM currencies WHERE id = ?");
        s.bind(1, *r.currency_id);
        if (!s.step()) {
            detail = "currency_id is not a known currency";
            return contact_error::bad_currency;
        }
    }
    // Payment terms live in the attributes table beside the entry labels, as kind 5, so the same
    // workspace rule applies to them.
    if (r.payment_terms_id && !label_of_kind(c, ws, *r.payment_terms_id, 5)) {
        detail = "payment_terms_id is not a payment terms label";
        return contact_error::bad_payment_terms;
    }
    return contact_error::none;
}

// The number may have any count of digits: for type 1, "CUS-7" and "CUS-00012" match, while
// "CUS-", "CUS-12A" and "SUP-00012" do not. insert_new replaces a matching code with a freshly
// taken one.
bool is_counter_code(int type, const std::string& code) {
    std::string prefix = std::string(prefix_of(type)) + "-";
    // Using <= turns away a bare prefix, which would otherwise pass because the digit loop would
    // have nothing to test.
    if (code.size() <= prefix.size() || code.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < code.size(); ++i) {
        // The cast matters: isdigit is undefined for negative values, which bytes of non-ASCII
        // text can be where char is signed.
        if (!std::isdigit(static_cast<unsigned char>(code[i]))) return false;
    }
    return true;
}

// The query does not look at type, so a supplier's code also blocks a customer's in the same
// workspace. Passing the contact's own id as except_id lets it be saved under the code it already
// has.
bool code_in_use(connection& c, const std::string& workspace_id, const std::string& code,
                 const std::string& except_id) {
    auto s = c.prepare("SELECT 1 FROM contacts WHERE workspace_id = ? AND code = ? AND id != ?");
    s.bind(1, workspace_id).bind(2, code).bind(3, except_id);
    return s.step();
}

// Starts one past the counter's last number and steps over codes already in use. If the counter
// stands at 11 and CONT-00012 was typed by hand, a type 0 contact gets CONT-00013. With take false
// nothing is locked or stored, so the result is a preview that another creator may take first.
std::string next_code(connection& c, const std::string& workspace_id, int type, bool take) {
    // A type without a counter row starts here, so its first number is 1.
    int64_t last = 0;
    {
        // Taking a code locks the counter row first, so concurrent creators on any instance queue
        // behind it instead of reading the same last number.
        auto s = c.prepare(
            take ? "INSERT INTO contact_code_counters (workspace_id, type, last_number) VALUES (?, ?, 0) "
                   "ON CONFLICT (workspace_id, type) DO UPDATE SET last_number = "
                   "contact_code_counters.last_number RETURNING last_number"
                 : "SELECT last_number FROM contact_code_counters WHERE workspace_id = ? AND type = ?");
        s.bind(1, workspace_id).bind(2, type);
        if (s.step()) last = s.integer(0);
        // Steps to the end so the upsert is finished, and the closing brace resets the statement,
        // before the counter row is written again below.
        while (s.step()) {
        }
    }
    // A code typed by hand may already hold the next number: skip it rather than collide.
    auto code = format_code(type, ++last);
    while (code_in_use(c, workspace_id, code, "")) code = format_code(type, ++last);
    // Stores the number actually handed out, skipped ones included, so the next caller does not
    // probe them again. In the example above the counter moves from 11 to 13. If the caller's
    // transaction rolls back, the counter goes back with it.
    if (take) {
        auto s = c.prepare(
            "INSERT INTO contact_code_counters (workspace_id, type, last_number) VALUES (?, ?, ?) "
            "ON CONFLICT (workspace_id, type) DO UPDATE SET last_number = excluded.last_number");
        s.bind(1, workspace_id).bind(2, type).bind(3, last).run();
    }
    return code;
}

// Both timestamps come from now, whatever r carries. The count for the type rises in the same
// unit, which keeps listed totals in step with the rows; entries and search text are left to the
// caller.
void insert_row(connection& c, const contact_record& r, int64_t now) {
    auto s =
        c.prepare(std::string("INSERT INTO contacts (") + row_columns +
                  ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // A record without entries keeps its own plain email or phone; otherwise the column is filled
    // from the primary entry, so it agrees with the list.
    auto email = r.emails.empty() ? r.email : primary_of(r.emails, [](const auto& e) { return e.email; });
    auto phone = r.phones.empty() ? r.phone : primary_of(r.phones, [](const auto& e) { return e.number; });
    s.bind(1, r.id).bind(2, r.workspace_id).bind(3, r.type).bind(4, r.code).bind(5, r.name);
    s.bind(6, r.display_name).bind(7, email).bind(8, phone).bind(9, r.parent_id).bind(10, r.title);
    s.bind(11, r.first_name).bind(12, r.last_name).bind(13, r.company_name).bind(14, r.entry_status);
    s.bind(15, r.credit_limit).bind(16, r.default_discount_percentage).bind(17, r.tax_number);
    s.bind(18, r.place_of_supply).bind(19, r.currency_id).bind(20, r.payment_terms_id).bind(21, r.logo_key);
    s.bind(22, r.created_by).bind(23, now).bind(24, now).bind(25, r.external_source).bind(26, r.external_id);
    s.run();
    count_contacts(c, r.workspace_id, r.type, 1);
}

// Leaves parent_id, logo_key, created_by, created_at and the external ids as stored, whatever r
// says. The old type is read first because the UPDATE overwrites it: going from type 0 to 1 takes
// one from the count of 0 and adds one to the count of 1.
void update_row(connection& c, const contact_record& r, int64_t now) {
    auto was = c.prepare("SELECT type FROM contacts WHERE id = ? AND workspace_id = ?");
    was.bind(1, r.id).bind(2, r.workspace_id);
    std::optional<int> before =
        was.step() ? std::optional<int>(static_cast<int>(was.integer(0))) : std::nullopt;
    // Runs the read to its end. The statement stays in scope until the function returns, and would
    // otherwise still be open on contacts during the UPDATE.
    was.run();
    // If no row matched, the counts are left alone and the UPDATE below changes nothing, without
    // an error.
    if (before && *before != r.type) {
        count_contacts(c, r.workspace_id, *before, -1);
        count_contacts(c, r.workspace_id, r.type, 1);
    }
    auto s = c.prepare(
        "UPDATE contacts SET type = ?, code = ?, name = ?, display_name = ?, email = ?, phone = ?, title = "
        "?, "
        "first_name = ?, last_name = ?, company_name = ?, entry_status = ?, credit_limit = ?, "
        "default_discount_percentage = ?, tax_number = ?, place_of_supply = ?, currency_id = ?, "
        "payment_terms_id = ?, updated_at = ? WHERE id = ? AND workspace_id = ?");
    // Unlike insert_row, an empty list here empties the column.
    auto email = primary_of(r.emails, [](const auto& e) { return e.email; });
    auto phone = primary_of(r.phones, [](const auto& e) { return e.number; });
    s.bind(1, r.type).bind(2, r.code).bind(3, r.name).bind(4, r.display_name).bind(5, email).bind(6, phone);
    s.bind(7, r.title).bind(8, r.first_name).bind(9, r.last_name).bind(10, r.company_name);
    s.bind(11, r.entry_status).bind(12, r.credit_limit).bind(13, r.default_discount_percentage);
    s.bind(14, r.tax_number).bind(15, r.place_of_supply).bind(16, r.currency_id).bind(17, r.payment_terms_id);
    s.bind(18, now).bind(19, r.id).bind(20, r.workspace_id).run();
}

// Gives the form phone numbers are compared in: "+1 555-0100" becomes "15550100". Only punctuation
// and other non-digits go; no country code is added or removed, so a number written with and
// without one stays two different values.
std::string digits_of(const std::string& number) {
    std::string out;
    for (unsigned char ch : number) {
        if (std::isdigit(ch)) out.push_back(static_cast<char>(ch));
    }
    return out;
}

// r must carry its complete lists, as any stored entry it leaves out is deleted.
void write_entries(connection& c, const contact_record& r) {
    // A table name cannot be a bound parameter, so it is joined into the SQL from these fixed
    // literals.
    for (const char* table : {"contact_emails", "contact_phones", "contact_addresses"}) {
        c.prepare(std::string("DELETE FROM ") + table + " WHERE contact_id = ?").bind(1, r.id).run();
    }
    // Counts from 0 afresh for each table; load_entries sorts by it.
    int position = 0;
    for (const auto& e : r.emails) {
        // Preparing inside the loop is cheap on SQLite, which finds the statement in the
        // connection's cache. Leaving the loop body resets it before the next entry binds.
        auto s = c.prepare(
            "INSERT INTO contact_emails (contact_id, position, attribute_id, attribute_label, email, "
            "is_primary) "
            "VALUES (?, ?, ?, ?, ?, ?)");
        s.bind(1, r.id)
            .bind(2, position++)
            .bind(3, e.attribute_id)
            .bind(4, e.attribute_label)
            .bind(5, e.email);
        s.bind(6, e.is_primary ? 1 : 0).run();
    }
    position = 0;
    for (const auto& p : r.phones) {
        // The workspace and the digits are stored with each phone so that find_or_create_by_mobile
        // can match on them directly.
        auto s = c.prepare(
            "INSERT INTO contact_phones (contact_id, position, workspace_id, attribute_id, attribute_label, "
            "country_id, number, digits, is_primary) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, r.id).bind(2, position++).bind(3, r.workspace_id).bind(4, p.attribute_id);
        s.bind(5, p.attribute_label).bind(6, p.country_id).bind(7, p.number).bind(8, digits_of(p.number));
        s.bind(9, p.is_primary ? 1 : 0).run();
    }
    position = 0;
    for (const auto& a : r.addresses) {
        auto s = c.prepare(
            "INSERT INTO contact_addresses (contact_id, position, attribute_id, attribute_label, line1, "
            "line2, "
            "city, region, postal_code, country_id, latitude, longitude, is_primary) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, r.id)
            .bind(2, position++)
            .bind(3, a.attribute_id)
            .bind(4, a.attribute_label)
            .bind(5, a.line1);
        s.bind(6, a.line2).bind(7, a.city).bind(8, a.region).bind(9, a.postal_code).bind(10, a.country_id);
        s.bind(11, a.latitude).bind(12, a.longitude).bind(13, a.is_primary ? 1 : 0).run();
    }
    index_search(c, r);
}

// Builds the text from r and not from the tables, so r needs its names, code and entry lists
// filled in. Without a contacts row it returns and indexes nothing.
void index_search(connection& c, const contact_record& r) {
    std::string text = r.name + " " + r.display_name + " " + r.company_name + " " + r.code + " " + r.email +
                       " " + r.phone + " " + r.first_name + " " + r.last_name;
    for (const auto& e : r.emails) text += " " + e.email;
    // Both forms are indexed, the number as typed and its digits alone, so the text holds "+1
    // 555-0100" as well as "15550100".
    for (const auto& p : r.phones) text += " " + p.number + " " + digits_of(p.number);
    auto id = c.prepare("SELECT rowid FROM contacts WHERE id = ?");
    id.bind(1, r.id);
    if (!id.step()) return;
    auto rowid = id.integer(0);
    // Deleting first makes this work for new and existing contacts alike; for a new one it removes
    // nothing. delete_contact relies on the shared rowid to find this row.
    c.prepare("DELETE FROM contact_search WHERE rowid = ?").bind(1, rowid).run();
    c.prepare("INSERT INTO contact_search (rowid, text) VALUES (?, ?)").bind(1, rowid).bind(2, text).run();
}

}  // namespace quelt::sqlite::contact_sql
