/*
 * Stores two kinds of per-workspace configuration, attributes and custom field definitions, along
 * with the values that records hold for those fields. Attributes without a workspace are built in:
 * each workspace can read them, but updates and deletes refuse them. Changes run their checks and
 * their statements inside one write, so what a check found still holds when the change is made,
 * and refusals come back as error codes rather than exceptions. Values hang on a ticket or contact
 * record, whose workspace is checked before its values are touched.
 */
#include <nlohmann/json.hpp>

#include "storage/sqlite/stores.h"

namespace quelt::sqlite {
namespace {

// The order is a contract: attribute_of() reads these columns by position and create_attribute()
// binds its values in the same order. A new column has to be added in all three places.
const char* const attribute_columns =
    "id, workspace_id, name, description, attribute_type, entry_type, entry_status, created_by, created_at";

attribute_record attribute_of(statement& s) {
    return {s.text(0),
            s.optional_text(1),
            s.text(2),
            s.text(3),
            static_cast<int>(s.integer(4)),
            static_cast<int>(s.integer(5)),
            static_cast<int>(s.integer(6)),
            s.text(7),
            s.integer(8)};
}

// Shared in the same way by definition_of(), which reads positions 0 to 13, and
// create_definition(), which binds 1 to 14.
const char* const definition_columns =
    "id, workspace_id, entity_type, name, label, field_type, placeholder, is_required, options, "
    "entry_status, "
    "default_value, tooltip, position, created_at";

std::string options_text(const std::vector<field_option>& options) {
    auto list = nlohmann::json::array();
    for (const auto& o : options) {
        // nlohmann turns a list of pairs that each begin with a string into an object, so every
        // option becomes one object in the array. An empty option list is stored as [].
        list.push_back(
            {{"label", o.label}, {"value", o.value}, {"color", o.color}, {"is_active", o.is_active}});
    }
    return list.dump();
}

std::vector<field_option> options_of(const std::string& text) {
    std::vector<field_option> out;
    // With exceptions switched off, unparsable text gives a discarded value, which is not an
    // array, so bad or empty text reads as no options. Inside the array, a missing key takes its
    // default and a missing is_active counts as true; an element that is not an object makes
    // value() throw.
    auto list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array()) return out;
    for (const auto& o : list) {
        out.push_back(
            {o.value("label", ""), o.value("value", ""), o.value("color", ""), o.value("is_active", true)});
    }
    return out;
}

field_definition definition_of(statement& s) {
    field_definition d;
    d.id = s.text(0);
    d.workspace_id = s.text(1);
    d.entity_type = s.text(2);
    d.name = s.text(3);
    d.label = s.text(4);
    d.field_type = s.text(5);
    d.placeholder = s.text(6);
    d.is_required = s.integer(7) != 0;
    d.options = options_of(s.text(8));
    d.entry_status = static_cast<int>(s.integer(9));
    d.default_value = s.text(10);
    d.tooltip = s.text(11);
    d.position = static_cast<int>(s.integer(12));
    d.created_at = s.integer(13);
    return d;
}

// Returns true for built-in attributes as well as the workspace's own, and built_in tells them
// apart. It is set only when the result is true. Another workspace's attribute looks the same as
// one that does not exist.
bool own_attribute(connection& c, const std::string& workspace_id, const std::string& id, bool& built_in) {
    auto s = c.prepare(
        "SELECT workspace_id FROM attributes WHERE id = ? AND (workspace_id IS NULL OR workspace_id = ?)");
    s.bind(1, id).bind(2, workspace_id);
    if (!s.step()) return false;
    built_in = s.is_null(0);
    return true;
}

// Names are unique per workspace and entity type, and inactive definitions still hold theirs.
// Leaving out the definition's own id lets an update keep its name.
bool name_taken(connection& c, const field_definition& d) {
    auto s = c.prepare(
        "SELECT 1 FROM custom_field_definitions WHERE workspace_id = ? AND entity_type = ? AND name = ? AND "
        "id != ?");
    s.bind(1, d.workspace_id).bind(2, d.entity_type).bind(3, d.name).bind(4, d.id);
    return s.step();
}

// Where an entity's values live and how its records are told apart.
struct value_table {
    // Table and key are pasted into SQL text, because a bound parameter cannot stand for a table
    // or column name. They have to stay fixed literals and never come from a request.
    const char* table;
    const char* key;
    // Takes the record id as its first parameter and the workspace as its second; record_exists()
    // binds them in that order.
    const char* record_check;
};

// Contacts and organizations share one table and differ only in the type test, so an
// organization's id asked for as "contact" is not found. An unknown entity name gives no table.
std::optional<value_table> table_of(const std::string& entity) {
    if (entity == "ticket") {
        return value_table{"ticket_field_values", "ticket_id",
                           "SELECT 1 FROM tickets WHERE id = ? AND workspace_id = ?"};
    }
    if (entity == "contact") {
        return value_table{"contact_field_values", "contact_id",
                           "SELECT 1 FROM contacts WHERE id = ? AND workspace_id = ? AND type != 1"};
    }
    if (entity == "organization") {
        return value_table{"contact_field_values", "contact_id",
                           "SELECT 1 FROM contacts WHERE id = ? AND workspace_id = ? AND type = 1"};
    }
    return std::nullopt;
}

// This is where the workspace is enforced for values: the statements on the value tables filter by
// record id alone, so this has to come first.
bool record_exists(connection& c, const value_table& t, const std::string& workspace_id,
                   const std::string& id) {
    auto s = c.prepare(t.record_check);
    s.bind(1, id).bind(2, workspace_id);
    return s.step();
}

}  // namespace

attribute_page sqlite_field_store::list_attributes(const std::string& workspace_id, int64_t type_mask,
                                                   int page, int limit) {
    return m_db.read([&](connection& c) {
        attribute_page out;
        // Count and page share this condition, so the total matches what paging walks through. The
        // mask has one bit per attribute_type: 10 is binary 1010 and selects types 1 and 3.
        const char* where =
            " FROM attributes WHERE (workspace_id IS NULL OR workspace_id = ?) AND ((1 << attribute_type) & "
            "?) != 0";
        auto n = c.prepare(std::string("SELECT COUNT(*)") + where);
        n.bind(1, workspace_id).bind(2, type_mask);
        if (n.step()) out.total = n.integer(0);
        auto s = c.prepare(std::string("SELECT ") + attribute_columns + where +
                           " ORDER BY attribute_type, name, id LIMIT ? OFFSET ?");
        // Pages count from 1: page 3 with limit 20 skips 40 rows. The cast makes the product
        // 64-bit, so a high page number does not overflow int.
        s.bind(1, workspace_id)
            .bind(2, type_mask)
            .bind(3, limit)
            .bind(4, static_cast<int64_t>(page - 1) * limit);
        while (s.step()) out.items.push_back(attribute_of(s));
        return out;
    });
}

std::vector<attribute_record> sqlite_field_store::attributes_of_type(const std::string& workspace_id,
                                                                     int type) {
    return m_db.read([&](connection& c) {
        std::vector<attribute_record> out;
        // Built-in labels first, so a form's first choice is the usual one.
        auto s = c.prepare(
            std::string("SELECT ") + attribute_columns +
            " FROM attributes WHERE (workspace_id IS NULL OR workspace_id = ?) AND attribute_type = ? "
            "AND entry_status = 0 ORDER BY workspace_id IS NOT NULL, created_at, rowid");
        s.bind(1, workspace_id).bind(2, type);
        while (s.step()) out.push_back(attribute_of(s));
        return out;
    });
}

std::optional<attribute_record> sqlite_field_store::find_attribute(const std::string& workspace_id,
                                                                   const std::string& id) {
    return m_db.read([&](connection& c) -> std::optional<attribute_record> {
        auto s = c.prepare(std::string("SELECT ") + attribute_columns +
                           " FROM attributes WHERE id = ? AND (workspace_id IS NULL OR workspace_id = ?)");
        s.bind(1, id).bind(2, workspace_id);
        if (!s.step()) return std::nullopt;
        return attribute_of(s);
    });
}

// The creation time comes from now, and a.created_at is ignored. The workspace is stored as given,
// and a row without one is a built-in attribute to the rest of this store.
void sqlite_field_store::create_attribute(const attribute_record& a, int64_t now) {
    m_db.write([&](connection& c) {
        auto s = c.prepare(std::string("INSERT INTO attributes (") + attribute_columns +
                           ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, a.id)
            .bind(2, a.workspace_id)
            .bind(3, a.name)
            .bind(4, a.description)
            .bind(5, a.attribute_type);
        s.bind(6, a.entry_type).bind(7, a.entry_status).bind(8, a.created_by).bind(9, now).run();
    });
}

attribute_error sqlite_field_store::update_attribute(const attribute_record& a) {
    return m_db.write([&](connection& c) {
        bool built_in = false;
        // The record must carry a workspace_id, since it is dereferenced without a test. Asking
        // first, rather than counting updated rows, lets the caller tell a built-in attribute from
        // a missing one.
        if (!own_attribute(c, *a.workspace_id, a.id, built_in)) return attribute_error::not_found;
        if (built_in) return attribute_error::built_in;
        auto s = c.prepare(
            "UPDATE attributes SET name = ?, description = ?, attribute_type = ?, entry_type = ?, "
            "entry_status = ? "
            "WHERE id = ? AND workspace_id = ?");
        s.bind(1, a.name).bind(2, a.description).bind(3, a.attribute_type).bind(4, a.entry_type);
        s.bind(5, a.entry_status).bind(6, a.id).bind(7, *a.workspace_id).run();
        return attribute_error::none;
    });
}

attribute_error sqlite_field_store::delete_attribute(const std::string& workspace_id, const std::string& id) {
    return m_db.write([&](connection& c) {
        bool built_in = false;
        if (!own_attribute(c, workspace_id, id, built_in)) return attribute_error::not_found;
        if (built_in) return attribute_error::built_in;
        // Any contact email, phone, address or payment term that refers to the attribute blocks
        // the delete. ?1 is bound once and used in all four lookups.
        auto used = c.prepare(
            "SELECT EXISTS (SELECT 1 FROM contact_emails WHERE attribute_id = ?1) OR "
            "EXISTS (SELECT 1 FROM contact_phones WHERE attribute_id = ?1) OR "
            "EXISTS (SELECT 1 FROM contact_addresses WHERE attribute_id = ?1) OR "
            "EXISTS (SELECT 1 FROM contacts WHERE payment_terms_id = ?1)");
        used.bind(1, id);
        if (used.step() && used.integer(0) != 0) return attribute_error::in_use;
        c.prepare("DELETE FROM attributes WHERE id = ? AND workspace_id = ?")
            .bind(1, id)
            .bind(2, workspace_id)
            .run();
        return attribute_error::none;
    });
}

std::vector<field_definition> sqlite_field_store::definitions(const std::string& workspace_id,
                                                              const std::string& entity, bool active_only) {
    return m_db.read([&](connection& c) {
        std::vector<field_definition> out;
        // Binding 0 makes the first half of the OR true for each row, so inactive definitions are
        // listed too; binding 1 leaves the entry_status test to decide.
        auto s = c.prepare(std::string("SELECT ") + definition_columns +
                           " FROM custom_field_definitions WHERE workspace_id = ? AND entity_type = ? AND "
                           "(? = 0 OR entry_status = 1) ORDER BY position, created_at, id");
        s.bind(1, workspace_id).bind(2, entity).bind(3, active_only ? 1 : 0);
        while (s.step()) out.push_back(definition_of(s));
        return out;
    });
}

std::optional<field_definition> sqlite_field_store::find_definition(const std::string& workspace_id,
                                                                    const std::string& id) {
    return m_db.read([&](connection& c) -> std::optional<field_definition> {
        auto s = c.prepare(std::string("SELECT ") + definition_columns +
                           " FROM custom_field_definitions WHERE id = ? AND workspace_id = ?");
        s.bind(1, id).bind(2, workspace_id);
        if (!s.step()) return std::nullopt;
        return definition_of(s);
    });
}

field_error sqlite_field_store::create_definition(const field_definition& d, int64_t now) {
    return m_db.write([&](connection& c) {
        if (name_taken(c, d)) return field_error::name_taken;
        // New definitions go to the end: with positions 1, 2 and 5 the next is 6, and the first of
        // its entity type gets 1. Gaps are not filled, and d.position is ignored.
        auto last = c.prepare(
            "SELECT COALESCE(MAX(position), 0) FROM custom_field_definitions WHERE workspace_id = ? AND "
            "entity_type = ?");
        last.bind(1, d.workspace_id).bind(2, d.entity_type);
        int64_t position = last.step() ? last.integer(0) + 1 : 1;
        auto s = c.prepare(std::string("INSERT INTO custom_field_definitions (") + definition_columns +
                           ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, d.id).bind(2, d.workspace_id).bind(3, d.entity_type).bind(4, d.name).bind(5, d.label);
        s.bind(6, d.field_type)
            .bind(7, d.placeholder)
            .bind(8, d.is_required ? 1 : 0)
            .bind(9, options_text(d.options));
        s.bind(10, d.entry_status)
            .bind(11, d.default_value)
            .bind(12, d.tooltip)
            .bind(13, position)
            .bind(14, now);
        s.run();
        return field_error::none;
    });
}

// The entity type is part of the match and cannot be changed here. Status and position are left as
// they are, whatever d holds; toggle_definition() changes the status. The name is tested first, so
// a missing id with a taken name reports name_taken.
field_error sqlite_field_store::update_definition(const field_definition& d) {
    return m_db.write([&](connection& c) {
        if (name_taken(c, d)) return field_error::name_taken;
        auto s = c.prepare(
            "UPDATE custom_field_definitions SET name = ?, label = ?, field_type = ?, placeholder = ?, "
            "is_required = ?, "
            "options = ?, default_value = ?, tooltip = ? WHERE id = ? AND workspace_id = ? AND entity_type = "
            "?");
        s.bind(1, d.name)
            .bind(2, d.label)
            .bind(3, d.field_type)
            .bind(4, d.placeholder)
            .bind(5, d.is_required ? 1 : 0);
        s.bind(6, options_text(d.options)).bind(7, d.default_value).bind(8, d.tooltip).bind(9, d.id);
        s.bind(10, d.workspace_id).bind(11, d.entity_type).run();
        return s.changes() > 0 ? field_error::none : field_error::not_found;
    });
}

field_error sqlite_field_store::delete_definition(const std::string& workspace_id, const std::string& id) {
    return m_db.write([&](connection& c) {
        auto found = c.prepare("SELECT 1 FROM custom_field_definitions WHERE id = ? AND workspace_id = ?");
        found.bind(1, id).bind(2, workspace_id);
        if (!found.step()) return field_error::not_found;
        // A stored value in either table blocks the delete, so values are not left without their
        // definition.
        auto used = c.prepare(
            "SELECT EXISTS (SELECT 1 FROM ticket_field_values WHERE field_definition_id = ?1) OR "
            "EXISTS (SELECT 1 FROM contact_field_values WHERE field_definition_id = ?1)");
        used.bind(1, id);
        if (used.step() && used.integer(0) != 0) return field_error::in_use;
        // The id alone is enough here, because the lookup above has already tied it to the
        // workspace.
        c.prepare("DELETE FROM custom_field_definitions WHERE id = ?").bind(1, id).run();
        return field_error::none;
    });
}

field_error sqlite_field_store::toggle_definition(const std::string& workspace_id, const std::string& id) {
    return m_db.write([&](connection& c) {
        // Flips in one statement, without reading first: 1 becomes 0, and anything else becomes 1.
        auto s = c.prepare(
            "UPDATE custom_field_definitions SET entry_status = CASE entry_status WHEN 1 THEN 0 ELSE 1 END "
            "WHERE id = ? AND workspace_id = ?");
        s.bind(1, id).bind(2, workspace_id).run();
        return s.changes() > 0 ? field_error::none : field_error::not_found;
    });
}

// No result means an unknown entity or a record not in this workspace; an empty list means the
// record exists but has no values.
std::optional<std::vector<field_value>> sqlite_field_store::values(const std::string& workspace_id,
                                                                   const std::string& entity,
                                                                   const std::string& record_id) {
    auto t = table_of(entity);
    if (!t) return std::nullopt;
    return m_db.read([&](connection& c) -> std::optional<std::vector<field_value>> {
        if (!record_exists(c, *t, workspace_id, record_id)) return std::nullopt;
        std::vector<field_value> out;
        // The join is there only for the display order. Being a LEFT JOIN, it also returns a value
        // whose definition cannot be found.
        auto s = c.prepare(std::string("SELECT v.field_definition_id, v.value FROM ") + t->table + " v " +
                           "LEFT JOIN custom_field_definitions d ON d.id = v.field_definition_id WHERE v." +
                           t->key + " = ? ORDER BY d.position, v.field_definition_id");
        s.bind(1, record_id);
        while (s.step()) out.push_back({s.text(0), s.text(1)});
        return out;
    });
}

// Merges into what is stored: fields not in the list keep their values, and an empty value removes
// the row. Entries are applied in order, so for a field listed twice the last one wins; "a"
// followed by an empty value leaves no row.
field_error sqlite_field_store::write_values(const std::string& workspace_id, const std::string& entity,
                                             const std::string& record_id,
                                             const std::vector<field_value>& values) {
    auto t = table_of(entity);
    if (!t) return field_error::record_not_found;
    return m_db.write([&](connection& c) {
        if (!record_exists(c, *t, workspace_id, record_id)) return field_error::record_not_found;
        for (const auto& v : values) {
            if (v.value.empty()) {
                auto s = c.prepare(std::string("DELETE FROM ") + t->table + " WHERE " + t->key +
                                   " = ? AND field_definition_id = ?");
                s.bind(1, record_id).bind(2, v.field_definition_id).run();
                continue;
            }
            // The upsert needs a unique constraint on exactly these two columns, the record key
            // and field_definition_id, in both value tables.
            auto s = c.prepare(std::string("INSERT INTO ") + t->table + " (" + t->key +
                               ", field_definition_id, value) VALUES (?, ?, ?) ON CONFLICT (" + t->key +
                               ", field_definition_id) DO UPDATE SET value = excluded.value");
            s.bind(1, record_id).bind(2, v.field_definition_id).bind(3, v.value).run();
        }
        return field_error::none;
    });
}

}  // namespace quelt::sqlite
