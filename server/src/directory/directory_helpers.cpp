/*
 * Steps the contact handlers share: turning a path segment into a record, a record into its JSON
 * answer, and a failed write into an HTTP status.
 */
#include "directory/directory_helpers.h"

#include "directory/contact_body.h"
#include "tickets/wire_values.h"

namespace quelt::directory {

// The id's form is checked before the store is asked, so a malformed id gets 400 without a lookup.
http::outcome<contact_record> contact_param(context& ctx, const char* name) {
    const auto& id = ctx.param(name);
    if (!tickets::is_uuid(id)) return http::http_error{400, "Invalid contact id"};
    auto found = ctx.svc.store.contacts().find_contact(ctx.workspace->id, id);
    if (!found) return http::http_error{404, "Contact not found"};
    return *found;
}

nlohmann::json contact_answer(context& ctx, const contact_record& r) {
    label_names labels;
    auto page = ctx.svc.store.fields().list_attributes(ctx.workspace->id, 0x7, 1, 1000);
    for (const auto& a : page.items) labels[a.id] = a.name;
    std::optional<std::string> logo;
    if (r.logo_key) {
        // The addresser itself may be empty; the logo then stays unset even though the record has
        // a key.
        if (auto address = logo_addresser_for(ctx)) logo = address(*r.logo_key);
    }
    return contact_json(r, labels, logo);
}

http::response contact_failure(const contact_write& failed) {
    switch (failed.error) {
        case contact_error::not_found:
            return http::error_response(404, "Contact not found");
        case contact_error::code_taken:
            // The detail is the rest of this sentence, so the store has to word it to follow "The
            // ".
            return http::error_response(409, "The " + failed.detail);
        case contact_error::bad_label:
        case contact_error::bad_country:
        case contact_error::bad_currency:
        case contact_error::bad_payment_terms:
            return http::error_response(400, failed.detail);
        case contact_error::has_tickets:
            return http::error_response(
                409, "This record has tickets; it cannot be deleted while they refer to it");
        // Reached only if a caller passes a write that did not fail; it ends in the 500 below.
        case contact_error::none:
            break;
    }
    return http::error_response(500, "Unexpected contact failure");
}

}  // namespace quelt::directory
