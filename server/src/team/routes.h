/*
 * Declares the functions that add this directory's HTTP routes to a router.
 */
#pragma once

#include "app/router.h"

namespace quelt::team {

void register_routes(router& r);
void register_role_routes(router& r);
void register_team_routes(router& r);
void register_availability_routes(router& r);

}  // namespace quelt::team
