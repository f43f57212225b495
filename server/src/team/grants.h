#pragma once

#include <string>
#include <vector>

#include "app/context.h"

namespace quelt::team {

// The permission ids the caller holds (every one for the owner).
std::vector<std::string> held_permission_ids(context& ctx);
// Whether the caller may hand out every id in `ids`: members other than the owner may grant only
// permissions they hold themselves, so no one raises their own reach through another role.
bool may_grant(context& ctx, const std::vector<std::string>& ids);

}  // namespace quelt::team
