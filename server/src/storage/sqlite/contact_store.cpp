/*
 * Runs each contact operation as one read or write unit on the database, so the row, its entries,
 * its search text, its code and the type counts are committed together. Expected refusals come
 * back as contact_error values, and they are decided before the unit's first write, because a unit
 * that returns normally is committed. Undoing work already done takes an exception, which is how
 * the import abandons a batch. New contacts that need a code or reference checks pass through
 * insert_new.
 */
#include "auth/crypto.h"
#include "storage/sqlite/contact_sql.h"
#include "storage/sqlite/stores.h"

namespace quelt::sqlite {

namespace sql = contact_sql;

namespace {

// A refusal carries no record, only the error and a message for it.
contact_write refused(contact_error error, std::string detail = {}) {
    return {std::nullopt, error, std::move(detail)};
}

// The numbered placeholders let both subqueries share two bindings. A ticket naming the contact in
// both columns counts twice, which does no harm while delete_contact only asks whether the sum is
// above zero.
int64_t tickets_of(connection& c, const std::string& workspace_id, const std::string& id) {
    auto s = c.prepare(
        "SELECT (SELECT COUNT(*) FROM tickets WHERE workspace_id = ?1 AND contact_id = ?2) + "
        "(SELECT COUNT(*) FROM tickets WHERE workspace_id = ?1 AND customer_id = ?2)");
    s.bind(1, workspace_id).bind(2, id);
    return s.step() ? s.integer(0) : 0;
}

// Inside a write: the record with its code settled, stored with its entries.
contact_write insert_new(connection& c, contact_record r, int64_t now) {
    std::string detail;
    // Comes before the code is settled, since taking one moves the counter; a refused record then
    // writes nothing.
    if (auto e = sql::check_references(c, r, detail); e != contact_error::none) return refused(e, detail);
    // A code in the counter's form is not kept as given. If two users were both shown CONT-00012
    // by next_code, the first to save gets it and the second gets CONT-00013 instead of a refusal.
    if (r.code.empty() || sql::is_counter_code(r.type, r.code)) {
        r.code = sql::next_code(c, r.workspace_id, r.type, true);
    } else if (sql::code_in_use(c, r.workspace_id, r.code, "")) {
        return refused(contact_error::code_taken, "code " + r.code + " is already in use");
    }
    r.created_at = r.updated_at = now;
    sql::insert_row(c, r, now);
    sql::write_entries(c, r);
    // Reads the contact back, so the caller sees what was stored, such as email and phone columns
    // filled from the primary entries.
    return {sql::load(c, r.workspace_id, r.id), contact_error::none, {}};
}

}  // namespace

// Stores the record as given: unlike add_contact it checks no references and assigns no code.
void sqlite_contact_store::create_contact(const contact_record& r, int64_t now) {
    m_db.write([&](connection& c) {
        sql::insert_row(c, r, now);
        // write_entries indexes the search text itself, so the other branch is needed only for a
        // contact without entries.
        if (!r.emails.empty() || !r.phones.empty() || !r.addresses.empty()) {
            sql::write_entries(c, r);
        } else {
            sql::index_search(c, r);
        }
    });
}

contact_write sqlite_contact_store::add_contact(contact_record r, int64_t now) {
    return m_db.write([&](connection& c) { return insert_new(c, std::move(r), now); });
}

contact_write sqlite_contact_store::update_contact(const contact_record& given, int64_t now) {
    return m_db.write([&](connection& c) -> contact_write {
        auto before = sql::load(c, given.workspace_id, given.id);
        if (!before) return refused(contact_error::not_found);
        auto r = given;
        // An empty code means the caller is not changing it.
        if (r.code.empty()) r.code = before->code;
        // A code that did not change needs no lookup. One that did is kept as typed even in the
        // counter's form, unlike on insert, provided no other contact holds it.
        if (r.code != before->code && sql::code_in_use(c, r.workspace_id, r.code, r.id)) {
            return refused(contact_error::code_taken, "code " + r.code + " is already in use");
        }
        std::string detail;
        if (auto e = sql::check_references(c, r, detail); e != contact_error::none) return refused(e, detail);
        sql::update_row(c, r, now);
        sql::write_entries(c, r);
        // Reloading fills in the fields update_row leaves alone, such as the logo and the creator,
        // from the database and not from given.
        return {sql::load(c, r.workspace_id, r.id), contact_error::none, {}};
    });
}

contact_error sqlite_contact_store::delete_contact(const std::string& workspace_id, const std::string& id) {
    return m_db.write([&](connection& c) {
        auto row = c.prepare("SELECT rowid, type FROM contacts WHERE id = ? AND workspace_id = ?");
        row.bind(1, id).bind(2, workspace_id);
        if (!row.step()) return contact_error::not_found;
        auto rowid = row.integer(0);
        int type = static_cast<int>(row.integer(1));
        // Finishes the read before rows are deleted from the same table; rowid and type are
        // already copied out.
        row.run();
        // Counted in the same unit as the delete, so both act on the same state of the tickets.
        if (tickets_of(c, workspace_id, id) > 0) return contact_error::has_tickets;
        // The search row can be reached only by this rowid, which is why it was read before the
        // contacts row goes.
        c.prepare("DELETE FROM contact_search WHERE rowid = ?").bind(1, rowid).run();
        c.prepare("DELETE FROM contacts WHERE id = ?").bind(1, id).run();
        sql::count_contacts(c, workspace_id, type, -1);
        return contact_error::none;
    });
}

std::optional<contact_record> sqlite_contact_store::find_contact(const std::string& workspace_id,
                                                                 const std::string& id) {
    return m_db.read([&](connection& c) { return sql::load(c, workspace_id, id); });
}

// A preview for display: it reserves nothing, and two callers can be shown the same code.
std::string sqlite_contact_store::next_code(const std::string& workspace_id, int type) {
    return m_db.read([&](connection& c) { return sql::next_code(c, workspace_id, type, false); });
}

// Matches on digits alone, so "+1 555-0100" and "15550100" reach the same contact, and considers
// only contacts of type 0. The flag in the result is true when the contact was created by this
// call.
found_contact sqlite_contact_store::find_or_create_by_mobile(const std::string& workspace_id,
                                                             const std::string& number,
                                                             const std::string& name, int64_t now) {
    auto digits = sql::digits_of(number);
    return m_db.write([&](connection& c) -> found_contact {
        // The oldest owner of the number wins, so the answer is the same on every delivery.
        auto s = c.prepare(
            "SELECT c.id FROM contact_phones p JOIN contacts c ON c.id = p.contact_id "
            "WHERE p.workspace_id = ? AND p.digits = ? AND c.type = 0 ORDER BY c.created_at, c.id LIMIT 1");
        s.bind(1, workspace_id).bind(2, digits);
        if (s.step()) {
            auto id = s.text(0);
            return {*sql::load(c, workspace_id, id), false};
        }
        contact_record r;
        r.id = new_uuid();
        r.workspace_id = workspace_id;
        // Without a name the number stands in, so the contact still has something to show.
        r.name = r.display_name = r.first_name = name.empty() ? number : name;
        r.created_by = "WhatsApp";
        // insert_new looks this id up as a label of kind 1, so the attributes table must hold it.
        r.phones.push_back(
            {"d019d7f3-c5ae-4d85-8ed1-223a6087ffea", std::nullopt, std::nullopt, number, true});
        // r.code is empty, so a number is taken from the type's counter. insert_new works on its
        // own copy, which leaves r.id usable below.
        auto made = insert_new(c, r, now);
        // mobile_key is not among the columns insert_row writes, so it is set separately within
        // the same unit.
        c.prepare("UPDATE contacts SET mobile_key = ? WHERE id = ?").bind(1, digits).bind(2, r.id).run();
        return {*made.record, true};
    });
}

// A record is recognised by workspace, source and external id, so importing the same batch twice
// updates its contacts and does not duplicate them. The whole batch is one transaction.
import_figures sqlite_contact_store::import_contacts(const std::string& workspace_id,
                                                     const std::string& source,
                                                     const std::vector<contact_record>& records,
                                                     int64_t now) {
    return m_db.write([&](connection& c) {
        // Lives inside the unit, so if the backend runs the unit again the figures start from
        // zero.
        import_figures figures;
        // Works on a copy, as the workspace, source, id and code are changed along the way.
        for (auto r : records) {
            r.workspace_id = workspace_id;
            r.external_source = source;
            auto find = c.prepare(
                "SELECT id, code FROM contacts WHERE workspace_id = ? AND external_source = ? AND "
                "external_id = ?");
            find.bind(1, workspace_id).bind(2, source).bind(3, r.external_id);
            if (find.step()) {
                r.id = find.text(0);
                auto current = find.text(1);
                // For a known contact, a code that is missing or held by another contact gives way
                // to its current one.
                if (r.code.empty() || sql::code_in_use(c, workspace_id, r.code, r.id)) r.code = current;
                sql::update_row(c, r, now);
                sql::write_entries(c, r);
                ++figures.updated;
                continue;
            }
            r.id = new_uuid();
            // Clearing a code that is taken makes insert_new hand out the next number, where it
            // would otherwise refuse the record.
            if (!r.code.empty() && sql::code_in_use(c, workspace_id, r.code, "")) r.code.clear();
            auto made = insert_new(c, r, now);
            // Returning here would commit the records already handled; throwing rolls all of them
            // back.
            if (made.error != contact_error::none) throw storage_error("import refused: " + made.detail);
            ++figures.created;
        }
        return figures;
    });
}

// The way to change a logo on an existing contact, as update_row does not touch it. No key stores
// NULL and so removes the logo; an unknown id changes nothing and raises no error.
void sqlite_contact_store::set_logo(const std::string& workspace_id, const std::string& id,
                                    const std::optional<std::string>& logo_key, int64_t now) {
    m_db.write([&](connection& c) {
        auto s =
            c.prepare("UPDATE contacts SET logo_key = ?, updated_at = ? WHERE id = ? AND workspace_id = ?");
        s.bind(1, logo_key).bind(2, now).bind(3, id).bind(4, workspace_id).run();
    });
}

}  // namespace quelt::sqlite
