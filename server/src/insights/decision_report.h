#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "storage/ticket_store.h"

namespace quelt::insights {

// Where the work in scope stands and why tickets breached: counts, reasons, agents, worst offenders.
nlohmann::json decision_report(const std::vector<clock_row>& active, bool organization_scope, int64_t now);
// The first instant after `now` at which a running clock of `active` breaches or starts to near its
// target, so a report made at `now` changes its counts; `limit` when none comes sooner.
int64_t next_clock_change(const std::vector<clock_row>& active, int64_t now, int64_t limit);

}  // namespace quelt::insights
