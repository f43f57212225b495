#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/paging.h"
#include "http/message.h"
#include "storage/contact_store.h"

namespace quelt::directory {

// The address a client fetches a stored logo from.
using logo_addresser = std::function<std::string(std::string_view logo_key)>;

// The contacts list answer, written straight from the stored rows.
http::response contact_list_response(contact_store& store, const std::string& workspace_id,
                                     const std::vector<int>& types, const paging& p,
                                     std::string_view search = {}, const logo_addresser& logo = {});

}  // namespace quelt::directory
