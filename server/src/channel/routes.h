#pragma once

#include "app/router.h"

namespace quelt::channel {

// Meta's webhook (verification and deliveries), the operators' webhook administration, and a
// WhatsApp ticket's reply deliveries.
void register_routes(router& r);

}  // namespace quelt::channel
