#pragma once

#include <nlohmann/json.hpp>

#include "storage/ticket_store.h"

namespace quelt::insights {

// A ticket as the dashboard and the period reports list it.
nlohmann::json ticket_summary(const ticket_row& t);

}  // namespace quelt::insights
