#pragma once

#include "app/router.h"

namespace quelt::team {

void register_routes(router& r);

}  // namespace quelt::team
