#pragma once

#include "app/context.h"

namespace quelt::insights {

// Owners and members granted insights reading see the whole workspace's figures.
bool sees_whole_workspace(context& ctx);

}  // namespace quelt::insights
