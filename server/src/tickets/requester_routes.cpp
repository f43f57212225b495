#include "tickets/routes.h"

namespace quelt::tickets {
namespace {

constexpr int requester_limit = 20;

// People who may be added to a ticket as requesters: the workspace's individual contacts, by name
// or e-mail. The workspace comes from the workspace token when the query does not name it.
http::response list_requesters(context& ctx) {
    std::string search = ctx.req.query_value("search").value_or("");
    if (search.size() > 200) return http::error_response(400, "search is limited to 200 characters");
    auto out = nlohmann::json::array();
    for (const auto& r : ctx.svc.store.workflow().requesters(ctx.workspace->id, search, requester_limit)) {
        out.push_back({{"id", r.id}, {"user_name", r.name}, {"name", r.name}, {"email", r.email}});
    }
    return http::json_response(200, {{"success", true}, {"data", std::move(out)}});
}

}  // namespace

void register_requester_routes(router& r) {
    r.get("/api/participants/requesters", need("ticket", "read"), list_requesters);
}

}  // namespace quelt::tickets
