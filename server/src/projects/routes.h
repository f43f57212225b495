/*
 * Declares the entry point through which a router is handed to this namespace.
 */
#pragma once

#include "app/router.h"

namespace quelt::projects {

void register_routes(router& r);

}  // namespace quelt::projects
