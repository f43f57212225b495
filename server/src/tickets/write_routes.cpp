/*
 * Handles the requests that create, change, assign, open and mark tickets read, and registers them
 * with the rest of the ticket routes. A handler checks the path ids, then the body if it has one,
 * and hands the store a change together with an event builder. The store gives back either the new
 * row or an error, which answer turns into a response. Handlers work within the caller's
 * workspace, taken from the context, and pass the builder along with the write instead of sending
 * events themselves.
 */
#include "auth/crypto.h"
#include "chat/system_messages.h"
#include "tickets/route_helpers.h"
#include "tickets/routes.h"
#include "tickets/ticket_body.h"
#include "tickets/ticket_json.h"

namespace quelt::tickets {
namespace {

// These three shorten access to the context. ws and me dereference the workspace and the user
// without a test, so both must be set before a handler runs.
ticket_store& store(context& ctx) { return ctx.svc.store.tickets(); }
const std::string& ws(const context& ctx) { return ctx.workspace->id; }
const std::string& me(const context& ctx) { return ctx.user->user_id; }

// A ticket handed to a project keeps its status until the linked issue is finished there.
std::optional<http::response> locked(context& ctx, const std::string& ticket_id) {
    auto ref = ctx.svc.store.workflow().holding_ref(ws(ctx), ticket_id);
    if (!ref) return std::nullopt;
    return http::error_response(409, "The ticket is on hold while " + *ref + " is open in QueltProjects");
}

// A change's events, with its status and assignment sentences stored in the conversation.
event_builder noted_events(context& ctx) {
    return chat::noted_change_events(ctx.user->user_id, actor_name(ctx), ctx.now());
}

// The presence of a row decides between success and failure; w.error is read only when there is
// none.
http::response answer(context& ctx, const ticket_write& w, const char* message) {
    if (!w.row) return write_failure(w.error);
    return ticket_answer(*w.row, ctx.now(), message);
}

// Shared by the plain and the contact route, which pass in what the path already settles.
http::response create(context& ctx, std::optional<std::string> contact_id,
                      std::optional<std::string> customer_id) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto ticket = read_new_ticket(*body);
    if (!ticket) return ticket.to_response();
    // Set after the body is read, so id, workspace and creator come from the server side whatever
    // the body held.
    ticket->id = new_uuid();
    ticket->workspace_id = ws(ctx);
    ticket->created_by = me(ctx);
    // A contact from the path replaces the one in the body, while a customer from the path only
    // fills in when the body named none.
    if (contact_id) ticket->contact_id = contact_id;
    if (customer_id && !ticket->customer_id) ticket->customer_id = customer_id;
    auto w = store(ctx).create_ticket(*ticket, ctx.now(),
                                      change_events(ctx.user->user_id, actor_name(ctx), ctx.now()));
    if (!w.row) return write_failure(w.error);
    return http::json_response(
        201, {{"success", true}, {"message", "Ticket created"}, {"data", ticket_json(*w.row, ctx.now())}});
}

http::response create_ticket(context& ctx) { return create(ctx, std::nullopt, std::nullopt); }

// A contact's page creates for that contact; a customer organization's page for that organization.
http::response create_from_contact(context& ctx) {
    auto id = id_param(ctx, "contact_id", "contact");
    if (!id) return id.to_response();
    auto type = store(ctx).contact_type(ws(ctx), *id);
    // An unknown id and a contact of type 2 get the same 404, so the caller cannot tell them
    // apart.
    if (!type || *type == 2) return http::error_response(404, "Contact not found");
    // Type 1 passes the id on as the customer and leaves the contact to the body; the remaining
    // types pass it on as the contact.
    if (*type == 1) return create(ctx, std::nullopt, *id);
    return create(ctx, *id, std::nullopt);
}

http::response update_ticket(context& ctx) {
    auto id = id_param(ctx, "ticket_id", "ticket");
    if (!id) return id.to_response();
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto patch = read_ticket_patch(*body);
    if (!patch) return patch.to_response();
    // The hold concerns only the status, so title, priority and other fields can still be edited
    // while it lasts.
    if (patch->status_id) {
        if (auto no = locked(ctx, *id)) return *no;
    }
    auto w = store(ctx).update_ticket(ws(ctx), *id, *patch, me(ctx), ctx.now(), noted_events(ctx));
    return answer(ctx, w, "Ticket updated");
}

http::response update_status(context& ctx) {
    auto id = id_param(ctx, "ticket_id", "ticket");
    if (!id) return id.to_response();
    auto status = id_param(ctx, "status_id", "ticket status");
    if (!status) return status.to_response();
    // Checked before the write, so a held ticket answers 409 and the store is not asked to change
    // it.
    if (auto no = locked(ctx, *id)) return *no;
    // A patch with just the status goes through the same store call as a full update, so both
    // produce their events in the same way.
    ticket_patch patch;
    patch.status_id = *status;
    auto w = store(ctx).update_ticket(ws(ctx), *id, patch, me(ctx), ctx.now(), noted_events(ctx));
    // The status is part of the path here, so an unknown one is answered as not found. In
    // update_ticket the same error is left to write_failure.
    if (w.error == ticket_write_error::unknown_status)
        return http::error_response(404, "Ticket status not found");
    return answer(ctx, w, "Status updated");
}

// Common end of both assign routes; the agent is either taken from the path or is the caller.
http::response assign_to(context& ctx, const std::string& agent) {
    auto id = id_param(ctx, "ticket_id", "ticket");
    if (!id) return id.to_response();
    auto w = store(ctx).assign_ticket(ws(ctx), *id, agent, me(ctx), ctx.now(), noted_events(ctx));
    if (w.error == ticket_write_error::unknown_agent) return http::error_response(404, "Agent not found");
    return answer(ctx, w, "Ticket assigned");
}

http::response assign(context& ctx) {
    auto agent = id_param(ctx, "agent_id", "agent");
    if (!agent) return agent.to_response();
    return assign_to(ctx, *agent);
}

// Reads and answers without writing: it neither assigns the ticket nor marks it read. Those are
// separate requests.
http::response open_ticket(context& ctx) {
    auto id = id_param(ctx, "ticket_id", "ticket");
    if (!id) return id.to_response();
    auto row = store(ctx).find_ticket(ws(ctx), *id, me(ctx));
    if (!row) return http::error_response(404, "Ticket not found");
    // Every member works tickets here, so any member may take one that is not already theirs.
    bool may_take = row->assigned_agent_id != me(ctx);
    return http::json_response(
        200,
        {{"success", true}, {"data", {{"is_agent", may_take}, {"ticket", ticket_json(*row, ctx.now())}}}});
}

http::response mark_read(context& ctx) {
    auto id = id_param(ctx, "ticket_id", "ticket");
    if (!id) return id.to_response();
    // read_events receives the same user id as the store call, so the count of 0 is reported for
    // the reader whose messages were marked.
    auto w = store(ctx).mark_read(ws(ctx), *id, me(ctx), ctx.now(), read_events(me(ctx)));
    return answer(ctx, w, "Marked as read");
}

}  // namespace

// Each route names the permission it needs. Opening and marking read ask only for read, while both
// ways of assigning ask for update.
void register_write_routes(router& r) {
    r.post("/api/tickets", need("ticket", "create"), create_ticket);
    r.post("/api/tickets/contact/{contact_id}", need("ticket", "create"), create_from_contact);
    r.put("/api/tickets/{ticket_id}", need("ticket", "update"), update_ticket);
    r.post("/api/tickets/{ticket_id}/open", need("ticket", "read"), open_ticket);
    r.put("/api/tickets/{ticket_id}/read", need("ticket", "read"), mark_read);
    // Takes the agent from the signed-in user, so the path needs no agent id.
    r.post("/api/tickets/{ticket_id}/assign-self", need("ticket", "update"),
           [](context& ctx) { return assign_to(ctx, ctx.user->user_id); });
    r.put("/api/tickets/{ticket_id}/assign/{agent_id}", need("ticket", "update"), assign);
    r.put("/api/tickets/{ticket_id}/status/{status_id}", need("ticket", "update"), update_status);
}

// Single entry point for the ticket routes; a new group has to be added here to be reachable
// through it.
void register_routes(router& r) {
    register_read_routes(r);
    register_write_routes(r);
    register_status_routes(r);
    register_status_admin_routes(r);
    register_sla_routes(r);
    register_settings_routes(r);
    register_participant_routes(r);
    register_bulk_routes(r);
    register_requester_routes(r);
}

}  // namespace quelt::tickets
