#include "team/team_filter.h"

#include "http/url.h"

namespace quelt::team {

http::outcome<std::optional<member_ids>> requested_team(context& ctx) {
    auto asked = ctx.req.query_value("team_id");
    if (!asked || asked->empty()) return std::optional<member_ids>{};
    auto id = http::ascii_lower(*asked);
    // A workspace holds a handful of teams: listing them is cheaper than another query shape.
    for (const auto& t : ctx.svc.store.team().list_teams(ctx.workspace->id)) {
        if (t.id != id) continue;
        member_ids ids;
        for (const auto& m : t.members) ids.insert(m.id);
        return std::optional<member_ids>{std::move(ids)};
    }
    return http::http_error{404, "Team not found"};
}

}  // namespace quelt::team
