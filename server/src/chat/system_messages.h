#pragma once

#include <string>
#include <vector>

#include "storage/ticket_store.h"

namespace quelt::chat {

// The conversation's record of a ticket change: "Status changed from A to B", "Ticket reassigned
// from A to B", "Ticket assigned to B".
std::vector<std::string> change_sentences(const ticket_row& before, const ticket_row& after);
// Wraps a change's event builder so that each of the change's sentences is also stored as a system
// message (type 5) by `actor_name`, in the change's own transaction: the change and its record in the
// conversation are kept or lost together. A system message is never sent to a customer.
event_builder with_system_messages(event_builder inner, std::string actor_name);
// A change's hub events with its sentences in the conversation: every route and job that moves a
// ticket's status or assignee builds its events here, so no move goes unrecorded.
event_builder noted_change_events(const std::string& actor_id, const std::string& actor_name, int64_t now);

}  // namespace quelt::chat
