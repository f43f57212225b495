#pragma once

#include "app/router.h"

namespace quelt::directory {

void register_routes(router& r);

}  // namespace quelt::directory
