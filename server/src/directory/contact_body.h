#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "http/message.h"
#include "storage/contact_store.h"

namespace quelt::directory {

// Entries per list a record may carry; more is refused, not cut.
constexpr size_t max_entries = 50;

// The default label of each entry kind, used when an entry names none.
extern const char* const default_email_label;
extern const char* const default_phone_label;
extern const char* const default_address_label;

// A record from a create or update body. `before` (on update) supplies what the body leaves out.
http::outcome<contact_record> read_contact(const nlohmann::json& body, const contact_record* before);
// Names shown for a record: `name` for lists, `display_name` for pages.
void settle_names(contact_record& r);

// Attribute names by id, for the labels answered beside entries.
using label_names = std::map<std::string, std::string>;
nlohmann::json contact_json(const contact_record& r, const label_names& labels,
                            const std::optional<std::string>& logo_url);

}  // namespace quelt::directory
