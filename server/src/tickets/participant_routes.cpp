/*
 * Serves the HTTP routes that list, add and remove the participants of a ticket and that offer
 * agents to choose from. Handlers check the path ids and input first and return early on an error,
 * so the store sees only input of the expected form. The store reports a missing ticket or a
 * refused change through its result, which is turned into a status code here. For an added agent,
 * the handler also gives the store a callback that builds the event to send out.
 */
#include <algorithm>
#include <cctype>

#include "app/paging.h"
#include "tickets/route_helpers.h"
#include "tickets/routes.h"
#include "tickets/wire_values.h"

namespace quelt::tickets {
namespace {

using nlohmann::json;

// The upper limit on agents requested from the store for one search; the response does not say
// whether there are more.
constexpr int agent_choices = 50;
constexpr size_t max_search = 200;

ticket_store& store(context& ctx) { return ctx.svc.store.tickets(); }
const std::string& ws(const context& ctx) { return ctx.workspace->id; }

json participant_json(const participant_row& p) {
    return {{"id", p.id},
            {"user_id", p.user_id},
            {"user_name", p.user_name},
            {"user_email", p.user_email},
            {"type", p.type},
            {"last_read_at", p.last_read_at ? json(iso_time(*p.last_read_at)) : json()}};
}

// Rows made before ids took the dashed form carry 32 hexadecimal digits.
bool is_participant_id(const std::string& id) {
    if (is_uuid(id)) return true;
    return id.size() == 32 &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// Meant to be called only after a failed store call. The switch has no default, so compilers can
// warn when a new error value is not handled.
http::response participant_failure(participant_error e) {
    switch (e) {
        case participant_error::ticket_not_found:
            return http::error_response(404, "Ticket not found");
        case participant_error::unknown_person:
            return http::error_response(400, "No such agent or requester in this organization");
        case participant_error::already_added:
            return http::error_response(409, "Already a participant of this ticket");
        case participant_error::not_found:
            return http::error_response(404, "Participant not found");
        case participant_error::none:
            // Reached when the store returns no row and yet names no error; the caller then gets a
            // 500 and not a false success.
            break;
    }
    return http::error_response(500, "Unexpected participant failure");
}

http::response list_participants(context& ctx) {
    auto id = id_param(ctx, "ticket_id", "ticket");
    if (!id) return id.to_response();
    auto p = read_paging(ctx.req, 10);
    if (!p) return p.to_response();
    auto page = store(ctx).list_participants(ws(ctx), *id, p->page, p->limit);
    if (!page) return http::error_response(404, "Ticket not found");
    auto items = json::array();
    for (const auto& row : page->items) items.push_back(participant_json(row));
    // The screens read the entries straight from data; the pages sit beside them.
    auto paged = list_envelope(json::array(), *p, page->total);
    json body = {{"success", true}, {"pagination", std::move(paged["data"]["pagination"])}};
    body["data"] = std::move(items);
    return http::json_response(200, body);
}

http::outcome<std::pair<int, std::string>> read_new_participant(const json& body) {
    const auto& type = body.value("type", json());
    // The number is compared as 64 bits before it is narrowed to int below. Narrowed first,
    // 4294967296 could become 0 and pass as a requester.
    if (!type.is_number_integer() || (type.get<int64_t>() != 0 && type.get<int64_t>() != 2)) {
        return http::http_error{400, "type must be 2 (agent) or 0 (requester)"};
    }
    const auto& person = body.value("user_id", json());
    if (!person.is_string() || !is_uuid(person.get_ref<const std::string&>())) {
        return http::http_error{400, "user_id must be an id"};
    }
    return std::pair{type.get<int>(), person.get<std::string>()};
}

http::response add_participant(context& ctx) {
    auto id = id_param(ctx, "ticket_id", "ticket");
    if (!id) return id.to_response();
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto wanted = read_new_participant(*body);
    if (!wanted) return wanted.to_response();
    auto by_name = actor_name(ctx);
    auto by_id = ctx.user->user_id;
    // Only agents hear of it: a requester has no socket of this workspace.
    auto events = [&](const ticket_row& t, const participant_row& p) {
        std::vector<pending_event> out;
        if (p.type != 2) return out;
        out.push_back({"PARTICIPANT_ADDED",
                       {{"ticket_id", t.id},
                        {"ticket_number", t.ticket_number},
                        {"ticket_title", t.title},
                        {"participant_user_id", p.user_id},
                        {"participant_name", p.user_name},
                        {"added_by_name", by_name},
                        {"added_by_id", by_id}}});
        return out;
    };
    auto w = store(ctx).add_participant(ws(ctx), *id, wanted->first, wanted->second, ctx.now(), events);
    if (!w.row) return participant_failure(w.error);
    return http::json_response(
        201, {{"success", true}, {"message", "Participant added"}, {"data", participant_json(*w.row)}});
}

http::response remove_participant(context& ctx) {
    auto id = id_param(ctx, "ticket_id", "ticket");
    if (!id) return id.to_response();
    const auto& participant = ctx.param("participant_id");
    if (!is_participant_id(participant)) return http::error_response(400, "Invalid participant id");
    // The ticket id is passed along with the participant id, so the store can tell a missing
    // ticket from a missing participant, and each gets its own 404 message.
    auto e = store(ctx).remove_participant(ws(ctx), *id, participant);
    if (e != participant_error::none) return participant_failure(e);
    return http::json_response(200, {{"success", true}, {"message", "Participant removed"}});
}

http::response list_agent_choices(context& ctx) {
    // An absent search becomes the empty text and still reaches the store, so this parameter is
    // optional.
    auto search = ctx.req.query_value("search").value_or("");
    if (search.size() > max_search) return http::error_response(400, "search must be at most 200 characters");
    auto items = json::array();
    for (const auto& a : store(ctx).participant_agents(ws(ctx), search, agent_choices)) {
        items.push_back(
            {{"user_id", a.user_id}, {"user_name", a.name}, {"name", a.name}, {"email", a.email}});
    }
    return http::json_response(200, {{"success", true}, {"data", std::move(items)}});
}

}  // namespace

// The placeholder names in the paths must match the names the handlers ask for, such as ticket_id
// and participant_id. Looking at participants or searching agents needs the read permission on
// tickets, while adding and removing need update. The agent search is not tied to a ticket, so its
// path has no ticket_id.
void register_participant_routes(router& r) {
    const char* path = "/api/organizations/{wid}/tickets/{ticket_id}/participants";
    r.get(path, need("ticket", "read"), list_participants);
    r.post(path, need("ticket", "update"), add_participant);
    r.del("/api/organizations/{wid}/tickets/{ticket_id}/participants/{participant_id}",
          need("ticket", "update"), remove_participant);
    r.get("/api/organizations/{wid}/participants/agents", need("ticket", "read"), list_agent_choices);
}

}  // namespace quelt::tickets
