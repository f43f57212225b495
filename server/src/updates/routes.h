#pragma once

#include "app/router.h"

namespace quelt::updates {

// Update manifest and packages from --updates-dir.
void register_routes(router& r);

}  // namespace quelt::updates
