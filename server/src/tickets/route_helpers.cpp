/*
 * Shared pieces of the ticket handlers: checking ids from the path, naming the acting user, and
 * turning rows, pages and store errors into responses. Handlers return these responses as they
 * are, so the wording and status codes here are what clients see.
 */
#include "tickets/route_helpers.h"

#include "app/paging.h"
#include "tickets/ticket_json.h"
#include "tickets/wire_values.h"

namespace quelt::tickets {

std::string actor_name(const context& ctx) {
    const auto& u = *ctx.user;
    std::string name = u.first_name;
    // The space is added only between two names: a user with just the last name Lee becomes "Lee",
    // not " Lee". With both names empty the username stands in.
    if (!u.last_name.empty()) name += (name.empty() ? "" : " ") + u.last_name;
    return name.empty() ? u.username : name;
}

// Checks only the form of the id; whether such a record exists is left to the caller's store
// lookup. The label goes into the message, as in "Invalid ticket id".
http::outcome<std::string> id_param(const context& ctx, const char* name, const char* label) {
    const auto& value = ctx.param(name);
    if (!is_uuid(value)) return http::http_error{400, std::string("Invalid ") + label + " id"};
    return value;
}

http::response ticket_answer(const ticket_row& row, int64_t now, const char* message) {
    return http::json_response(200,
                               {{"success", true}, {"message", message}, {"data", ticket_json(row, now)}});
}

// Meant for a write that failed: none, or a value without a case, ends in the 500 below. The
// switch has no default, so compilers can warn when a new error is not handled.
http::response write_failure(ticket_write_error error) {
    switch (error) {
        case ticket_write_error::not_found:
            return http::error_response(404, "Ticket not found");
        case ticket_write_error::unknown_status:
            return http::error_response(400, "Unknown ticket status");
        case ticket_write_error::no_open_status:
            return http::error_response(400, "The organization has no ticket status of category Open");
        case ticket_write_error::unknown_contact:
            return http::error_response(400, "Unknown contact");
        case ticket_write_error::unknown_customer:
            return http::error_response(400, "Unknown customer organization");
        case ticket_write_error::unknown_agent:
            return http::error_response(400, "The agent is not a member of this organization");
        case ticket_write_error::none:
            break;
    }
    return http::error_response(500, "Unexpected ticket failure");
}

http::response page_answer(const ticket_page& page, int page_number, int limit, int64_t now) {
    list_writer list(paging{page_number, limit}, 1400);
    // All rows get the same now, so their clocks agree within a page.
    for (const auto& row : page.items) write_ticket(list.items(), row, now);
    return list.finish(page.total, page.total_capped, true);
}

}  // namespace quelt::tickets
