#pragma once

#include <string>

#include "app/router.h"
#include "app/services.h"

namespace quelt::files {

// How much attachment storage a workspace uses, with its largest files.
void register_usage_routes(router& r);

// `quelt-server backfill-sizes`: records the sizes of attachments stored before sizes were kept.
// Prints what it did; returns the process's exit status.
int backfill_sizes(services& svc);

}  // namespace quelt::files
