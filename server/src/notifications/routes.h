#pragma once

#include "app/router.h"

namespace quelt::notifications {

// The signed-in user's notifications of a workspace: list, read, read-all, clear, remove.
void register_routes(router& r);

}  // namespace quelt::notifications
