#pragma once

#include <optional>
#include <set>
#include <string>

#include "app/context.h"

namespace quelt::team {

using member_ids = std::set<std::string>;

// The `team_id` of the query narrowing a staff list or report to one team's members: none when
// absent or empty, a 404 when the workspace holds no such team.
http::outcome<std::optional<member_ids>> requested_team(context& ctx);

}  // namespace quelt::team
