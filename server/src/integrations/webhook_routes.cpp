/*
 * Manages an organization's webhook endpoints and shows what became of their deliveries. Creating
 * an endpoint validates its address and event types, then stores it with a fresh signing secret
 * that appears in that one answer. The sending happens elsewhere, on the threads of
 * webhook_sender; the handlers here read its recorded results or queue a delivery again and wake
 * the senders. Each store call is given the caller's workspace id.
 */
#include <algorithm>

#include "auth/crypto.h"
#include "integrations/routes.h"
#include "integrations/webhooks.h"
#include "storage/bridge_store.h"
#include "tickets/wire_values.h"

namespace quelt::integrations {
namespace {

using nlohmann::json;

// The event names an endpoint may subscribe to. The same list validates new endpoints and is sent
// with the endpoint listing, so a client can offer exactly what create_endpoint accepts.
const std::vector<std::string>& event_catalogue() {
    static const std::vector<std::string> types{"NEW_TICKET",      "NEW_MESSAGE",       "TICKET_STATUS",
                                                "TICKET_ASSIGNED", "TICKET_UPDATED",    "SLA_NEARING",
                                                "SLA_BREACH",      "PARTICIPANT_ADDED", "CUSTOMER_ENQUIRY"};
    return types;
}

webhook_store& store(context& ctx) { return ctx.svc.store.webhooks(); }
const std::string& ws(const context& ctx) { return ctx.workspace->id; }

// The secret is left out here because listings use this view; create_endpoint adds it to its own
// answer.
json endpoint_json(const webhook_endpoint& e) {
    return {{"id", e.id},
            {"url", e.url},
            {"event_types", e.event_types},
            {"created_at", tickets::iso_time(e.created_at)}};
}

http::response list_endpoints(context& ctx) {
    json out = json::array();
    for (const auto& e : store(ctx).endpoints(ws(ctx))) out.push_back(endpoint_json(e));
    return http::json_response(
        200, {{"success", true}, {"data", std::move(out)}, {"event_types", event_catalogue()}});
}

http::response create_endpoint(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    webhook_endpoint e;
    e.url = body->value("url", json("")).is_string() ? body->value("url", "") : "";
    // This resolves the host name, so the request waits for DNS. No pin is asked for, because
    // deliver checks the address again before each attempt and pins the result it gets then.
    if (auto problem = webhook_url_problem(e.url, ctx.svc.config.webhooks_to_private); !problem.empty())
        return http::error_response(422, problem);
    if (!body->contains("event_types") || !(*body)["event_types"].is_array() ||
        (*body)["event_types"].empty())
        return http::error_response(422, "Choose at least one event type");
    for (const auto& t : (*body)["event_types"]) {
        const auto& all = event_catalogue();
        // The is_string test must stay first, since get<std::string>() throws on any other type.
        if (!t.is_string() || std::find(all.begin(), all.end(), t.get<std::string>()) == all.end())
            return http::error_response(422, "Unknown event type");
        // Repeats are dropped and the client's order is kept: [NEW_TICKET, SLA_BREACH, NEW_TICKET]
        // is stored as [NEW_TICKET, SLA_BREACH].
        if (std::find(e.event_types.begin(), e.event_types.end(), t) == e.event_types.end())
            e.event_types.push_back(t);
    }
    // With 19 endpoints one more is accepted; with 20 the request is refused.
    if (store(ctx).endpoints(ws(ctx)).size() >= 20)
        return http::error_response(422, "At most 20 webhook endpoints");
    e.id = new_uuid();
    e.workspace_id = ws(ctx);
    e.secret = "whsec_" + random_token(24);
    e.created_at = ctx.now();
    store(ctx).create_endpoint(e);
    auto data = endpoint_json(e);
    // The receiver needs this value to check signatures, and endpoint_json never shows it, so it
    // has to be saved from this answer.
    data["secret"] = e.secret;
    return http::json_response(201,
                               {{"success", true}, {"message", "Webhook added"}, {"data", std::move(data)}});
}

http::response delete_endpoint(context& ctx) {
    if (!store(ctx).delete_endpoint(ws(ctx), ctx.param("endpoint_id")))
        return http::error_response(404, "Webhook not found");
    return http::json_response(200, {{"success", true}, {"message", "Webhook removed"}});
}

http::response list_deliveries(context& ctx) {
    json out = json::array();
    // When an attempt got no HTTP answer, deliver records no status and puts the error text in the
    // answer, so last_status is null while last_answer says why. A next attempt time is shown just
    // for pending deliveries, since for the others the stored time means nothing to the client.
    for (const auto& d : store(ctx).deliveries(ws(ctx), ctx.param("endpoint_id"), 50))
        out.push_back({{"id", d.id},
                       {"event_type", d.event_type},
                       {"status", d.status},
                       {"attempt_count", d.attempt_count},
                       {"last_status", d.last_status ? json(*d.last_status) : json(nullptr)},
                       {"last_answer", d.last_answer},
                       {"next_attempt_at",
                        d.status == "pending" ? json(tickets::iso_time(d.next_attempt_at)) : json(nullptr)},
                       {"created_at", tickets::iso_time(d.created_at)}});
    return http::json_response(200, {{"success", true}, {"data", std::move(out)}});
}

http::response resend(context& ctx) {
    if (!store(ctx).resend(ws(ctx), ctx.param("delivery_id"), ctx.now()))
        return http::error_response(404, "Delivery not found");
    // The hook is tested first because it may be unset: serve fills it in, while run_command
    // builds services without it. Without the wake-up the delivery would wait for a sender's next
    // one-second poll.
    if (ctx.svc.wake_bridge) ctx.svc.wake_bridge();
    return http::json_response(200, {{"success", true}, {"message", "Queued again"}});
}

}  // namespace

void register_webhook_routes(router& r) {
    const std::string base = "/api/organizations/{wid}/webhooks";
    r.get(base, need("organization", "read"), list_endpoints);
    r.post(base, need("organization", "update"), create_endpoint);
    r.del(base + "/{endpoint_id}", need("organization", "update"), delete_endpoint);
    r.get(base + "/{endpoint_id}/deliveries", need("organization", "read"), list_deliveries);
    r.post("/api/organizations/{wid}/webhook-deliveries/{delivery_id}/resend", need("organization", "update"),
           resend);
}

}  // namespace quelt::integrations
