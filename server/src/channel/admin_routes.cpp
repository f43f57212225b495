/*
 * Serves the JSON endpoints through which platform operators inspect and subscribe the WhatsApp
 * webhook and assign business numbers to workspaces, plus one that shows a ticket's replies and
 * their delivery attempts. Each operator handler starts with refuse_non_operator and returns its
 * response if there is one. Handlers that need the Graph API then build a client inside a job on
 * the operator_calls pool and wait for its result; the others work on the store directly.
 */
#include <algorithm>

#include "app/paging.h"
#include "async/worker_pool.h"
#include "channel/graph_client.h"
#include "channel/recent_texts.h"
#include "channel/routes.h"
#include "channel/webhook_status.h"
#include "http/url.h"

namespace quelt::channel {
namespace {

using nlohmann::json;

// Formats seconds since the epoch as UTC, so 0 becomes 1970-01-01T00:00:00Z. gmtime_r fills a
// local struct, which keeps this usable from several threads at once, unlike gmtime with its
// shared buffer.
std::string iso_time(int64_t t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

json optional_time(const std::optional<int64_t>& t) { return t ? json(iso_time(*t)) : json(nullptr); }

// The webhook is the server's, shared by every workspace on the business account: only platform
// operators may see or change it.
std::optional<http::response> refuse_non_operator(context& ctx) {
    // ctx.user is dereferenced without a check, so a handler calling this must be registered with
    // a rule that requires a signed-in user.
    if (ctx.svc.store.channel().is_platform_operator(ctx.user->user_id)) return std::nullopt;
    return http::error_response(403,
                                "Only platform operators can manage the WhatsApp webhook on this server");
}

// The operators' calls to Meta wait on their own few threads, each call bounded by the client's
// timeout: a slow or silent Graph API holds none of the network threads, and a pile of such calls is
// refused (503) rather than queued without end.
async::worker_pool& operator_calls() {
    // Two workers with up to six calls waiting. The pool is never deleted, so no static destructor
    // tears it down at exit while a call is still running.
    static auto* pool = new async::worker_pool(2, 6);
    return *pool;
}

// Calls to Meta from an operator's request give up sooner than replies do: someone is waiting.
constexpr std::chrono::seconds operator_timeout{8};

http::response status(context& ctx) {
    if (auto refused = refuse_non_operator(ctx)) return *refused;
    const auto& config = ctx.svc.config.whatsapp;
    // The job borrows config by reference, which works because offload returns the job's result
    // and so the handler outlasts it. The client is created and used entirely on the worker.
    auto data = async::offload(operator_calls(), [&] {
        graph_client graph(config, operator_timeout);
        return webhook_status(config, graph);
    });
    return http::json_response(200, {{"success", true}, {"data", std::move(data)}});
}

http::response subscribe(context& ctx) {
    if (auto refused = refuse_non_operator(ctx)) return *refused;
    const auto& config = ctx.svc.config.whatsapp;
    // An empty failure means the subscription succeeded; status stays null otherwise.
    struct outcome {
        std::string failure;
        json status;
    };
    auto done = async::offload(operator_calls(), [&] {
        graph_client graph(config, operator_timeout);
        outcome out{subscribe_webhook(config, graph), nullptr};
        // The status is read again in the same job, after subscribing, so the operator sees the
        // new state without taking a second place in the queue.
        if (out.failure.empty()) out.status = webhook_status(config, graph);
        return out;
    });
    if (!done.failure.empty()) {
        // The failure text does not tell the causes apart, so the configuration is examined again
        // to choose the code: 409 when this server's own settings are incomplete, 502 when the
        // call to Meta failed.
        bool unconfigured = !configuration_problems(config).empty();
        return http::error_response(unconfigured ? 409 : 502, done.failure);
    }
    return http::json_response(
        200, {{"success", true}, {"message", "Webhook subscribed"}, {"data", std::move(done.status)}});
}

http::response events(context& ctx) {
    if (auto refused = refuse_non_operator(ctx)) return *refused;
    int limit = 20;
    if (auto given = ctx.req.query_value("limit")) {
        // stoi throws both when no number can be read and when it does not fit an int, so "abc"
        // and "99999999999" each get 400. The range check below then refuses 0 and 101.
        try {
            limit = std::stoi(*given);
        } catch (...) {
            return http::error_response(400, "limit must be a number");
        }
        if (limit < 1 || limit > 100) return http::error_response(400, "limit must be between 1 and 100");
    }
    json items = json::array();
    for (const auto& m : ctx.svc.store.channel().recent_inbound(limit)) {
        // The text and profile name are looked up by message id in customer_texts(), apart from
        // the stored row. When nothing is remembered for the id, both are sent as null and the row
        // is still listed.
        auto remembered = customer_texts().find(m.provider_message_id);
        json row = {{"provider_message_id", m.provider_message_id},
                    {"phone_number_id", m.phone_number_id},
                    {"sent_at", iso_time(m.sent_at)},
                    {"received_at", iso_time(m.received_at)},
                    {"message_type", m.message_type},
                    {"mobile", m.mobile},
                    {"profile_name", remembered && remembered->profile_name ? json(*remembered->profile_name)
                                                                            : json(nullptr)},
                    {"text", remembered && remembered->text ? json(*remembered->text) : json(nullptr)},
                    {"reply_status", m.reply_status ? json(*m.reply_status) : json(nullptr)},
                    {"processed_at", optional_time(m.processed_at)},
                    {"ticket_id", m.ticket_id ? json(*m.ticket_id) : json(nullptr)}};
        items.push_back(std::move(row));
    }
    return http::json_response(200, {{"success", true}, {"data", std::move(items)}});
}

// Meta's phone number ids are digits; anything else is a typing slip, refused before it is stored.
bool valid_phone_number_id(const std::string& id) {
    // The empty check is needed because all_of is true for an empty range. Comparing with '0' and
    // '9' directly keeps the test independent of the locale.
    return !id.empty() && id.size() <= 32 &&
           std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

json route_json(const channel_route& r) {
    return {{"phone_number_id", r.phone_number_id},
            {"workspace_id", r.workspace_id},
            {"workspace_nick", r.workspace_nick},
            {"workspace_name", r.workspace_name},
            {"created_at", iso_time(r.created_at)}};
}

http::response list_routes(context& ctx) {
    if (auto refused = refuse_non_operator(ctx)) return *refused;
    json items = json::array();
    for (const auto& r : ctx.svc.store.channel().routes()) items.push_back(route_json(r));
    return http::json_response(200, {{"success", true}, {"data", std::move(items)}});
}

// Which workspace a business number's customers reach; a later PUT moves the number.
http::response put_route(context& ctx) {
    if (auto refused = refuse_non_operator(ctx)) return *refused;
    const auto& number = ctx.param("phone_number_id");
    if (!valid_phone_number_id(number))
        return http::error_response(400, "A phone number id is Meta's id of the number: digits only");
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    if (!body->contains("workspace") || !(*body)["workspace"].is_string())
        return http::error_response(400, "workspace must be the workspace's short name or id");
    // The value is tried as a short name exactly as given, and only then as an id in lower case.
    // If it fits one workspace's short name and another's id, the short name wins.
    auto name = (*body)["workspace"].get<std::string>();
    auto& workspaces = ctx.svc.store.workspaces();
    auto ws = workspaces.find_workspace_by_nick(name);
    if (!ws) ws = workspaces.find_workspace(http::ascii_lower(name));
    if (!ws) return http::error_response(404, "No workspace is called \"" + name + "\"");
    ctx.svc.store.channel().set_route(number, ws->id, ctx.now());
    // The route is read back from the store because the answer needs the workspace's names and the
    // stored creation time, which set_route is not given here.
    for (const auto& r : ctx.svc.store.channel().routes()) {
        if (r.phone_number_id == number)
            return http::json_response(
                200, {{"success", true}, {"message", "Route saved"}, {"data", route_json(r)}});
    }
    // Reached when the number is not in the list just read, for instance because another operator
    // removed the route in between.
    return http::error_response(500, "The route was not kept");
}

http::response delete_route(context& ctx) {
    if (auto refused = refuse_non_operator(ctx)) return *refused;
    // The number's form is not checked here: one that was never stored simply finds no route and
    // gets 404.
    if (!ctx.svc.store.channel().remove_route(ctx.param("phone_number_id")))
        return http::error_response(404, "No route for this number");
    return http::json_response(200, {{"success", true}, {"message", "Route removed"}});
}

// A WhatsApp ticket's replies on their way to the customer, with every attempt.
http::response ticket_deliveries(context& ctx) {
    const auto& id = ctx.param("ticket_id");
    // This check must come before the replies are read: it passes the caller's workspace and user,
    // while ticket_replies below is given only the ticket id. Both calls lower-case the id, so
    // they look up the same ticket.
    if (!ctx.svc.store.tickets().find_ticket(ctx.workspace->id, http::ascii_lower(id), ctx.user->user_id))
        return http::error_response(404, "Ticket not found");
    auto& store = ctx.svc.store.channel();
    json replies = json::array();
    for (const auto& o : store.ticket_replies(http::ascii_lower(id))) {
        json attempts = json::array();
        for (const auto& a : store.attempts(o.id)) {
            attempts.push_back({{"started_at", iso_time(a.started_at)},
                                {"finished_at", optional_time(a.finished_at)},
                                {"http_status", a.http_status ? json(*a.http_status) : json(nullptr)},
                                {"outcome", a.outcome},
                                {"detail", a.detail}});
        }
        // from_bot is derived, not stored: a reply tied to an inbound message counts as the bot's.
        // The optional fields are sent as null rather than left out, so every reply has the same
        // keys.
        replies.push_back(
            {{"id", o.id},
             {"message_id", o.message_id ? json(*o.message_id) : json(nullptr)},
             {"from_bot", o.inbound_id.has_value()},
             {"body", o.body},
             {"state", o.state},
             {"attempts", std::move(attempts)},
             {"provider_message_id", o.provider_message_id ? json(*o.provider_message_id) : json(nullptr)},
             {"last_error", o.last_error ? json(*o.last_error) : json(nullptr)}});
    }
    return http::json_response(200, {{"success", true}, {"data", {{"replies", std::move(replies)}}}});
}

}  // namespace

// Declared outside the unnamed namespace on purpose: inside it, this would name a different
// function, local to this source file, and the link would fail.
void register_webhook_routes(router& r);

// The admin routes ask only for a signed-in user; the operator check is made inside each handler.
// A new admin handler must therefore call refuse_non_operator itself, or any signed-in user could
// reach it. The ticket route is guarded by a permission instead.
void register_routes(router& r) {
    register_webhook_routes(r);
    r.get("/api/admin/whatsapp/webhook", allow::signed_in, status);
    r.post("/api/admin/whatsapp/webhook/subscribe", allow::signed_in, subscribe);
    r.get("/api/admin/whatsapp/webhook/events", allow::signed_in, events);
    r.get("/api/admin/whatsapp/routes", allow::signed_in, list_routes);
    r.put("/api/admin/whatsapp/routes/{phone_number_id}", allow::signed_in, put_route);
    r.del("/api/admin/whatsapp/routes/{phone_number_id}", allow::signed_in, delete_route);
    r.get("/api/tickets/{ticket_id}/whatsapp", need("ticket", "read"), ticket_deliveries);
}

}  // namespace quelt::channel
