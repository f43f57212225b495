#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelt {

struct contact_email {
    std::string attribute_id;
    std::optional<std::string> attribute_label;  // a free label given beside the attribute
    std::string email;
    bool is_primary = false;
};

struct contact_phone {
    std::string attribute_id;
    std::optional<std::string> attribute_label;
    std::optional<std::string> country_id;
    std::string number;
    bool is_primary = false;
};

struct contact_address {
    std::string attribute_id;
    std::optional<std::string> attribute_label;
    std::string line1, line2, city, region, postal_code;
    std::optional<std::string> country_id;
    std::string latitude, longitude;
    bool is_primary = false;
};

struct contact_record {
    std::string id;
    std::string workspace_id;
    int type = 0;  // 0 individual, 1 customer organization, 2 supplier
    std::string code;
    std::string name;  // shown in lists
    std::string display_name;
    std::string email;  // the primary entries, kept on the record for lists
    std::string phone;
    std::optional<std::string> parent_id;
    std::string title;
    std::string first_name;
    std::string last_name;
    std::string company_name;
    int entry_status = 0;
    double credit_limit = 0;
    double default_discount_percentage = 0;
    std::string tax_number;
    std::string place_of_supply;
    std::optional<std::string> currency_id;
    std::optional<std::string> payment_terms_id;
    std::optional<std::string> logo_key;
    std::string created_by;
    int64_t created_at = 0;
    int64_t updated_at = 0;
    std::optional<std::string> external_source;
    std::optional<std::string> external_id;
    std::vector<contact_email> emails;
    std::vector<contact_phone> phones;
    std::vector<contact_address> addresses;
};

// A listed contact as storage holds it; the views are valid only during the visit.
struct contact_view {
    std::string_view id;
    int type = 0;
    std::string_view code;
    std::string_view name;
    std::string_view display_name;
    std::string_view email;
    std::string_view phone;
    std::optional<std::string_view> parent_id;
    std::string_view first_name;
    std::string_view last_name;
    std::string_view company_name;
    int entry_status = 0;
    std::string_view created_by;
    int64_t created_at = 0;
    std::optional<std::string_view> logo_key;
};

struct contact_page {
    std::vector<contact_record> items;
    int64_t total = 0;
};

enum class contact_error {
    none,
    not_found,
    code_taken,
    bad_label,    // an entry's attribute is not a label of its kind in this workspace
    bad_country,  // an entry's country is unknown
    bad_currency,
    bad_payment_terms,
    has_tickets,  // deleting would orphan its tickets
};

struct contact_write {
    std::optional<contact_record> record;
    contact_error error = contact_error::none;
    std::string detail;  // which entry or value was refused
};

struct found_contact {
    contact_record record;
    bool created = false;
};

struct import_figures {
    int64_t created = 0;
    int64_t updated = 0;
};

struct recent_ticket {
    std::string id;
    std::string ticket_number;
    std::string title;
    std::string description;
    std::string status;
    int priority = 0;
    int64_t created_at = 0;
};

struct contact_overview {
    int64_t total_tickets = 0;
    int64_t open_tickets = 0;
    int64_t bugs_raised = 0;  // urgent tickets
    std::optional<int64_t> last_activity;
    std::vector<recent_ticket> recent;
};

struct association_row {
    std::string id;
    std::string contact_id;
    std::string associated_id;
    std::string related_name;
    int64_t created_at = 0;
    contact_record other;  // the party that is not the record asked about
};

enum class association_error { none, not_found, unknown_contact, same_contact, exists };

struct association_write {
    std::optional<std::string> id;
    association_error error = association_error::none;
};

struct country_record {
    std::string id, name, phone_number_code;
    int phone_digit_count = 0;
    std::string region_label, postal_label;
};

struct currency_record {
    std::string id, name, symbol;
    int decimals = 2;
};

// Rules kept by every implementation: a record's search document (contact_search, keyed by the
// record's rowid) is rewritten in the transaction that writes the record and removed with it; it is
// matched case-insensitively by any substring of three or more characters.
class contact_store {
public:
    virtual ~contact_store() = default;
    // Stores a record as given (code included); for seeding and imports.
    virtual void create_contact(const contact_record& contact, int64_t now) = 0;
    // Creates a record; an empty code takes the type's next code in the same transaction.
    virtual contact_write add_contact(contact_record contact, int64_t now) = 0;
    // Replaces the record's fields and entries; id, workspace, created_* and logo stay.
    virtual contact_write update_contact(const contact_record& contact, int64_t now) = 0;
    virtual contact_error delete_contact(const std::string& workspace_id, const std::string& id) = 0;
    virtual std::optional<contact_record> find_contact(const std::string& workspace_id,
                                                       const std::string& id) = 0;
    // The code the next record of the type would take.
    virtual std::string next_code(const std::string& workspace_id, int type) = 0;
    // The contact owning the number (ignoring formatting), or a new one made for it. One number never
    // makes two contacts, however many deliveries race.
    virtual found_contact find_or_create_by_mobile(const std::string& workspace_id, const std::string& number,
                                                   const std::string& name, int64_t now) = 0;
    // Creates or updates records by (source, external id) in one transaction.
    virtual import_figures import_contacts(const std::string& workspace_id, const std::string& source,
                                           const std::vector<contact_record>& records, int64_t now) = 0;
    virtual void set_logo(const std::string& workspace_id, const std::string& id,
                          const std::optional<std::string>& logo_key, int64_t now) = 0;

    // Visits one page of contacts in list order (name, then id) without copying them, and returns
    // how many match in all. types empty: every type. search empty: no text filter. page is 1-based.
    virtual int64_t visit_contacts(const std::string& workspace_id, const std::vector<int>& types,
                                   std::string_view search, int page, int limit,
                                   const std::function<void(const contact_view&)>& visit) = 0;
    virtual contact_overview overview(const std::string& workspace_id, const contact_record& contact,
                                      int recent_limit) = 0;

    virtual std::vector<association_row> associations_of(const std::string& workspace_id,
                                                         const std::string& contact_id) = 0;
    virtual std::optional<association_row> find_association(const std::string& workspace_id,
                                                            const std::string& id) = 0;
    virtual association_write add_association(const std::string& workspace_id, const std::string& contact_id,
                                              const std::string& associated_id,
                                              const std::string& related_name, int64_t now) = 0;
    virtual association_error rename_association(const std::string& workspace_id, const std::string& id,
                                                 const std::string& related_name) = 0;
    virtual association_error delete_association(const std::string& workspace_id, const std::string& id) = 0;

    virtual std::vector<country_record> countries() = 0;
    virtual std::optional<country_record> find_country(const std::string& id) = 0;
    virtual std::vector<currency_record> currencies() = 0;

    contact_page list_contacts(const std::string& workspace_id, const std::vector<int>& types, int page,
                               int limit);
    int64_t visit_contacts(const std::string& workspace_id, const std::vector<int>& types, int page,
                           int limit, const std::function<void(const contact_view&)>& visit) {
        return visit_contacts(workspace_id, types, {}, page, limit, visit);
    }
};

inline contact_page contact_store::list_contacts(const std::string& workspace_id,
                                                 const std::vector<int>& types, int page, int limit) {
    contact_page out;
    auto owned = [](std::string_view text) { return std::string(text); };
    out.total = visit_contacts(workspace_id, types, page, limit, [&](const contact_view& c) {
        contact_record r;
        r.id = owned(c.id);
        r.workspace_id = workspace_id;
        r.type = c.type;
        r.code = owned(c.code);
        r.name = owned(c.name);
        r.display_name = owned(c.display_name);
        r.email = owned(c.email);
        r.phone = owned(c.phone);
        if (c.parent_id) r.parent_id = std::string(*c.parent_id);
        r.first_name = owned(c.first_name);
        r.last_name = owned(c.last_name);
        r.company_name = owned(c.company_name);
        r.entry_status = c.entry_status;
        r.created_by = owned(c.created_by);
        r.created_at = c.created_at;
        if (c.logo_key) r.logo_key = owned(*c.logo_key);
        out.items.push_back(std::move(r));
    });
    return out;
}

}  // namespace quelt
