#pragma once

#include "app/router.h"

namespace quelt::admin {

// Permission catalogue and the member's own permission set.
void register_routes(router& r);

}  // namespace quelt::admin
