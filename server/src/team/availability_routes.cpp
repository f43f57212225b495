/*
 * Serves the HTTP endpoints for agents' availability and their time on duty. A member reads or
 * sets their own state under /api/me, with workspace and user taken from the request context,
 * while the organization routes list the agents' state and report duty time for a requested
 * period. Each handler checks its input first, then asks the team store and wraps the result in
 * the same success/data envelope. Nothing is kept here between requests.
 */
#include "http/url.h"
#include "insights/access.h"
#include "team/routes.h"
#include "tickets/wire_values.h"

namespace quelt::team {
namespace {

using nlohmann::json;

// An absent time becomes JSON null, so the key stays in the answer instead of vanishing.
json optional_time(const std::optional<int64_t>& t) { return t ? json(tickets::iso_time(*t)) : json(); }

json availability_json(const availability_record& a) {
    return {{"available", a.available}, {"reason", a.reason}, {"changed_at", optional_time(a.changed_at)}};
}

http::response mine(context& ctx) {
    auto a = ctx.svc.store.team().availability(ctx.workspace->id, ctx.user->user_id);
    return http::json_response(200, {{"success", true}, {"data", availability_json(a)}});
}

// "offline" and "deactivated" are the service's own reasons.
bool client_reason(const std::string& r) { return r == "manual" || r == "idle" || r == "logout"; }

http::response set_mine(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto it = body->find("available");
    // find returns end() on JSON that is not an object, so such a body stops here too. Values like
    // 1 or "true" are refused, not converted.
    if (it == body->end() || !it->is_boolean())
        return http::error_response(400, "available must be true or false");
    // Stays "manual" when reason is missing or null, whether the member checks in or out.
    std::string reason = "manual";
    if (auto r = body->find("reason"); r != body->end() && !r->is_null()) {
        if (!r->is_string() || !client_reason(r->get<std::string>()))
            return http::error_response(400, "reason must be manual, idle or logout");
        reason = r->get<std::string>();
    }
    auto a = ctx.svc.store.team().set_availability(ctx.workspace->id, ctx.user->user_id, it->get<bool>(),
                                                   reason, ctx.now());
    return http::json_response(200, {{"success", true}, {"data", availability_json(a)}});
}

http::response list_availability(context& ctx) {
    auto list = json::array();
    for (const auto& e : ctx.svc.store.team().availability_list(ctx.workspace->id)) {
        // Separate from available: a checked-in member without a socket shows available true and
        // online false until duty_watch checks them out. With member_online unset, everyone shows
        // as not online.
        bool online = ctx.svc.member_online && ctx.svc.member_online(ctx.workspace->id, e.agent_id);
        list.push_back({{"agent_id", e.agent_id},
                        {"name", e.name},
                        {"email", e.email},
                        {"available", e.available},
                        {"online", online}});
    }
    return http::json_response(200, {{"success", true}, {"data", std::move(list)}});
}

http::response duty_totals(context& ctx) {
    auto p = insights::requested_period(ctx);
    if (!p) return p.to_response();
    auto list = json::array();
    for (const auto& t :
         ctx.svc.store.team().duty_totals(ctx.workspace->id, p->from(), p->until(), ctx.now()))
        list.push_back({{"agent_id", t.agent_id}, {"on_duty_seconds", t.seconds}});
    return http::json_response(200, {{"success", true}, {"data", std::move(list)}});
}

http::response duty_sessions(context& ctx) {
    auto p = insights::requested_period(ctx);
    if (!p) return p.to_response();
    auto agent = http::ascii_lower(ctx.param("agent_id"));
    // Tells an unknown agent (404) from a known one without sessions in the period (empty list).
    if (!ctx.svc.store.team().find_agent(ctx.workspace->id, agent))
        return http::error_response(404, "Agent not found");
    // Read once, so all sessions still open are measured up to the same moment.
    auto now = ctx.now();
    auto list = json::array();
    for (const auto& s :
         ctx.svc.store.team().duty_sessions(ctx.workspace->id, agent, p->from(), p->until())) {
        // Only the part inside the period counts, and an open session runs until now. With a
        // period of 1000 to 5000, now 3000 and an open session started at 500, end is 3000, the
        // start is raised to 1000 and seconds is 2000. The floor of 0 covers a session with no
        // overlap.
        auto end = std::min(s.ended_at.value_or(now), p->until());
        auto seconds = std::max<int64_t>(0, end - std::max(s.started_at, p->from()));
        // The times go out unclipped, so seconds can be less than their difference.
        list.push_back({{"id", s.id},
                        {"started_at", tickets::iso_time(s.started_at)},
                        {"ended_at", optional_time(s.ended_at)},
                        {"end_reason", s.end_reason ? json(*s.end_reason) : json()},
                        {"seconds", seconds}});
    }
    return http::json_response(200, {{"success", true}, {"data", std::move(list)}});
}

}  // namespace

void register_availability_routes(router& r) {
    r.get("/api/me/availability", allow::member, mine);
    r.put("/api/me/availability", allow::member, set_mine);
    r.get("/api/organizations/{wid}/agent-availability", need("agent", "read"), list_availability);
    r.get("/api/organizations/{wid}/duty", need("insights", "read"), duty_totals);
    r.get("/api/organizations/{wid}/duty/{agent_id}/sessions", need("insights", "read"), duty_sessions);
}

}  // namespace quelt::team
