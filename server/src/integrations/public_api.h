#pragma once

#include "app/router.h"

namespace quelt::integrations {

// A public-interface handler behind the API token gate for `scope` (see admit).
handler scoped(const char* scope, handler h);

}  // namespace quelt::integrations
