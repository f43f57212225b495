#include "app/paging.h"
#include "team/routes.h"

namespace quelt::team {
namespace {

// The inbox loads the whole directory for its assignee filter in one page.
constexpr int max_agents_page = 200;
constexpr size_t max_search = 200;

std::string trimmed(const std::string& text) {
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

nlohmann::json agent_json(const agent_record& a) {
    auto optional = [](const std::optional<std::string>& v) {
        return v ? nlohmann::json(*v) : nlohmann::json();
    };
    return {{"id", a.id},
            {"user_id", a.id},
            {"email", a.email},
            {"name", a.name},
            {"user_name", a.name},
            {"username", a.username},
            {"role_id", optional(a.role_id)},
            {"role_name", a.is_owner && !a.role_name ? nlohmann::json("Owner") : optional(a.role_name)},
            {"participant_type", 2},
            {"is_owner", a.is_owner}};
}

http::response list_agents(context& ctx) {
    auto p = read_paging(ctx.req, 20, max_agents_page);
    if (!p) return p.to_response();
    auto q = trimmed(ctx.req.query_value("q").value_or(""));
    if (q.size() > max_search) return http::error_response(400, "q must be at most 200 characters");
    auto found = ctx.svc.store.team().list_agents(ctx.workspace->id, q, p->page, p->limit);
    auto items = nlohmann::json::array();
    for (const auto& a : found.items) items.push_back(agent_json(a));
    return http::json_response(200, list_envelope(std::move(items), *p, found.total));
}

}  // namespace

void register_routes(router& r) { r.get("/api/organizations/{wid}/agent", guard::workspace, list_agents); }

}  // namespace quelt::team
