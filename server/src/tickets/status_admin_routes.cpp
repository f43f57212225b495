/*
 * Lets administrators read, create, change and delete ticket statuses. Each handler checks its
 * input and passes it to the workflow store, which decides whether the change is allowed. The
 * store's changes come back as a status_change: a filled status means success, and an empty one
 * sends the handler to refusal, which turns the error into a response. Callers must look at status
 * before using it.
 */
#include "auth/crypto.h"
#include "chat/system_messages.h"
#include "tickets/route_helpers.h"
#include "tickets/routes.h"
#include "tickets/ticket_json.h"
#include "tickets/wire_values.h"
#include "tickets/workflow_body.h"

namespace quelt::tickets {
namespace {

workflow_store& store(context& ctx) { return ctx.svc.store.workflow(); }

http::response status_answer(int code, const ticket_status_record& s, const char* message) {
    return http::json_response(code, {{"success", true}, {"message", message}, {"data", status_json(s)}});
}

// Call this only when the change has no status. With the error none it falls through to the 500 at
// the end, which would turn a success into a failure.
http::response refusal(const status_change& c) {
    switch (c.error) {
        case workflow_error::not_found:
            return http::error_response(404, "Ticket status not found");
        case workflow_error::duplicate_name:
            return http::error_response(409, "A status with this name already exists");
        case workflow_error::last_open:
            return http::error_response(409, "The workspace needs at least one status of category Open");
        case workflow_error::unknown_target:
            return http::error_response(400, "The status to move tickets to does not exist");
        case workflow_error::same_target:
            return http::error_response(400, "Tickets cannot be moved to the status being deleted");
        // The braces give n a scope of its own, as a switch may not jump over its initialisation
        // to a later case. The count is sent both in the sentence and as a number, so a client
        // need not parse the text: 1 gives "1 ticket", 3 gives "3 tickets".
        case workflow_error::in_use: {
            std::string n = std::to_string(c.ticket_count);
            return http::json_response(409, {{"success", false},
                                             {"message", "This status is used by " + n +
                                                             (c.ticket_count == 1 ? " ticket" : " tickets") +
                                                             ". Move them to another status first."},
                                             {"data", {{"ticket_count", c.ticket_count}}}});
        }
        case workflow_error::none:
            break;
    }
    return http::error_response(500, "Unexpected status failure");
}

http::response get_status(context& ctx) {
    auto id = id_param(ctx, "status_id", "ticket status");
    if (!id) return id.to_response();
    auto found = store(ctx).find_status(ctx.workspace->id, *id);
    if (!found) return http::error_response(404, "Ticket status not found");
    return status_answer(200, *found, "Ticket status");
}

http::response create_status(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    // Without an order number the new status goes last.
    auto in = read_status_input(*body, nullptr, 1000000);
    if (!in) return in.to_response();
    // The id is made here and not taken from the body. A name already in use comes back without a
    // status and becomes a 409.
    auto made = store(ctx).create_status(ctx.workspace->id, new_uuid(), *in, ctx.now());
    if (!made.status) return refusal(made);
    return status_answer(201, *made.status, "Ticket status created");
}

http::response update_status(context& ctx) {
    auto id = id_param(ctx, "status_id", "ticket status");
    if (!id) return id.to_response();
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    // Looked up before the body is interpreted, because the stored status is handed to
    // read_status_input along with the new values. An unknown id is thus a 404 even when the
    // fields are wrong too.
    auto previous = store(ctx).find_status(ctx.workspace->id, *id);
    if (!previous) return http::error_response(404, "Ticket status not found");
    // The present order number is the fallback, so an update that leaves it out does not move the
    // status in the list. The pointer refers to the local copy, which outlives the call.
    auto in = read_status_input(*body, &*previous, previous->order_number);
    if (!in) return in.to_response();
    auto changed = store(ctx).update_status(ctx.workspace->id, *id, *in);
    // Still checked although the status was found above: the new name may be taken, the change may
    // remove the last open status, or the status may have gone in the meantime.
    if (!changed.status) return refusal(changed);
    return status_answer(200, *changed.status, "Ticket status updated");
}

http::response delete_status(context& ctx) {
    auto id = id_param(ctx, "status_id", "ticket status");
    if (!id) return id.to_response();
    // Stays empty when move_to is missing or blank, which tells the store that no target was named
    // for the tickets.
    std::optional<std::string> move_to;
    if (auto m = ctx.req.query_value("move_to"); m && !m->empty()) {
        // Only the form is checked here. A well-formed id of no known status, or the id of the
        // status being deleted, is refused by the store and worded by refusal.
        if (!is_uuid(*m)) return http::error_response(400, "move_to must be a status id");
        move_to = *m;
    }
    // The target, the acting user and the maker of change events go into one store call, so the
    // handler does not move tickets itself before deleting.
    auto gone =
        store(ctx).delete_status(ctx.workspace->id, *id, move_to, ctx.user->user_id, ctx.now(),
                                 chat::noted_change_events(ctx.user->user_id, actor_name(ctx), ctx.now()));
    if (!gone.status) return refusal(gone);
    // On success ticket_count is the number of tickets moved; in the in_use refusal the same field
    // is the number still holding the status.
    return http::json_response(200, {{"success", true},
                                     {"message", "Ticket status deleted"},
                                     {"data", {{"id", *id}, {"moved_tickets", gone.ticket_count}}}});
}

}  // namespace

// Two POST paths lead to the same create handler and ask for the same permission, so a change to
// create_status affects both.
void register_status_admin_routes(router& r) {
    r.post("/api/ticket-status/create", need("ticket_status", "create"), create_status);
    r.post("/api/ticket-status", need("ticket_status", "create"), create_status);
    r.get("/api/ticket-status/{status_id}", need("ticket_status", "read"), get_status);
    r.put("/api/ticket-status/{status_id}", need("ticket_status", "update"), update_status);
    r.del("/api/ticket-status/{status_id}", need("ticket_status", "delete"), delete_status);
}

}  // namespace quelt::tickets
