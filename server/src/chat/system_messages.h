#pragma once

#include <string>
#include <vector>

#include "app/services.h"
#include "storage/ticket_store.h"

namespace quelt::chat {

// The conversation's record of a ticket change: "Status changed from A to B", "Ticket reassigned
// from A to B", "Ticket assigned to B".
std::vector<std::string> change_sentences(const ticket_row& before, const ticket_row& after);
// Wraps a change's event builder so that the change's sentences are collected into `out`.
event_builder noting_changes(event_builder inner, std::vector<std::string>& out);
// Adds each sentence as a system message (type 5) by `actor_name`; it is never sent to a customer.
void post_system_messages(services& svc, const std::string& workspace_id, const std::string& ticket_id,
                          const std::string& actor_name, const std::vector<std::string>& sentences);

}  // namespace quelt::chat
