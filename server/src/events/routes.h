#pragma once

#include "app/router.h"

namespace quelt::events {

// The socket address answers a plain request with 426, not as a ticket id.
void register_routes(router& r);

}  // namespace quelt::events
