#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quelt {

// A label of entries (0 e-mail, 1 phone, 2 address), a tag (3), a unit (4) or payment terms (5).
struct attribute_record {
    std::string id;
    std::optional<std::string> workspace_id;  // none: built in, offered to every workspace
    std::string name;
    std::string description;
    int attribute_type = 0;
    int entry_type = 1;    // 0 default, 1 custom
    int entry_status = 0;  // 0 active, 1 inactive
    std::string created_by;
    int64_t created_at = 0;
};

struct attribute_page {
    std::vector<attribute_record> items;
    int64_t total = 0;
};

enum class attribute_error { none, not_found, built_in, in_use };

struct field_option {
    std::string label;
    std::string value;
    std::string color;
    bool is_active = true;
};

struct field_definition {
    std::string id;
    std::string workspace_id;
    std::string entity_type;  // "contact", "organization" or "ticket"
    std::string name;
    std::string label;
    std::string field_type;
    std::string placeholder;
    bool is_required = false;
    std::vector<field_option> options;
    int entry_status = 1;  // 1 active
    std::string default_value;
    std::string tooltip;
    int position = 0;
    int64_t created_at = 0;
};

enum class field_error { none, not_found, name_taken, in_use, record_not_found };

struct field_value {
    std::string field_definition_id;
    std::string value;
};

class field_store {
public:
    virtual ~field_store() = default;

    // Built-in and the workspace's own, of the types in the mask (bit n for type n), by type then name.
    virtual attribute_page list_attributes(const std::string& workspace_id, int64_t type_mask, int page,
                                           int limit) = 0;
    virtual std::vector<attribute_record> attributes_of_type(const std::string& workspace_id, int type) = 0;
    virtual std::optional<attribute_record> find_attribute(const std::string& workspace_id,
                                                           const std::string& id) = 0;
    virtual void create_attribute(const attribute_record& attribute, int64_t now) = 0;
    virtual attribute_error update_attribute(const attribute_record& attribute) = 0;
    virtual attribute_error delete_attribute(const std::string& workspace_id, const std::string& id) = 0;

    // In the order they were made (or placed), active only when asked.
    virtual std::vector<field_definition> definitions(const std::string& workspace_id,
                                                      const std::string& entity, bool active_only) = 0;
    virtual std::optional<field_definition> find_definition(const std::string& workspace_id,
                                                            const std::string& id) = 0;
    virtual field_error create_definition(const field_definition& definition, int64_t now) = 0;
    virtual field_error update_definition(const field_definition& definition) = 0;
    // Refused while any record holds a value for it: deactivate it instead.
    virtual field_error delete_definition(const std::string& workspace_id, const std::string& id) = 0;
    virtual field_error toggle_definition(const std::string& workspace_id, const std::string& id) = 0;

    // The record must be the workspace's ticket, contact (types 0, 2) or organization (type 1).
    virtual std::optional<std::vector<field_value>> values(const std::string& workspace_id,
                                                           const std::string& entity,
                                                           const std::string& record_id) = 0;
    // Sets the given values; an empty value removes that field's value. Others stay.
    virtual field_error write_values(const std::string& workspace_id, const std::string& entity,
                                     const std::string& record_id,
                                     const std::vector<field_value>& values) = 0;
};

}  // namespace quelt
