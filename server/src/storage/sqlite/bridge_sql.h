#pragma once

#include <cstdint>
#include <string>

#include "storage/sqlite/database.h"
#include "storage/ticket_store.h"

namespace quelt::sqlite {

// Queues a ticket event for the broker inside the caller's transaction; a reader's own read state and
// unread counts stay inside the service.
void enqueue_bridge_event(connection& c, const std::string& workspace_id, int64_t seq,
                          const pending_event& event, int64_t now);

// Queues the event for every webhook endpoint of the workspace that chose its type.
void enqueue_webhook_deliveries(connection& c, const std::string& workspace_id, const std::string& event_type,
                                const std::string& payload, int64_t now);

}  // namespace quelt::sqlite
