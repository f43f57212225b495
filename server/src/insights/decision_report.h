#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "storage/ticket_store.h"

namespace quelt::insights {

// Where the work in scope stands and why tickets breached: counts, reasons, agents, worst offenders.
nlohmann::json decision_report(const std::vector<clock_row>& active, bool organization_scope, int64_t now);

}  // namespace quelt::insights
