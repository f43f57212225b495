#include "app/router.h"

#include "app/guards.h"
#include "http/url.h"

namespace quelt {

void router::add(std::string method, std::string_view pattern, guard g, handler h) {
    m_table.add(std::move(method), pattern, route{g, std::move(h)});
}

http::response router::dispatch(const http::request& req, services& svc) const {
    auto segments = http::split_path(req.path);
    if (!segments) return http::error_response(400, "Malformed path");
    auto found = m_table.find(req.method, *segments);
    if (!found.value) {
        if (found.allowed_methods.empty()) return http::error_response(404, "Not found");
        auto res = http::error_response(405, "Method not allowed");
        std::string allow;
        for (const auto& m : found.allowed_methods) allow += (allow.empty() ? "" : ", ") + m;
        res.set_header("Allow", allow);
        return res;
    }
    context ctx{req, found.params, svc, std::nullopt, std::nullopt, std::nullopt};
    if (found.value->g != guard::none) {
        auto who = resolve_user(req, svc);
        if (!who) return who.to_response();
        ctx.user = std::move(*who);
    }
    if (found.value->g == guard::workspace) {
        auto access = resolve_workspace(ctx);
        if (!access) return access.to_response();
    }
    return found.value->h(ctx);
}

}  // namespace quelt
