#pragma once

#include <optional>
#include <string_view>

#include "http/message.h"
#include "storage/ticket_store.h"

namespace quelt::tickets {

// The wire value of `filter_type`; empty reads as "all".
std::optional<ticket_list_kind> kind_from_wire(std::string_view wire);
const char* counts_key(ticket_list_kind kind);

// filter_type, the extra filters, and the sort keys of list and search calls; anything malformed is a 400.
http::outcome<ticket_query> read_list_query(const http::request& req);
// The report's own keys: filter_type, assigned_agent_id, priority, created_after, created_before.
http::outcome<ticket_query> read_report_query(const http::request& req);

}  // namespace quelt::tickets
