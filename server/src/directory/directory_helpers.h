#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/context.h"
#include "directory/contact_list.h"
#include "storage/contact_store.h"

namespace quelt::directory {

// The {name} path segment as a record of the workspace: 400 when not an id, 404 when not there.
http::outcome<contact_record> contact_param(context& ctx, const char* name);
// The record as answered, with its labels' names and its logo's address.
nlohmann::json contact_answer(context& ctx, const contact_record& r);
http::response contact_failure(const contact_write& failed);
logo_addresser logo_addresser_for(context& ctx);
// Drops a stored logo that no record names any more.
void forget_logo(context& ctx, const std::optional<std::string>& logo_key);

}  // namespace quelt::directory
