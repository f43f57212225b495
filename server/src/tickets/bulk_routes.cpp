/*
 * Applies one change of status, assignee or priority, or several of these at once, to a list of
 * tickets in a single request. bulk_update reads the ids, then the patch, refuses a status change
 * if a selected ticket is on hold, and hands everything to the ticket store in one call. The store
 * also gets an event builder, which cuts the events of each ticket down to one marked as bulk.
 * Errors that concern a single ticket name its id, so the client can point at it.
 */
#include <algorithm>

#include "chat/system_messages.h"
#include "tickets/route_helpers.h"
#include "tickets/routes.h"
#include "tickets/ticket_json.h"
#include "tickets/wire_values.h"

namespace quelt::tickets {
namespace {

using nlohmann::json;

// Counted before duplicates are dropped, so 201 copies of one id are refused. It also keeps the
// linear search in read_ids short.
constexpr size_t max_bulk = 200;

http::outcome<std::vector<std::string>> read_ids(const json& body) {
    // contains must come first, because operator[] on a const json may not be given a missing key.
    if (!body.contains("ticket_ids") || !body["ticket_ids"].is_array() || body["ticket_ids"].empty() ||
        body["ticket_ids"].size() > max_bulk) {
        return http::http_error{400, "ticket_ids must list 1 to 200 ticket ids"};
    }
    std::vector<std::string> ids;
    for (const auto& v : body["ticket_ids"]) {
        if (!v.is_string() || !is_uuid(v.get_ref<const std::string&>()))
            return http::http_error{400, "ticket_ids must hold ticket ids"};
        // A repeated id is kept once, at its first place, so the ticket is not passed to the store
        // twice.
        if (std::find(ids.begin(), ids.end(), v.get<std::string>()) == ids.end())
            ids.push_back(v.get<std::string>());
    }
    return ids;
}

http::outcome<ticket_patch> read_action(const json& body) {
    ticket_patch p;
    if (body.contains("priority")) {
        const auto& v = body["priority"];
        // The range is checked on the 64-bit value before narrowing to int; otherwise 4294967297
        // could turn into 1 and pass. A fraction such as 2.0 is not an integer here and is
        // refused.
        if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 3) {
            return http::http_error{400, "priority must be an integer from 0 to 3"};
        }
        p.priority = v.get<int>();
    }
    // Both fields take the same id check; the number only picks which one is filled. A null is not
    // a string, so this route cannot clear an assignee.
    for (auto [key, out] : {std::pair{"status_id", 0}, std::pair{"assigned_agent_id", 1}}) {
        if (!body.contains(key)) continue;
        const auto& v = body[key];
        if (!v.is_string() || !is_uuid(v.get_ref<const std::string&>()))
            return http::http_error{400, std::string(key) + " must be an id"};
        if (out == 0) p.status_id = v.get<std::string>();
        if (out == 1) p.assigned_agent_id = std::optional<std::string>(v.get<std::string>());
    }
    // Tested on the patch, not the body, so a request with only unknown keys is refused. Priority
    // 0 counts as a choice, since the test asks whether a value is set.
    if (!p.priority && !p.status_id && !p.assigned_agent_id) {
        return http::http_error{400, "Choose an assignee, a status or a priority"};
    }
    return p;
}

// One hub event per ticket: the status change when there is one (its record carries the rest), else
// the assignment, else the update; each ticket's conversation records the move as a single change does.
event_builder bulk_events(const context& ctx) {
    auto each = change_events(ctx.user->user_id, actor_name(ctx), ctx.now());
    // each is captured by copy because the builder is returned and outlives this function's
    // locals.
    auto one = [each](const ticket_row* before, const ticket_row& after) {
        auto all = each(before, after);
        // Types form the outer loop so that their order decides, not the order of the events: with
        // an assignment listed before a status change, the status change is still the one sent. A
        // ticket with none of the three types yields no event.
        for (const char* type : {"TICKET_STATUS", "TICKET_ASSIGNED", "TICKET_UPDATED"}) {
            for (auto& e : all) {
                if (e.type != type) continue;
                e.data["bulk"] = true;
                return std::vector<pending_event>{std::move(e)};
            }
        }
        return std::vector<pending_event>{};
    };
    return chat::with_system_messages(one, actor_name(ctx));
}

http::response bulk_update(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto ids = read_ids(*body);
    if (!ids) return ids.to_response();
    auto patch = read_action(*body);
    if (!patch) return patch.to_response();
    // A hold blocks only status changes; a patch with just an assignee or priority skips this. All
    // ids are checked before the write, and the first held one in request order is reported.
    if (patch->status_id) {
        for (const auto& id : *ids) {
            if (auto ref = ctx.svc.store.workflow().holding_ref(ctx.workspace->id, id)) {
                return http::json_response(409,
                                           {{"success", false},
                                            {"message", "A selected ticket is on hold while " + *ref +
                                                            " is open in QueltProjects; nothing was changed"},
                                            {"data", {{"ticket_id", id}}}});
            }
        }
    }
    auto written = ctx.svc.store.tickets().bulk_update(ctx.workspace->id, *ids, *patch, ctx.user->user_id,
                                                       ctx.now(), bulk_events(ctx));
    if (written.error == ticket_write_error::not_found) {
        return http::json_response(
            404, {{"success", false},
                  {"message", "A selected ticket was not found in this workspace; nothing was changed"},
                  {"data", {{"ticket_id", written.failed_id}}}});
    }
    if (written.error == ticket_write_error::unknown_status)
        return http::error_response(404, "Ticket status not found");
    // Comes after the two cases with their own wording, so write_failure gets only the remaining
    // errors.
    if (written.error != ticket_write_error::none) return write_failure(written.error);
    auto items = json::array();
    for (const auto& row : written.rows) items.push_back(ticket_json(row, ctx.now()));
    // Braced lists are evaluated left to right, so the message reads the size before items is
    // moved into data. Putting data first would count a moved-from array.
    return http::json_response(
        200, {{"success", true},
              {"message",
               std::to_string(items.size()) + (items.size() == 1 ? " ticket updated" : " tickets updated")},
              {"data", {{"items", std::move(items)}}}});
}

}  // namespace

// The one ticket update right covers all three kinds of change.
void register_bulk_routes(router& r) { r.post("/api/tickets/bulk", need("ticket", "update"), bulk_update); }

}  // namespace quelt::tickets
