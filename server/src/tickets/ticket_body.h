#pragma once

#include <nlohmann/json.hpp>

#include "http/message.h"
#include "storage/ticket_store.h"

namespace quelt::tickets {

// The creation body: title, description, priority, ticket_status_id, contact_id, customer_id.
http::outcome<new_ticket> read_new_ticket(const nlohmann::json& body);
// The update body; at least one known key must be present.
http::outcome<ticket_patch> read_ticket_patch(const nlohmann::json& body);

}  // namespace quelt::tickets
