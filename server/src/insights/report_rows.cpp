/*
 * Turns a stored ticket into the JSON object used in ticket lists, with absent names sent as empty
 * text.
 */
#include "insights/report_rows.h"

#include "tickets/wire_values.h"

namespace quelt::insights {
namespace {
// The position is the stored priority number; ticket_summary masks it with 3, which keeps the
// index within these four.
const char* const priority_labels[] = {"Low", "Medium", "High", "Urgent"};
}

nlohmann::json ticket_summary(const ticket_row& t) {
    return {{"id", t.id},
            {"ticket_number", t.ticket_number},
            {"title", t.title},
            {"requester_name", t.contact_name.value_or("")},
            {"status_name", t.status_name},
            {"priority", priority_labels[t.priority & 3]},
            {"agent_name", t.assigned_agent_name.value_or("")},
            {"created_at", tickets::iso_time(t.created_at)}};
}

}  // namespace quelt::insights
