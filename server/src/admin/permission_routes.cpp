/*
 * Serves two read-only lists of permissions, the whole catalogue and those of the caller in the
 * current workspace, both written in the same JSON form.
 */
#include "admin/routes.h"

namespace quelt::admin {
namespace {

// Moves the strings out of the record, so the caller must not read it afterwards.
nlohmann::json permission_json(permission_record&& p) {
    nlohmann::json out = nlohmann::json::object();
    out["id"] = std::move(p.id);
    out["resource"] = std::move(p.resource);
    out["action"] = std::move(p.action);
    return out;
}

http::response catalogue(context& ctx) {
    auto list = nlohmann::json::array();
    for (auto& p : ctx.svc.store.workspaces().permission_catalogue())
        list.push_back(permission_json(std::move(p)));
    nlohmann::json body = {{"success", true}};
    body["data"] = std::move(list);
    return http::json_response(200, body);
}

// Reads workspace and membership unchecked, which holds because the route is registered with
// allow::member. is_owner is sent beside the list since permitted() lets an owner through whatever
// the role holds.
http::response my_permissions(context& ctx) {
    auto list = nlohmann::json::array();
    for (auto& p : ctx.svc.store.workspaces().member_permissions(ctx.workspace->id, ctx.user->user_id)) {
        list.push_back(permission_json(std::move(p)));
    }
    nlohmann::json body = {{"success", true}, {"data", {{"is_owner", ctx.membership->is_owner}}}};
    body["data"]["permissions"] = std::move(list);
    return http::json_response(200, body);
}

}  // namespace

void register_routes(router& r) {
    r.get("/api/permissions", allow::signed_in, catalogue);
    r.get("/api/permissions/me", allow::member, my_permissions);
}

}  // namespace quelt::admin
