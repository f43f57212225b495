#pragma once

#include <string>
#include <vector>

#include "app/paging.h"
#include "http/message.h"
#include "storage/contact_store.h"

namespace quelt::directory {

// The contacts list answer, written straight from the stored rows.
http::response contact_list_response(contact_store& store, const std::string& workspace_id,
                                     const std::vector<int>& types, const paging& p);

}  // namespace quelt::directory
