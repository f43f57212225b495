/*
 * Matches a request to a route, checks the route's access rule and only then runs its handler.
 * Registration feeds both the matching table and a plain list, from which describe_routes prints
 * the access rules. The context built in dispatch carries what the guards learn about the user and
 * workspace on to the handler.
 */
#include "app/router.h"

#include <nlohmann/json.hpp>

#include "app/guards.h"
#include "http/url.h"

namespace quelt {
namespace {

const char* guard_name(guard g) {
    switch (g) {
        case guard::none:
            return "none";
        case guard::user:
            return "user";
        case guard::workspace:
            return "workspace";
        case guard::ticket:
            return "ticket";
    }
    return "?";
}

// Returns nothing to let the request through, or the response that refuses it. The steps build on
// each other: the user is stored first, then the workspace and membership are filled in, and the
// permission is judged against that membership.
std::optional<http::response> check_access(const access& need, context& ctx) {
    if (need.g == guard::none) return std::nullopt;
    auto who = resolve_user(ctx.req, ctx.svc);
    if (!who) return who.to_response();
    ctx.user = std::move(*who);
    if (need.g == guard::user) return std::nullopt;
    // A route with the ticket guard must name its path parameter ticket_id.
    auto in = need.g == guard::ticket ? resolve_ticket_workspace(ctx, ctx.param("ticket_id"))
                                      : resolve_workspace(ctx);
    if (!in) return in.to_response();
    if (need.needs_permission() && !permitted(ctx, need.resource, need.action)) {
        auto no = missing_permission(need.resource, need.action);
        return http::error_response(no.status, no.message);
    }
    return std::nullopt;
}

}  // namespace

void router::add(std::string method, std::string_view pattern, access a, handler h) {
    // Copies the method, because the next line moves it away.
    m_entries.push_back({method, std::string(pattern), a});
    m_table.add(std::move(method), pattern, route{a, std::move(h)});
}

http::response router::dispatch(const http::request& req, services& svc) const {
    auto segments = http::split_path(req.path);
    if (!segments) return http::error_response(400, "Malformed path");
    auto found = m_table.find(req.method, *segments);
    if (!found.value) {
        // No method fits this path at all, which is a 404; a path known under other methods gets a
        // 405 listing them, such as "GET, PUT".
        if (found.allowed_methods.empty()) return http::error_response(404, "Not found");
        auto res = http::error_response(405, "Method not allowed");
        std::string allow;
        for (const auto& m : found.allowed_methods) allow += (allow.empty() ? "" : ", ") + m;
        res.set_header("Allow", allow);
        return res;
    }
    context ctx{req, found.params, svc, std::nullopt, std::nullopt, std::nullopt};
    if (auto refused = check_access(found.value->need, ctx)) return std::move(*refused);
    return found.value->h(ctx);
}

std::string describe_routes(const router& r) {
    auto rows = nlohmann::json::array();
    for (const auto& e : r.entries()) {
        // A route that needs no permission gets a null there.
        rows.push_back({{"method", e.method},
                        {"path", e.pattern},
                        {"guard", guard_name(e.need.g)},
                        {"permission", e.need.needs_permission() ? nlohmann::json(e.need.permission())
                                                                 : nlohmann::json()}});
    }
    return rows.dump(1);
}

}  // namespace quelt
