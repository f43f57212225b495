/*
 * Serves the links between tickets and issues in the project-tracking app: listing them, showing
 * live details, handing a ticket over, and taking the app's webhooks. Handlers under a ticket
 * start with path_ticket, which ties the ticket to the workspace before anything else is read.
 * Remote state flows through issue_fields and issue_state into the store, whether it was fetched
 * or pushed. The one piece of state shared between requests is the set of tickets now being handed
 * over.
 */
#include <sodium.h>

#include <mutex>
#include <set>

#include "app/text.h"
#include "auth/crypto.h"
#include "chat/system_messages.h"
#include "projects/link_json.h"
#include "projects/routes.h"
#include "tickets/route_helpers.h"
#include "tickets/ticket_json.h"

namespace quelt::projects {
namespace {

using nlohmann::json;
using tickets::id_param;

workflow_store& store(context& ctx) { return ctx.svc.store.workflow(); }
client& remote(context& ctx) { return client_for(ctx.svc.config); }

// Titles are measured in code points after trimming, descriptions in bytes, so 500 accented
// letters fit a title although they take 1000 bytes.
constexpr size_t min_title = 2, max_title = 500, max_description = 50000;

// The ticket of the path when it belongs to the workspace.
http::outcome<ticket_row> path_ticket(context& ctx) {
    auto id = id_param(ctx, "ticket_id", "ticket");
    if (!id) return id.error();
    // The lookup includes the workspace id, so a ticket of another workspace gives the same 404 as
    // one that does not exist.
    auto row = ctx.svc.store.tickets().find_ticket(ctx.workspace->id, *id, ctx.user->user_id);
    if (!row) return http::http_error{404, "Ticket not found"};
    return *row;
}

http::response list_links(context& ctx) {
    auto ticket = path_ticket(ctx);
    if (!ticket) return ticket.to_response();
    auto items = json::array();
    for (const auto& l : store(ctx).ticket_links(ctx.workspace->id, ticket->id))
        items.push_back(link_json(l));
    return http::json_response(200, {{"success", true}, {"data", std::move(items)}});
}

// Once the ticket and the link are found, trouble with the app is not an HTTP error: the answer is
// still 200, with live set to false, a reason, and the link as last stored, so the interface has
// something to show.
http::response link_details(context& ctx) {
    auto ticket = path_ticket(ctx);
    if (!ticket) return ticket.to_response();
    auto link_id = id_param(ctx, "link_id", "link");
    if (!link_id) return link_id.to_response();
    auto link = store(ctx).find_link(ctx.workspace->id, ticket->id, *link_id);
    if (!link) return http::error_response(404, "Link not found");
    auto not_live = [&](const std::string& why, const std::string& message) {
        return http::json_response(
            200,
            {{"success", true},
             {"data", {{"live", false}, {"reason", why}, {"message", message}, {"link", link_json(*link)}}}});
    };
    // A remote_ref of another app means nothing to this client, so no call is made for it.
    if (link->remote_app != app_name)
        return not_live("unsupported_app", "Live details are not available for this app");
    auto answer = remote(ctx).get_issue(ctx.workspace->id, link->remote_ref);
    if (!answer.ok) return not_live(answer.reason, answer.message);
    auto issue = issue_fields(answer.body);
    if (issue.is_null())
        return not_live(reason::unavailable, "The project-tracking app sent an answer that does not read");
    // Reading the details also writes: the fetched state is recorded at once, which can raise
    // ticket events although the request is a GET.
    auto written =
        apply_remote(store(ctx), ctx.workspace->id, link->remote_ref, issue_state(issue), ctx.now());
    // When the store returns no link, the copy read earlier is shown instead.
    return http::json_response(
        200,
        {{"success", true},
         {"data", {{"live", true}, {"remote", issue}, {"link", link_json(written.link.value_or(*link))}}}});
}

http::response list_projects(context& ctx) {
    auto answer = remote(ctx).list_projects(ctx.workspace->id);
    if (!answer.ok) return call_failure(answer);
    auto items = json::array();
    if (answer.body.contains("projects") && answer.body["projects"].is_array()) {
        for (const auto& p : answer.body["projects"]) {
            // Entries without a text id and name are skipped one by one, so a malformed project
            // does not hide the others.
            if (!p.is_object() || !p.contains("id") || !p["id"].is_string() || !p.contains("name") ||
                !p["name"].is_string())
                continue;
            items.push_back(
                {{"id", p["id"]},
                 {"key", p.value("key", json("")).is_string() ? p.value("key", std::string()) : ""},
                 {"name", p["name"]}});
        }
    }
    return http::json_response(200, {{"success", true}, {"data", std::move(items)}});
}

// One hand-off per ticket at a time, so a double submit cannot open two issues.
class hand_off_guard {
public:
    bool take(const std::string& ticket) {
        std::lock_guard lock(m_mutex);
        // insert reports false when the ticket is already in the set, which tells the caller that
        // another request holds it.
        return m_busy.insert(ticket).second;
    }
    void give(const std::string& ticket) {
        std::lock_guard lock(m_mutex);
        m_busy.erase(ticket);
    }

private:
    std::mutex m_mutex;
    std::set<std::string> m_busy;
};
hand_off_guard running;

// Gives the ticket back on each way out, early returns and exceptions included. Create it only
// after take has succeeded, or a refused request would free a ticket that another one holds.
struct held {
    std::string ticket;
    ~held() { running.give(ticket); }
};

http::outcome<json> read_hand_off(const json& body) {
    // A value of the wrong type counts as missing, so project_id 5 ends in "Choose a project" and
    // not in an exception.
    auto text = [&](const char* key) {
        return body.contains(key) && body[key].is_string() ? body[key].get<std::string>() : std::string();
    };
    std::string project = text("project_id"), title = trimmed(text("title")),
                description = trimmed(text("description"));
    if (project.empty() || project.size() > 100) return http::http_error{400, "Choose a project"};
    // The title is already trimmed here, so "  a " counts as one character and is refused.
    if (code_points(title) < min_title)
        return http::http_error{400, "Give the bug a title of at least 2 characters."};
    if (code_points(title) > max_title) return http::http_error{400, "Titles are limited to 500 characters."};
    if (description.size() > max_description)
        return http::http_error{400, "The description is limited to 50000 bytes"};
    return json{{"project_id", project}, {"title", title}, {"description", description}};
}

// Checks the ticket, the input and the existing links before the remote call, and writes the local
// link only once the app has returned a usable issue key.
http::response pass_to_project(context& ctx) {
    auto ticket = path_ticket(ctx);
    if (!ticket) return ticket.to_response();
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto input = read_hand_off(*body);
    if (!input) return input.to_response();
    for (const auto& l : store(ctx).ticket_links(ctx.workspace->id, ticket->id)) {
        // Links to other apps, or of another type than "issue", do not stand in the way of a
        // hand-off.
        if (l.remote_app == app_name && l.remote_type == "issue")
            return http::error_response(409, "This ticket is already in a project");
    }
    if (!running.take(ticket->id))
        return http::error_response(409, "This ticket is already being passed to a project");
    held release{ticket->id};

    json issue = {{"type", "bug"},
                  {"title", (*input)["title"]},
                  {"description", (*input)["description"]},
                  {"source",
                   {{"app", "quelt-desk"},
                    {"workspace_id", ctx.workspace->id},
                    {"ticket_id", ticket->id},
                    {"ticket_number", ticket->ticket_number}}}};
    auto answer =
        remote(ctx).create_issue(ctx.workspace->id, (*input)["project_id"].get<std::string>(), issue);
    if (!answer.ok) return call_failure(answer);
    auto made = issue_fields(answer.body);
    if (made.is_null())
        return http::error_response(502, "The project-tracking app sent an answer that does not read");

    ticket_link_record link;
    link.id = new_uuid();
    link.workspace_id = ctx.workspace->id;
    link.ticket_id = ticket->id;
    link.remote_app = app_name;
    link.remote_type = "issue";
    // The key becomes the link's reference: link_details asks the app for it, and the webhook uses
    // it to say which link a change belongs to.
    link.remote_ref = made["key"].get<std::string>();
    auto state = issue_state(made);
    // The app may leave out the status or the update time; the link then starts as "open" and with
    // the current time.
    link.remote_status = state.status.empty() ? "open" : state.status;
    link.remote_updated_at = state.updated_at.value_or(ctx.now());
    auto written = store(ctx).hand_off(
        link, ctx.user->user_id, ctx.now(),
        chat::noted_change_events(ctx.user->user_id, tickets::actor_name(ctx), ctx.now()));
    // A result without a ticket means there was no ticket to update, which answers 404; a missing
    // link alone is sent as null.
    if (!written.ticket) return http::error_response(404, "Ticket not found");
    return http::json_response(200, {{"success", true},
                                     {"message", "Passed to development"},
                                     {"data",
                                      {{"issue_key", link.remote_ref},
                                       {"ticket_status", written.ticket->status_name},
                                       {"link", written.link ? link_json(*written.link) : json()},
                                       {"ticket", tickets::ticket_json(*written.ticket, ctx.now())}}}});
}

// The app tells of an issue's change: signed with the shared secret over the timestamp and the raw
// body, and at most five minutes old, so neither a forged nor a replayed old call is taken.
http::response webhook(context& ctx) {
    const auto& secret = ctx.svc.config.projects_webhook_secret;
    // An empty secret switches the route off, so no signature is ever checked against an empty
    // key.
    if (secret.empty())
        return http::error_response(404, "Webhooks from the project-tracking app are not enabled");
    auto stamp = ctx.req.header("X-Projects-Timestamp");
    auto signature = ctx.req.header("X-Projects-Signature");
    if (!stamp || !signature) return http::error_response(401, "Unsigned webhook");
    int64_t sent = 0;
    try {
        sent = std::stoll(*stamp);
    } catch (const std::exception&) {
        return http::error_response(401, "Bad webhook timestamp");
    }
    // The distance counts both ways: a stamp 300 seconds behind or ahead passes, 301 does not.
    if (std::llabs(ctx.now() - sent) > 300) return http::error_response(401, "Stale webhook");
    // Signs the header text as it arrived, not the parsed number, and the raw body, not re-written
    // JSON, since both sides must hash the same bytes.
    auto expected = webhook_signature(secret, *stamp, ctx.req.body);
    // The lengths are compared first because sodium_memcmp reads expected.size() bytes from both
    // sides; it takes the same time wherever they differ, so timing does not tell how much of a
    // guess was right.
    if (expected.size() != signature->size() ||
        sodium_memcmp(expected.data(), signature->data(), expected.size()) != 0) {
        return http::error_response(401, "Bad webhook signature");
    }
    // The body is parsed only after the signature has matched. The workspace comes from this
    // signed body, as the route has no signed-in user to take it from.
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto issue = issue_fields(*body);
    if (!body->contains("workspace_id") || !(*body)["workspace_id"].is_string() || issue.is_null()) {
        return http::error_response(400,
                                    "A webhook names the workspace_id and the issue with its key and status");
    }
    auto written = apply_remote(store(ctx), (*body)["workspace_id"].get<std::string>(),
                                issue["key"].get<std::string>(), issue_state(issue), ctx.now());
    // An issue that no link refers to is still answered with 200, with linked set to false.
    return http::json_response(
        200, {{"success", true},
              {"data", {{"linked", written.link.has_value()}, {"moved_back", written.moved_back}}}});
}

}  // namespace

void register_routes(router& r) {
    r.get("/api/organizations/{wid}/tickets/{ticket_id}/links", need("ticket", "read"), list_links);
    r.get("/api/organizations/{wid}/tickets/{ticket_id}/links/{link_id}/remote", need("ticket", "read"),
          link_details);
    r.get("/api/organizations/{wid}/projects", need("ticket", "read"), list_projects);
    r.post("/api/tickets/{ticket_id}/pass-to-project", need("ticket", "update"), pass_to_project);
    // Open to anyone because the app has no user session; the handler's signature check takes the
    // place of a permission.
    r.post("/api/integrations/projects/webhook", allow::anyone, webhook);
}

}  // namespace quelt::projects
