#pragma once

#include "app/router.h"

namespace quelt::insights {

void register_routes(router& r);

}  // namespace quelt::insights
