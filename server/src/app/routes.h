#pragma once

#include "app/router.h"

namespace quelt {

// Every area's routes; a new area adds its register_routes call here.
void register_all_routes(router& r);

}  // namespace quelt
