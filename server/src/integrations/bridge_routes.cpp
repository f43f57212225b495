/*
 * Answers HTTP requests about a workspace's event outbox, its automation rules and the deliveries
 * recorded for it. The handlers take the workspace from the context and read or write through the
 * shared bridge_store, while the broker's state comes from the live event_bridge. Saving a rule is
 * the longest path: find the action, gather the field errors, let check_config turn the
 * configuration into its stored form, then save. Registering these routes registers the catalogue
 * routes too.
 */
#include "auth/crypto.h"
#include "integrations/api_tokens.h"
#include "integrations/automations.h"
#include "integrations/event_bridge.h"
#include "integrations/routes.h"
#include "tickets/wire_values.h"

namespace quelt::integrations {
namespace {

using nlohmann::json;

// Upper limit on the deliveries one request returns; there is no paging.
constexpr int recent = 50;

bridge_store& store(context& ctx) { return ctx.svc.store.bridge(); }
const std::string& ws(const context& ctx) { return ctx.workspace->id; }

http::response data(json d) { return http::json_response(200, {{"success", true}, {"data", std::move(d)}}); }

// Combines stored outbox counts with the state of the bridge in this process. The subject shown
// for a failure is put together here from the row: prefix "p", workspace "w", type "NEW_TICKET"
// and seq 7 give "p.w.NEW_TICKET #7".
http::response status(context& ctx) {
    auto c = store(ctx).counts(ws(ctx));
    json failures = json::array();
    const auto& prefix = ctx.svc.config.broker.subject_prefix;
    for (const auto& f : store(ctx).recent_failures(ws(ctx), 20)) {
        failures.push_back(
            {{"event_type", f.event_type},
             {"subject", prefix + "." + f.workspace_id + "." + f.event_type + " #" + std::to_string(f.seq)},
             {"attempt_count", f.attempt_count},
             {"last_error", f.last_error},
             {"updated_at", tickets::iso_time(f.updated_at)}});
    }
    // Null while no event_bridge exists, so the pointer is tested before connected() is called and
    // the answer is then false.
    auto* bridge = running_bridge();
    json d{{"broker_configured", !ctx.svc.config.broker.url.empty()},
           {"broker_connected", bridge && bridge->connected()},
           {"outbox", {{"published", c.published}, {"pending", c.pending}, {"failed", c.failed}}},
           {"supported_scopes", scope_catalogue()}};
    d["recent_failures"] = std::move(failures);
    return data(std::move(d));
}

json rule_json(const automation_rule& r) {
    // Parsing with exceptions off gives a discarded value for broken text. That is not an object,
    // so the rule is still listed, with an empty configuration, instead of failing the whole list.
    auto config = json::parse(r.config, nullptr, false);
    return {{"id", r.id},
            {"action_key", r.action_key},
            {"source_app", r.source_app},
            {"source_event_type", r.source_event_type},
            {"enabled", r.enabled},
            {"config", config.is_object() ? config : json::object()},
            {"updated_at", tickets::iso_time(r.updated_at)}};
}

http::response list_actions(context& ctx) { return data(automation_actions()); }

http::response list_rules(context& ctx) {
    json out = json::array();
    for (const auto& r : store(ctx).rules(ws(ctx))) out.push_back(rule_json(r));
    return data(std::move(out));
}

http::response save_rule(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    // Fetched as json first, because asking value() for a string throws when the field holds
    // another type. A number or null thus becomes "" and ends in the 422 below.
    auto key = body->value("action_key", json("")).is_string() ? body->value("action_key", "") : "";
    const json* action = find_action(key);
    if (!action) return http::error_response(422, "Unknown action");
    auto source_app = body->value("source_app", json("")).is_string() ? body->value("source_app", "") : "";
    auto event_type =
        body->value("source_event_type", json("")).is_string() ? body->value("source_event_type", "") : "";
    // Errors are gathered rather than returned one by one, so the client can mark all wrong fields
    // after a single request.
    json errors = json::object();
    auto listed = [](const json& list, const std::string& v) {
        return std::find(list.begin(), list.end(), v) != list.end();
    };
    if (!listed((*action)["source_apps"], source_app)) errors["source_app"] = "Not a source of this action";
    if (!listed((*action)["event_types"], event_type))
        errors["source_event_type"] = "Not an event of this action";
    auto checked = check_config(ctx.svc, ws(ctx), *action, body->value("config", json::object()));
    // A message from check_config replaces one already set under the same field name.
    for (const auto& [field, message] : checked.errors) errors[field] = message;
    if (!errors.empty())
        return http::json_response(422, {{"success", false},
                                         {"message", "Check the highlighted fields."},
                                         {"errors", {{"fields", errors}}}});
    automation_rule r;
    r.id = new_uuid();
    r.workspace_id = ws(ctx);
    r.action_key = key;
    r.source_app = source_app;
    r.source_event_type = event_type;
    // The checked form is stored, not the client's own json.
    r.config = checked.config.dump();
    // Only a JSON true enables the rule; a missing field, 1 or "true" leaves it disabled.
    r.enabled = body->value("enabled", json(false)) == true;
    r.created_at = r.updated_at = ctx.now();
    // The reply is built from what the store hands back, not from r, so the client sees the rule
    // as the store settled it.
    auto saved = store(ctx).save_rule(r);
    return http::json_response(
        200, {{"success", true}, {"message", "Automation saved"}, {"data", rule_json(saved)}});
}

// The workspace id goes to the store together with the rule id, and a false answer becomes a 404.
http::response remove_rule(context& ctx) {
    if (!store(ctx).delete_rule(ws(ctx), ctx.param("rule_id")))
        return http::error_response(404, "Automation not found");
    return http::json_response(200, {{"success", true}, {"message", "Automation removed"}});
}

http::response list_deliveries(context& ctx) {
    json out = json::array();
    for (const auto& d : store(ctx).deliveries(ws(ctx), recent))
        out.push_back({{"id", d.id},
                       {"source_ref", d.source_ref},
                       {"event_type", d.event_type},
                       {"source_app", d.source_app},
                       {"outcome", d.outcome},
                       {"error", d.error},
                       {"target_ref", d.target_ref},
                       {"processed_at", tickets::iso_time(d.processed_at)}});
    return data(std::move(out));
}

}  // namespace

// Reading needs the organization "read" permission, and changing rules needs "update". PUT goes to
// the collection without a rule id, since save_rule makes the id itself.
void register_bridge_routes(router& r) {
    const std::string base = "/api/organizations/{wid}";
    r.get(base + "/integration-status", need("organization", "read"), status);
    r.get(base + "/integration-rules/actions", need("organization", "read"), list_actions);
    r.get(base + "/integration-rules", need("organization", "read"), list_rules);
    r.put(base + "/integration-rules", need("organization", "update"), save_rule);
    r.del(base + "/integration-rules/{rule_id}", need("organization", "update"), remove_rule);
    r.get(base + "/integration-rules/deliveries", need("organization", "read"), list_deliveries);
    register_catalogue_routes(r);
}

}  // namespace quelt::integrations
