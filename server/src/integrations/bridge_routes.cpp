#include "auth/crypto.h"
#include "integrations/api_tokens.h"
#include "integrations/automations.h"
#include "integrations/event_bridge.h"
#include "integrations/routes.h"
#include "tickets/wire_values.h"

namespace quelt::integrations {
namespace {

using nlohmann::json;

constexpr int recent = 50;

bridge_store& store(context& ctx) { return ctx.svc.store.bridge(); }
const std::string& ws(const context& ctx) { return ctx.workspace->id; }

http::response data(json d) { return http::json_response(200, {{"success", true}, {"data", std::move(d)}}); }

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
    auto* bridge = running_bridge();
    json d{{"broker_configured", !ctx.svc.config.broker.url.empty()},
           {"broker_connected", bridge && bridge->connected()},
           {"outbox", {{"published", c.published}, {"pending", c.pending}, {"failed", c.failed}}},
           {"supported_scopes", scope_catalogue()}};
    d["recent_failures"] = std::move(failures);
    return data(std::move(d));
}

json rule_json(const automation_rule& r) {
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
    auto key = body->value("action_key", json("")).is_string() ? body->value("action_key", "") : "";
    const json* action = find_action(key);
    if (!action) return http::error_response(422, "Unknown action");
    auto source_app = body->value("source_app", json("")).is_string() ? body->value("source_app", "") : "";
    auto event_type =
        body->value("source_event_type", json("")).is_string() ? body->value("source_event_type", "") : "";
    json errors = json::object();
    auto listed = [](const json& list, const std::string& v) {
        return std::find(list.begin(), list.end(), v) != list.end();
    };
    if (!listed((*action)["source_apps"], source_app)) errors["source_app"] = "Not a source of this action";
    if (!listed((*action)["event_types"], event_type))
        errors["source_event_type"] = "Not an event of this action";
    auto checked = check_config(ctx.svc, ws(ctx), *action, body->value("config", json::object()));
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
    r.config = checked.config.dump();
    r.enabled = body->value("enabled", json(false)) == true;
    r.created_at = r.updated_at = ctx.now();
    auto saved = store(ctx).save_rule(r);
    return http::json_response(
        200, {{"success", true}, {"message", "Automation saved"}, {"data", rule_json(saved)}});
}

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

// The maker's apps this authentication server serves; ids are fixed.
struct app_entry {
    const char* id;
    const char* slug;
    const char* name;
    const char* description;
    std::vector<std::string> events;
};

const std::vector<app_entry>& catalogue() {
    static const std::vector<app_entry> apps{
        {"3c9e2a17-8b4d-4f61-a2c5-7e0d9b3f1a26",
         "sitekit",
         "Quelt Sites",
         "Websites with forms and a shop.",
         {"form.submitted", "order.created"}},
        {"b8d1f4e2-6a3c-4d97-8e15-2f7a0c9b4d63",
         "quelt-projects",
         "QueltProjects",
         "Projects, issues and boards.",
         {"issue.created", "issue.closed"}},
    };
    return apps;
}

http::response list_apps(context& ctx) {
    auto connected = store(ctx).connected_apps(ws(ctx));
    auto self = ctx.svc.config.app_id;
    auto is_connected = [&](const std::string& id) {
        return std::find(connected.begin(), connected.end(), id) != connected.end();
    };
    json apps = json::array();
    json self_links = json::array();
    for (const auto& a : catalogue())
        if (is_connected(a.id)) self_links.push_back(a.id);
    apps.push_back({{"app_id", self},
                    {"name", "QueltDesk"},
                    {"slug", "quelt-desk"},
                    {"logo_url", nullptr},
                    {"description", "This helpdesk."},
                    {"connect",
                     {{"connected_app_ids", self_links},
                      {"available", true},
                      {"connected", false},
                      {"connectable", false},
                      {"event_types", {"NEW_TICKET", "NEW_MESSAGE", "TICKET_STATUS", "TICKET_ASSIGNED"}},
                      {"scopes", scope_catalogue()},
                      {"granted_scopes", scope_catalogue()}}}});
    for (const auto& a : catalogue()) {
        bool on = is_connected(a.id);
        apps.push_back({{"app_id", a.id},
                        {"name", a.name},
                        {"slug", a.slug},
                        {"logo_url", nullptr},
                        {"description", a.description},
                        {"connect",
                         {{"connected_app_ids", on ? json::array({self}) : json::array()},
                          {"available", true},
                          {"connected", on},
                          {"connectable", true},
                          {"event_types", a.events},
                          {"scopes", {"desk.tickets.read", "desk.tickets.write"}},
                          {"granted_scopes",
                           on ? json::array({"desk.tickets.read", "desk.tickets.write"}) : json::array()}}}});
    }
    return http::json_response(200, {{"success", true}, {"data", {{"apps", std::move(apps)}}}});
}

http::response switch_app(context& ctx, bool connect) {
    if (!ctx.membership->is_owner)
        return http::error_response(403, "Only a workspace owner can connect apps.");
    const auto& id = ctx.param("app_id");
    bool known = false;
    for (const auto& a : catalogue()) known = known || id == a.id;
    if (!known) return http::error_response(404, "App not found");
    store(ctx).set_connected(ws(ctx), id, connect, ctx.now());
    return http::json_response(200, {{"success", true}, {"message", connect ? "Connected" : "Disconnected"}});
}

}  // namespace

void register_bridge_routes(router& r) {
    const std::string base = "/api/organizations/{wid}";
    r.get(base + "/integration-status", need("organization", "read"), status);
    r.get(base + "/integration-rules/actions", need("organization", "read"), list_actions);
    r.get(base + "/integration-rules", need("organization", "read"), list_rules);
    r.put(base + "/integration-rules", need("organization", "update"), save_rule);
    r.del(base + "/integration-rules/{rule_id}", need("organization", "update"), remove_rule);
    r.get(base + "/integration-rules/deliveries", need("organization", "read"), list_deliveries);
    // Switching is for owners only, checked in the handler; any member sees the catalogue.
    r.get("/api/organization/{wid}/connect/apps", allow::member, list_apps);
    r.post("/api/organization/{wid}/connect/apps/{app_id}/connections", allow::member,
           [](context& ctx) { return switch_app(ctx, true); });
    r.del("/api/organization/{wid}/connect/apps/{app_id}/connections", allow::member,
          [](context& ctx) { return switch_app(ctx, false); });
}

}  // namespace quelt::integrations
