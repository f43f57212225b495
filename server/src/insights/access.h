#pragma once

#include "app/context.h"
#include "insights/period.h"

namespace quelt::insights {

// Owners and members granted insights reading see the whole workspace's figures.
bool sees_whole_workspace(context& ctx);
// The period a report asks for: the `from`/`to` window when either is given, else `range` ending today.
http::outcome<period> requested_period(context& ctx);

}  // namespace quelt::insights
