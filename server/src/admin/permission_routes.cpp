#include "admin/routes.h"

namespace quelt::admin {
namespace {

nlohmann::json permission_json(const permission_record& p) {
    return {{"id", p.id}, {"resource", p.resource}, {"action", p.action}};
}

http::response catalogue(context& ctx) {
    auto list = nlohmann::json::array();
    for (const auto& p : ctx.svc.store.workspaces().permission_catalogue()) list.push_back(permission_json(p));
    return http::json_response(200, {{"success", true}, {"data", list}});
}

http::response my_permissions(context& ctx) {
    auto list = nlohmann::json::array();
    for (const auto& p : ctx.svc.store.workspaces().member_permissions(ctx.workspace->id, ctx.user->user_id)) {
        list.push_back(permission_json(p));
    }
    return http::json_response(
        200, {{"success", true}, {"data", {{"permissions", list}, {"is_owner", ctx.membership->is_owner}}}});
}

}  // namespace

void register_routes(router& r) {
    r.get("/api/permissions", guard::user, catalogue);
    r.get("/api/permissions/me", guard::workspace, my_permissions);
}

}  // namespace quelt::admin
