/*
 * Serves the HTTP endpoints that list, create, edit and delete a workspace's roles and that read
 * or replace the permissions of a role. Handlers validate the request, call the team store and
 * turn a role_change other than done into an error answer, so conflicts such as a taken name are
 * decided by the store. Setting permissions also goes through may_grant, and callers other than
 * the owner can neither delete their own role nor change its permissions here.
 */
#include <algorithm>

#include "accounts/account_rules.h"
#include "app/paging.h"
#include "auth/crypto.h"
#include "http/url.h"
#include "team/grants.h"
#include "team/routes.h"

namespace quelt::team {
namespace {

using nlohmann::json;

constexpr size_t max_name = 100;
constexpr size_t max_description = 500;

json role_json(const role_summary& r) {
    return {{"id", r.id},
            {"name", r.name},
            {"description", r.description ? json(*r.description) : json()},
            {"agent_count", r.agent_count}};
}

// name (required, trimmed, unique) and description (optional text) from the body.
http::outcome<role_summary> role_body(context& ctx, std::string id) {
    auto body = ctx.json_body();
    if (!body) return body.error();
    // operator[] on a const json must not be given a missing key, so each lookup below comes after
    // contains.
    const auto& b = *body;
    if (!b.contains("name") || !b["name"].is_string()) return http::http_error{400, "name is required"};
    // Trimmed before the checks, so a name of spaces counts as empty and outer spaces do not use
    // up the length limit.
    auto name = accounts::trimmed(b["name"].get<std::string>());
    if (name.empty()) return http::http_error{400, "The role name must not be empty"};
    if (name.size() > max_name) return http::http_error{400, "The role name must be at most 100 characters"};
    std::optional<std::string> description;
    // A missing and a null description both leave it unset, while "" is kept as an empty text.
    if (b.contains("description") && !b["description"].is_null()) {
        if (!b["description"].is_string()) return http::http_error{400, "description must be text"};
        description = b["description"].get<std::string>();
        if (description->size() > max_description)
            return http::http_error{400, "The description must be at most 500 characters"};
    }
    // The count of 0 is right for a new role, which create_role sends back; update_role does not
    // return it.
    return role_summary{std::move(id), std::move(name), std::move(description), 0};
}

http::response change_failure(role_change c) {
    // Callers come here only after ruling out done, so the 500 below is a fallback. There is no
    // default label, which lets compilers warn when a new role_change value is not handled.
    switch (c) {
        case role_change::not_found:
            return http::error_response(404, "Role not found");
        case role_change::duplicate_name:
            return http::error_response(409, "A role with this name already exists");
        case role_change::in_use:
            return http::error_response(409, "Agents hold this role: give move_to, the role they move to");
        case role_change::no_target:
            return http::error_response(400, "move_to must be another role of this workspace");
        case role_change::unknown_permission:
            return http::error_response(400, "Unknown permission id");
        case role_change::done:
            break;
    }
    return http::error_response(500, "Unexpected role change");
}

team_store& store(context& ctx) { return ctx.svc.store.team(); }
// The own-role checks in delete_role and set_role_permissions compare ids as exact text, so the
// path value is brought to one letter case first.
std::string role_param(context& ctx) { return http::ascii_lower(ctx.param("role_id")); }

http::response list_roles(context& ctx) {
    auto p = read_paging(ctx.req, 10);
    if (!p) return p.to_response();
    auto page = store(ctx).list_roles(ctx.workspace->id, p->page, p->limit);
    auto items = json::array();
    for (const auto& r : page.items) items.push_back(role_json(r));
    return http::json_response(200, list_envelope(std::move(items), *p, page.total));
}

http::response get_role(context& ctx) {
    auto role = store(ctx).find_role(ctx.workspace->id, role_param(ctx));
    if (!role) return http::error_response(404, "Role not found");
    return http::json_response(200, {{"success", true}, {"data", role_json(*role)}});
}

http::response create_role(context& ctx) {
    // The id is made here, not by the store, so the answer can show the new role without reading
    // it back.
    auto role = role_body(ctx, new_uuid());
    if (!role) return role.to_response();
    auto done = store(ctx).add_role(ctx.workspace->id, *role, ctx.now());
    if (done != role_change::done) return change_failure(done);
    return http::json_response(201,
                               {{"success", true}, {"message", "Role created"}, {"data", role_json(*role)}});
}

http::response update_role(context& ctx) {
    // The id comes from the path alone; an id in the body is ignored.
    auto role = role_body(ctx, role_param(ctx));
    if (!role) return role.to_response();
    auto done = store(ctx).update_role(ctx.workspace->id, *role);
    if (done != role_change::done) return change_failure(done);
    return http::json_response(200, {{"success", true}, {"message", "Role updated"}});
}

http::response delete_role(context& ctx) {
    auto id = role_param(ctx);
    // The owner is exempt, and a membership without a role has nothing to compare.
    if (ctx.membership->role_id && *ctx.membership->role_id == id && !ctx.membership->is_owner)
        return http::error_response(403, "You cannot delete your own role");
    std::optional<std::string> move_to;
    // An empty move_to counts as absent, so the store is not asked to move agents to a role with
    // an empty id.
    if (auto m = ctx.req.query_value("move_to"); m && !m->empty()) move_to = http::ascii_lower(*m);
    auto done = store(ctx).delete_role(ctx.workspace->id, id, move_to);
    if (done == role_change::in_use) {
        // role_change carries no number, so the role is read again to tell the client how many
        // agents must move. If it is gone by then, the count is 0.
        auto held = store(ctx).find_role(ctx.workspace->id, id);
        auto n = held ? held->agent_count : 0;
        auto res = http::json_response(
            409, {{"success", false},
                  {"message",
                   std::to_string(n) + " agents hold this role: move them to another role first (move_to)"},
                  {"data", {{"agent_count", n}}}});
        return res;
    }
    if (done != role_change::done) return change_failure(done);
    return http::json_response(200, {{"success", true}, {"message", "Role deleted"}});
}

http::response role_permissions(context& ctx) {
    auto id = role_param(ctx);
    // role_permission_ids takes only the role id, so this lookup is what ties the role to the
    // caller's workspace. It must stay ahead of that call.
    if (!store(ctx).find_role(ctx.workspace->id, id)) return http::error_response(404, "Role not found");
    auto ids = store(ctx).role_permission_ids(id);
    auto catalogue = ctx.svc.store.workspaces().permission_catalogue();
    auto list = json::array();
    // Walking the catalogue gives its order and supplies resource and action; an id the catalogue
    // lacks is left out.
    for (const auto& p : catalogue) {
        if (std::find(ids.begin(), ids.end(), p.id) == ids.end()) continue;
        list.push_back({{"id", p.id}, {"resource", p.resource}, {"action", p.action}});
    }
    json body = {{"success", true}};
    body["data"]["role_id"] = id;
    body["data"]["permissions"] = std::move(list);
    return http::json_response(200, body);
}

http::outcome<std::vector<std::string>> permission_ids_body(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.error();
    auto it = body->find("permission_ids");
    if (it == body->end() || !it->is_array()) return http::http_error{400, "permission_ids must be a list"};
    // Ids are kept exactly as sent, with case and duplicates. An empty list is valid.
    std::vector<std::string> ids;
    for (const auto& v : *it) {
        if (!v.is_string()) return http::http_error{400, "permission_ids must hold text ids"};
        ids.push_back(v.get<std::string>());
    }
    return ids;
}

http::response set_role_permissions(context& ctx) {
    auto id = role_param(ctx);
    // set_role_permissions in the store gets no workspace id either, so the role must be found in
    // this workspace before anything is written.
    if (!store(ctx).find_role(ctx.workspace->id, id)) return http::error_response(404, "Role not found");
    auto ids = permission_ids_body(ctx);
    if (!ids) return ids.to_response();
    if (!ctx.membership->is_owner && ctx.membership->role_id && *ctx.membership->role_id == id)
        return http::error_response(403, "You cannot change the permissions of your own role");
    // Checked before the write, so a refusal leaves the role as it was: a caller holding a and b
    // who sends a and c gets 403, and a is not saved either.
    if (!may_grant(ctx, *ids))
        return http::error_response(403, "You can only grant permissions you hold yourself");
    // may_grant lets the owner through with any id, so for the owner an unknown one is left for
    // the store to report.
    auto done = store(ctx).set_role_permissions(id, *ids);
    if (done != role_change::done) return change_failure(done);
    return http::json_response(200, {{"success", true}, {"message", "Permissions updated"}});
}

}  // namespace

void register_role_routes(router& r) {
    r.get("/api/roles/{wid}", need("role", "read"), list_roles);
    r.post("/api/roles/{wid}", need("role", "create"), create_role);
    r.get("/api/roles/{wid}/{role_id}", need("role", "read"), get_role);
    r.put("/api/roles/{wid}/{role_id}", need("role", "update"), update_role);
    r.del("/api/roles/{wid}/{role_id}", need("role", "delete"), delete_role);
    r.get("/api/role-permissions/{role_id}", need("role", "read"), role_permissions);
    // Needs the same right as renaming a role; the tighter limits on who may grant what are
    // applied inside the handler.
    r.put("/api/role-permissions/{role_id}", need("role", "update"), set_role_permissions);
}

}  // namespace quelt::team
