/*
 * Serves the HTTP endpoints for a workspace's agent teams: listing, creating, renaming and
 * deleting them and setting their members. Handlers check the shape of the request and pass it to
 * the team store together with the workspace id. Whether the team exists, its name is free or its
 * members are agents of the workspace is answered by the store through team_change, which
 * team_failure turns into an HTTP error. Creating and renaming share the name rules in team_name.
 */
#include "accounts/account_rules.h"
#include "auth/crypto.h"
#include "http/url.h"
#include "team/routes.h"

namespace quelt::team {
namespace {

using nlohmann::json;

constexpr size_t max_team_name = 100;

json team_json(const team_record& t) {
    auto members = json::array();
    for (const auto& m : t.members) members.push_back({{"id", m.id}, {"name", m.name}, {"email", m.email}});
    // The count is taken from the record, not from the JSON array, which is moved away in the same
    // expression.
    return {
        {"id", t.id}, {"name", t.name}, {"member_count", t.members.size()}, {"members", std::move(members)}};
}

http::outcome<std::string> team_name(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.error();
    auto it = body->find("name");
    if (it == body->end() || !it->is_string()) return http::http_error{400, "name is required"};
    // Trimming comes first, so "  " is refused as empty and the name handed to the store has no
    // outer spaces.
    auto name = accounts::trimmed(it->get<std::string>());
    if (name.empty()) return http::http_error{400, "The team name must not be empty"};
    if (name.size() > max_team_name)
        return http::http_error{400, "The team name must be at most 100 characters"};
    return name;
}

http::response team_failure(team_change c) {
    // Reached only when the result is not done, so the 500 at the end is a fallback. Leaving out a
    // default label lets compilers warn about a new team_change value without an answer.
    switch (c) {
        case team_change::not_found:
            return http::error_response(404, "Team not found");
        case team_change::duplicate_name:
            return http::error_response(409, "A team with this name already exists");
        case team_change::unknown_agent:
            return http::error_response(400, "Every member must be an agent of this workspace");
        case team_change::done:
            break;
    }
    return http::error_response(500, "Unexpected team change");
}

// Lowered so that a path id written in capitals reaches the store in the same form as one in small
// letters; requested_team does the same for the query.
std::string team_param(context& ctx) { return http::ascii_lower(ctx.param("team_id")); }

http::response list_teams(context& ctx) {
    auto list = json::array();
    for (const auto& t : ctx.svc.store.team().list_teams(ctx.workspace->id)) list.push_back(team_json(t));
    return http::json_response(200, {{"success", true}, {"data", std::move(list)}});
}

http::response create_team(context& ctx) {
    auto name = team_name(ctx);
    if (!name) return name.to_response();
    // A new team starts without members, so the answer shows member_count 0 and an empty list.
    // Making the id here saves reading the team back.
    team_record t{new_uuid(), *name, {}};
    auto done = ctx.svc.store.team().add_team(ctx.workspace->id, t.id, t.name, ctx.now());
    if (done != team_change::done) return team_failure(done);
    return http::json_response(201, {{"success", true}, {"message", "Team created"}, {"data", team_json(t)}});
}

http::response rename_team(context& ctx) {
    auto name = team_name(ctx);
    if (!name) return name.to_response();
    // The name is checked before the team is looked up, so a bad name for an unknown team gets
    // 400, not 404.
    auto done = ctx.svc.store.team().rename_team(ctx.workspace->id, team_param(ctx), *name);
    if (done != team_change::done) return team_failure(done);
    return http::json_response(200, {{"success", true}, {"message", "Team renamed"}});
}

http::response set_members(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto it = body->find("agent_ids");
    // An empty list is accepted and passed on; only a missing or non-list value is refused.
    if (it == body->end() || !it->is_array()) return http::error_response(400, "agent_ids must be a list");
    std::vector<std::string> ids;
    for (const auto& v : *it) {
        if (!v.is_string()) return http::error_response(400, "agent_ids must hold text ids");
        // Agent ids are lowered like the team id. Duplicates are not removed here.
        ids.push_back(http::ascii_lower(v.get<std::string>()));
    }
    // Runs only once the whole list has been read, so one entry that is not text stops the request
    // before anything is written.
    auto done = ctx.svc.store.team().set_team_members(ctx.workspace->id, team_param(ctx), ids);
    if (done != team_change::done) return team_failure(done);
    return http::json_response(200, {{"success", true}, {"message", "Team members saved"}});
}

http::response delete_team(context& ctx) {
    auto done = ctx.svc.store.team().delete_team(ctx.workspace->id, team_param(ctx));
    if (done != team_change::done) return team_failure(done);
    return http::json_response(200, {{"success", true}, {"message", "Team deleted"}});
}

}  // namespace

void register_team_routes(router& r) {
    r.get("/api/organizations/{wid}/agent-teams", need("agent", "read"), list_teams);
    r.post("/api/organizations/{wid}/agent-teams", need("agent", "create"), create_team);
    r.put("/api/organizations/{wid}/agent-teams/{team_id}", need("agent", "update"), rename_team);
    // Setting members changes a team, not an agent, yet needs the same agent update right as
    // renaming the team.
    r.put("/api/organizations/{wid}/agent-teams/{team_id}/members", need("agent", "update"), set_members);
    r.del("/api/organizations/{wid}/agent-teams/{team_id}", need("agent", "delete"), delete_team);
}

}  // namespace quelt::team
