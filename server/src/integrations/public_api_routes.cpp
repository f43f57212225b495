/*
 * Implements the token-protected v1 interface through which other programs search and create
 * contacts and organizations, open tickets and post messages, and look up tickets, statuses and
 * custom fields. Each route is wrapped by scoped, which runs admit for the route's scope and calls
 * the handler only if admit did not refuse. The handlers read the workspace and user from the
 * context without testing them, so they must not run before that gate. Most follow one pattern:
 * validate the input, overwrite what a client may not choose, call the store and wrap the outcome
 * with ok().
 */
#include <algorithm>

#include "app/paging.h"
#include "auth/crypto.h"
#include "chat/chat_json.h"
#include "directory/contact_body.h"
#include "directory/directory_helpers.h"
#include "integrations/api_tokens.h"
#include "integrations/public_api.h"
#include "integrations/routes.h"
#include "tickets/route_helpers.h"
#include "tickets/ticket_body.h"
#include "tickets/ticket_json.h"
#include "tickets/wire_values.h"

namespace quelt::integrations {
namespace {

using nlohmann::json;

constexpr size_t max_message_bytes = 16 * 1024;
constexpr int max_found = 100;

const std::string& ws(const context& ctx) { return ctx.workspace->id; }

// Callers can pass a braced list of key and value pairs as `data`, which the json type turns into
// an object.
http::response ok(int status, const char* message, json data) {
    return http::json_response(status, {{"success", true}, {"message", message}, {"data", std::move(data)}});
}

json time_or_null(const std::optional<int64_t>& t) { return t ? json(tickets::iso_time(*t)) : json(nullptr); }

// Keeps ASCII digits alone, so "+44 (20) 79-46" becomes "44207946". Digits of other scripts are
// dropped.
std::string digits_of(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

// The length is checked after stripping, so separators do not count towards it. A missing
// parameter has no digits and gets the same 400. A plus sign that was decoded to a space makes no
// difference either.
http::outcome<std::string> phone_query(const context& ctx) {
    auto digits = digits_of(ctx.req.query_value("phone").value_or(""));
    if (digits.size() < 3 || digits.size() > 20)
        return http::http_error{400, "phone is required (3 to 20 digits)"};
    return digits;
}

// `type` is 1 for organizations and 0 for contacts; it both filters the rows and picks the label
// in the answer.
http::response search_directory(context& ctx, int type) {
    auto p = read_paging(ctx.req, 20);
    if (!p) return p.to_response();
    auto q = ctx.req.query_value("q").value_or("");
    if (q.size() > 200) return http::error_response(400, "q must be at most 200 bytes");
    json items = json::array();
    auto total = ctx.svc.store.contacts().visit_contacts(
        ws(ctx), {type}, q, p->page, p->limit, [&](const contact_view& c) {
            items.push_back({{"id", c.id},
                             {"code", c.code},
                             {"type", type == 1 ? "Customer" : "Contact"},
                             {"name", c.name},
                             {"company_name", c.company_name},
                             {"display_name", c.display_name}});
        });
    // The page count is rounded up: 41 rows at 20 a page give (41 + 19) / 20 = 3. With no rows the
    // division gives 0, which is raised to 1.
    json data{{"pagination",
               {{"page", p->page},
                {"limit", p->limit},
                {"total", total},
                {"totalPages", std::max<int64_t>(1, (total + p->limit - 1) / p->limit)}}}};
    data["items"] = std::move(items);
    return ok(200, "Search results fetched", std::move(data));
}

http::response contact_lookup(context& ctx) {
    auto digits = phone_query(ctx);
    if (!digits) return digits.to_response();
    json out = json::array();
    for (const auto& id : ctx.svc.store.integrations().contacts_with_phone(ws(ctx), *digits)) {
        // The answer has one row for each association, not for each contact: a contact without
        // associations adds nothing, and an organization linked to two matching contacts appears
        // twice.
        for (const auto& a : ctx.svc.store.contacts().associations_of(ws(ctx), id)) {
            out.push_back(
                {{"id", a.id},
                 {"contact_id", id},
                 {"associated_id", a.other.id},
                 {"customer_id", a.other.id},
                 {"customer_name", a.other.display_name.empty() ? a.other.name : a.other.display_name},
                 {"related_name", a.related_name}});
        }
    }
    return ok(200, "Associated contacts fetched", std::move(out));
}

// The body is adjusted and then read by the shared contact reader, so its validation rules apply
// here too.
http::response create_record(context& ctx, int type) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    const char* required = type == 1 ? "company_name" : "first_name";
    auto named = body->find(required);
    // find on a JSON value that is not an object gives end(), so anything but an object is refused
    // here and the writes to the body below have an object to work on. A name made of spaces alone
    // counts as missing.
    if (named == body->end() || !named->is_string() ||
        named->get<std::string>().find_first_not_of(' ') == std::string::npos)
        return http::error_response(422, std::string(required) + " is required");
    (*body)["type"] = type;
    // A null list is removed so that the reader sees it as absent.
    for (const char* list : {"emails", "phone_numbers", "addresses"})
        if (body->contains(list) && (*body)[list].is_null()) body->erase(list);
    auto r = directory::read_contact(*body, nullptr);
    if (!r) return r.to_response();
    // These are set after the body is read, so whatever it held for them is replaced. The parent
    // is cleared, so a record made here starts without one.
    r->id = new_uuid();
    r->workspace_id = ws(ctx);
    r->created_by = tickets::actor_name(ctx);
    r->parent_id.reset();
    auto made = ctx.svc.store.contacts().add_contact(std::move(*r), ctx.now());
    if (!made.record) return directory::contact_failure(made);
    auto data = directory::contact_answer(ctx, *made.record);
    // "organization_id" is the workspace's id in this answer, as it is in created_ticket_json, and
    // not the id of a customer organization.
    data["organization_id"] = ws(ctx);
    return ok(201, type == 1 ? "Organization created successfully" : "Contact created successfully",
              std::move(data));
}

json created_ticket_json(const ticket_row& t) {
    return {{"id", t.id},
            {"ticket_number", t.ticket_number},
            {"title", t.title},
            {"description", t.description},
            {"priority", t.priority},
            {"ticket_status_id", t.status_id},
            {"ticket_status_name", t.status_name},
            {"organization_id", t.workspace_id},
            {"created_at", tickets::iso_time(t.created_at)}};
}

http::response create_ticket(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto title = body->find("title");
    if (title == body->end() || !title->is_string() ||
        title->get<std::string>().find_first_not_of(' ') == std::string::npos)
        return http::error_response(422, "title is required");
    // The public name "status_id" is moved to the name the ticket reader is given. If the body has
    // both, "status_id" wins.
    if (body->contains("status_id")) {
        (*body)["ticket_status_id"] = (*body)["status_id"];
        body->erase("status_id");
    }
    // The default applies when the key is absent; an explicit null is left for the reader to
    // judge.
    if (!body->contains("priority")) (*body)["priority"] = 1;
    auto ticket = tickets::read_new_ticket(*body);
    if (!ticket) return ticket.to_response();
    // Set after reading, so the id, workspace and creator come from the server and not from the
    // body.
    ticket->id = new_uuid();
    ticket->workspace_id = ws(ctx);
    ticket->created_by = ctx.user->user_id;
    // The change events are handed over in the same call as the ticket, so this handler has no
    // separate step to announce it.
    auto w = ctx.svc.store.tickets().create_ticket(
        *ticket, ctx.now(), tickets::change_events(ctx.user->user_id, tickets::actor_name(ctx), ctx.now()));
    if (!w.row) return tickets::write_failure(w.error);
    return ok(201, "Ticket created successfully", created_ticket_json(*w.row));
}

http::response add_message(context& ctx) {
    auto id = tickets::id_param(ctx, "ticket_id", "ticket");
    if (!id) return id.to_response();
    // The ticket is looked up in the token's workspace before the body is parsed, so an unknown
    // ticket gives 404 even when the body is bad.
    if (!ctx.svc.store.tickets().find_ticket(ws(ctx), *id, ctx.user->user_id))
        return http::error_response(404, "Ticket not found");
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto content = body->find("content");
    // Tabs and line breaks count as blank here, but content that passes is stored as sent, with
    // its surrounding whitespace.
    if (content == body->end() || !content->is_string() ||
        content->get<std::string>().find_first_not_of(" \t\r\n") == std::string::npos)
        return http::error_response(422, "content is required");
    // The limit is in bytes, and content of exactly 16384 bytes still passes.
    if (content->get<std::string>().size() > max_message_bytes)
        return http::error_response(422, "content must be at most 16 KiB");
    new_chat_message m;
    m.base.id = new_uuid();
    m.base.ticket_id = *id;
    m.base.sender_user_id = ctx.user->user_id;
    m.base.sender_name = tickets::actor_name(ctx);
    m.base.content = content->get<std::string>();
    auto posted =
        ctx.svc.store.chat().post(ws(ctx), m, ctx.now(), chat::conversation_events(m.base, ctx.now()));
    // The store can come back without a message even though the ticket was found above, and the
    // client then gets the same 404.
    if (!posted.message) return http::error_response(404, "Ticket not found");
    const auto& p = *posted.message;
    return ok(201, "Message added successfully",
              {{"id", p.id},
               {"ticket_id", p.ticket_id},
               {"sender_id", p.sender_user_id ? json(*p.sender_user_id) : json(nullptr)},
               {"sender_name", p.sender_name},
               {"content", p.content},
               {"type", p.type},
               {"created_at", tickets::iso_time(p.created_at)}});
}

http::response pending_by_phone(context& ctx) {
    auto digits = phone_query(ctx);
    if (!digits) return digits.to_response();
    auto& lookups = ctx.svc.store.integrations();
    auto contacts = lookups.contacts_with_phone(ws(ctx), *digits);
    json out = json::array();
    // With no matching contact the ticket lookup is skipped, and the answer is an empty list with
    // status 200, not a 404.
    if (!contacts.empty()) {
        for (const auto& id : lookups.pending_tickets_of(ws(ctx), contacts, max_found)) {
            auto t = ctx.svc.store.tickets().find_ticket(ws(ctx), id, ctx.user->user_id);
            // Each id is loaded separately, and one that no longer yields a ticket is left out, so
            // the list can be shorter than the number of ids found.
            if (!t) continue;
            out.push_back({{"id", t->id},
                           {"ticket_number", t->ticket_number},
                           {"title", t->title},
                           {"priority", t->priority},
                           {"ticket_status_id", t->status_id},
                           {"ticket_status_name", t->status_name},
                           {"contact_id", t->contact_id ? json(*t->contact_id) : json(nullptr)},
                           {"contact_name", t->contact_name ? json(*t->contact_name) : json(nullptr)},
                           {"created_at", tickets::iso_time(t->created_at)},
                           {"last_message_at", time_or_null(t->last_message_at)}});
        }
    }
    return ok(200, "Pending tickets fetched", std::move(out));
}

http::response ticket_status(context& ctx) {
    const auto& number = ctx.param("ticket_number");
    // No ticket is looked up for an overlong number; it is answered as unknown rather than as a
    // bad request.
    if (number.size() > 40) return http::error_response(404, "Ticket not found");
    auto id = ctx.svc.store.integrations().ticket_by_number(ws(ctx), number);
    // The number is first resolved to an id and the ticket is then loaded by that id. A failure of
    // either step leaves `t` empty and ends in the same 404.
    auto t = id ? ctx.svc.store.tickets().find_ticket(ws(ctx), *id, ctx.user->user_id) : std::nullopt;
    if (!t) return http::error_response(404, "Ticket not found");
    return ok(
        200, "Ticket fetched",
        {{"id", t->id},
         {"ticket_number", t->ticket_number},
         {"title", t->title},
         {"ticket_status_id", t->status_id},
         {"ticket_status_name", t->status_name},
         {"assigned_agent_name", t->assigned_agent_name ? json(*t->assigned_agent_name) : json(nullptr)},
         {"updated_at", tickets::iso_time(t->updated_at)}});
}

http::response list_statuses(context& ctx) {
    json out = json::array();
    // Reads one page of up to 100 statuses, and the answer carries no paging data to say whether
    // there are more.
    for (const auto& s : ctx.svc.store.tickets().list_statuses(ws(ctx), 1, 100).items)
        out.push_back({{"id", s.id},
                       {"name", s.name},
                       {"system_status", s.system_status},
                       {"order_number", s.order_number}});
    return ok(200, "Ticket statuses fetched", std::move(out));
}

http::response list_fields(context& ctx) {
    auto entity = ctx.req.query_value("entity_type").value_or("");
    // The names are matched exactly, so "Ticket" is refused, as is a missing parameter.
    if (entity != "ticket" && entity != "contact" && entity != "organization")
        return http::error_response(400, "entity_type is required: ticket, contact or organization");
    json out = json::array();
    for (const auto& f : ctx.svc.store.fields().definitions(ws(ctx), entity, true)) {
        json options = json::array();
        for (const auto& o : f.options) options.push_back({{"label", o.label}, {"value", o.value}});
        out.push_back({{"id", f.id},
                       {"entity_type", f.entity_type},
                       {"name", f.name},
                       {"label", f.label},
                       {"field_type", f.field_type},
                       {"options", std::move(options)},
                       {"placeholder", f.placeholder},
                       {"default_value", f.default_value},
                       {"is_required", f.is_required},
                       {"sort_order", f.position}});
    }
    return ok(200, "Active custom fields fetched", std::move(out));
}

}  // namespace

handler scoped(const char* scope, handler h) {
    // The scope is kept as a pointer, so its text must live as long as the handler; the string
    // literals used for the routes do. The wrapped handler is moved into the closure, which owns
    // it from then on.
    return [scope, h = std::move(h)](context& ctx) {
        // A value from admit is the refusal to send, and the handler is then not called. No value
        // means the request may go on.
        if (auto no = admit(ctx, scope)) return std::move(*no);
        return h(ctx);
    };
}

// The router lets anyone through on these routes, so scoped is their access check and a new route
// needs it too. The small lambdas fix the record type, 0 for contacts and 1 for organizations.
// "tickets/search" has the same shape as "tickets/{ticket_number}" and is registered ahead of it.
// Messages are posted by ticket id, while the status is read by ticket number.
void register_public_api_routes(router& r) {
    r.get("/api/v1/contacts", allow::anyone,
          scoped("desk.contacts.read", [](context& c) { return search_directory(c, 0); }));
    r.get("/api/v1/organizations", allow::anyone,
          scoped("desk.organizations.read", [](context& c) { return search_directory(c, 1); }));
    r.get("/api/v1/contacts/lookup", allow::anyone, scoped("desk.contacts.read", contact_lookup));
    r.post("/api/v1/contacts", allow::anyone,
           scoped("desk.contacts.write", [](context& c) { return create_record(c, 0); }));
    r.post("/api/v1/organizations", allow::anyone,
           scoped("desk.organizations.write", [](context& c) { return create_record(c, 1); }));
    r.post("/api/v1/tickets", allow::anyone, scoped("desk.tickets.write", create_ticket));
    r.post("/api/v1/tickets/{ticket_id}/messages", allow::anyone, scoped("desk.tickets.write", add_message));
    r.get("/api/v1/tickets/search", allow::anyone, scoped("desk.tickets.read", pending_by_phone));
    r.get("/api/v1/tickets/{ticket_number}", allow::anyone, scoped("desk.tickets.read", ticket_status));
    r.get("/api/v1/ticket-statuses", allow::anyone, scoped("desk.metadata.read", list_statuses));
    r.get("/api/v1/custom-fields", allow::anyone, scoped("desk.metadata.read", list_fields));
}

}  // namespace quelt::integrations
