/*
 * Manages a workspace's SLA policies and previews the due times a policy would give. Handlers
 * check the id first, then the body, and only then call the store, passing the workspace id so
 * that a policy of another workspace is answered as not found. The preview writes nothing: it
 * loads the policy, picks a starting time, fetches a calendar if the policy counts business hours,
 * and works out both due times from the same start.
 */
#include "auth/crypto.h"
#include "tickets/business_calendar.h"
#include "tickets/route_helpers.h"
#include "tickets/routes.h"
#include "tickets/wire_values.h"
#include "tickets/workflow_body.h"

namespace quelt::tickets {
namespace {

using nlohmann::json;

workflow_store& store(context& ctx) { return ctx.svc.store.workflow(); }

// The workspace id goes out under the name organization_id, so the two names mean the same thing
// to clients of this API.
json policy_json(const sla_policy_record& p) {
    return {{"id", p.id},
            {"organization_id", p.workspace_id},
            {"name", p.name},
            {"priority", p.priority},
            {"response_time", p.response_time},
            {"resolution_time", p.resolution_time},
            {"warn_before_minutes", p.warn_before_minutes},
            {"only_in_business_hours", p.only_in_business_hours}};
}

http::response list_policies(context& ctx) {
    auto items = json::array();
    for (const auto& p : store(ctx).list_policies(ctx.workspace->id)) items.push_back(policy_json(p));
    return http::json_response(200, {{"success", true}, {"data", std::move(items)}});
}

http::response get_policy(context& ctx) {
    auto id = id_param(ctx, "policy_id", "SLA policy");
    if (!id) return id.to_response();
    auto p = store(ctx).find_policy(ctx.workspace->id, *id);
    if (!p) return http::error_response(404, "SLA policy not found");
    return http::json_response(200, {{"success", true}, {"data", policy_json(*p)}});
}

http::response create_policy(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto p = read_policy(*body);
    if (!p) return p.to_response();
    // The id and workspace are set after the body is read, so whatever a client sends for them
    // cannot decide where the policy is stored.
    p->id = new_uuid();
    p->workspace_id = ctx.workspace->id;
    store(ctx).create_policy(*p, ctx.now());
    return http::json_response(
        201, {{"success", true}, {"message", "SLA policy created"}, {"data", policy_json(*p)}});
}

http::response update_policy(context& ctx) {
    auto id = id_param(ctx, "policy_id", "SLA policy");
    if (!id) return id.to_response();
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto p = read_policy(*body);
    if (!p) return p.to_response();
    // The id comes from the path and the workspace from the context, which overrides anything read
    // from the body.
    p->id = *id;
    p->workspace_id = ctx.workspace->id;
    // The store reports whether a policy was updated, so no separate lookup is needed first. The
    // answer below is built from the policy just sent to the store, not from a fresh read.
    if (!store(ctx).update_policy(*p)) return http::error_response(404, "SLA policy not found");
    return http::json_response(
        200, {{"success", true}, {"message", "SLA policy updated"}, {"data", policy_json(*p)}});
}

http::response delete_policy(context& ctx) {
    auto id = id_param(ctx, "policy_id", "SLA policy");
    if (!id) return id.to_response();
    // Deleting the same policy twice gives a 200 and then a 404.
    if (!store(ctx).delete_policy(ctx.workspace->id, *id))
        return http::error_response(404, "SLA policy not found");
    return http::json_response(200, {{"success", true}, {"message", "SLA policy deleted"}});
}

// When a ticket opened at `from` would run out of each clock under the policy: what creation
// computes, shown to administrators before they rely on it.
http::response policy_due(context& ctx) {
    auto id = id_param(ctx, "policy_id", "SLA policy");
    if (!id) return id.to_response();
    auto p = store(ctx).find_policy(ctx.workspace->id, *id);
    if (!p) return http::error_response(404, "SLA policy not found");
    int64_t from = ctx.now();
    // An empty from, as in "?from=", counts as absent and leaves the current time in place. Text
    // that is there but cannot be parsed is refused, not replaced by now.
    if (auto text = ctx.req.query_value("from"); text && !text->empty()) {
        auto parsed = parse_iso_time(*text);
        if (!parsed) return http::error_response(400, "from must be an ISO-8601 time");
        from = *parsed;
    }
    // Stays null for a policy that runs around the clock; the lambda below tells the two ways of
    // counting apart by this pointer.
    std::shared_ptr<const business_calendar> hours;
    if (p->only_in_business_hours) {
        // The time zone and hours belong to the workspace's ticket settings, not to the policy, so
        // they are read only when the policy needs them.
        auto s = store(ctx).ticket_settings(ctx.workspace->id);
        hours = calendar_or_default(s.time_zone, s.business_hours);
    }
    auto due = [&](int minutes) {
        // Minutes are widened to 64 bits before the multiplication, which would otherwise be done
        // in int and could overflow for very large values. Around the clock, 30 minutes from 10:00
        // is from plus 1800 seconds, or 10:30; with a calendar, add_minutes places the time.
        return hours ? hours->add_minutes(from, minutes) : from + int64_t{minutes} * 60;
    };
    // The starting time is sent back as well, so a client that gave no from can see which instant
    // the due times were counted from.
    return http::json_response(200, {{"success", true},
                                     {"data",
                                      {{"from", iso_time(from)},
                                       {"only_in_business_hours", p->only_in_business_hours},
                                       {"response_due_at", iso_time(due(p->response_time))},
                                       {"resolution_due_at", iso_time(due(p->resolution_time))}}}});
}

}  // namespace

// The preview needs only the read permission because it changes nothing.
void register_sla_routes(router& r) {
    r.get("/api/sla-policies", need("sla_policy", "read"), list_policies);
    r.post("/api/sla-policies", need("sla_policy", "create"), create_policy);
    r.get("/api/sla-policies/{policy_id}", need("sla_policy", "read"), get_policy);
    r.put("/api/sla-policies/{policy_id}", need("sla_policy", "update"), update_policy);
    r.del("/api/sla-policies/{policy_id}", need("sla_policy", "delete"), delete_policy);
    r.get("/api/sla-policies/{policy_id}/due", need("sla_policy", "read"), policy_due);
}

}  // namespace quelt::tickets
