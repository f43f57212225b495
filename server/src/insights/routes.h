#pragma once

#include "app/router.h"

namespace quelt::insights {

void register_routes(router& r);
// The reports over a period: tickets, agents, SLA, participants.
void register_period_routes(router& r);

}  // namespace quelt::insights
