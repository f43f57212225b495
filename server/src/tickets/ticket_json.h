#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "app/json_writer.h"
#include "storage/ticket_store.h"

namespace quelt::tickets {

extern const char* const system_status_names[5];

// The ticket record as every list, search, get and write answer carries it, written straight into
// a list answer or built as a document from the same bytes.
void write_ticket(quelt::json::writer& w, const ticket_row& t, int64_t now);
nlohmann::json ticket_json(const ticket_row& t, int64_t now);
// The report's row: the record plus the resolution and breach fields the export reads.
nlohmann::json report_json(const ticket_row& t, int64_t now);
nlohmann::json status_json(const ticket_status_record& s);

// The live events a ticket change carries, told apart by what changed.
event_builder change_events(std::string actor_id, std::string actor_name, int64_t now);
event_builder read_events(std::string reader_id);
// What a new message on the ticket tells the hub: NEW_MESSAGE always, and CUSTOMER_ENQUIRY when the
// customer writes again on a ticket open for 30 minutes that nobody has answered yet. Pass to
// ticket_store::add_message.
event_builder message_events(const new_message& message, int64_t now);
// SLA_NEARING or SLA_BREACH for one clock crossing.
pending_event sla_event(const sla_crossing& crossing, int64_t now);

}  // namespace quelt::tickets
