#pragma once

#include <memory>
#include <optional>
#include <string>

#include "storage/sqlite/database.h"
#include "storage/ticket_store.h"

namespace quelt::tickets {
class business_calendar;
}

namespace quelt::sqlite {

// The workspace's business hours as its ticket settings hold them (the defaults without a row).
std::shared_ptr<const tickets::business_calendar> workspace_calendar(connection& c,
                                                                     const std::string& workspace_id);

// Moves a ticket to a status of the given category, with its history row and clock rules.
void move_ticket_status(connection& c, const std::string& ticket_id, const std::string& status_id,
                        int category, const std::optional<std::string>& actor, int64_t now);
// Reads the ticket back after a change and records the change's events.
ticket_write finish_ticket_write(connection& c, const std::string& workspace_id, const std::string& ticket_id,
                                 const std::string& viewer, const ticket_row* before, int64_t now,
                                 const event_builder& events);

}  // namespace quelt::sqlite
