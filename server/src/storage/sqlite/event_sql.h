#pragma once

#include <cstdint>
#include <string>

#include "storage/sqlite/database.h"

namespace quelt::sqlite {

// Takes the workspace's next event number inside the caller's transaction, so an event and the change
// it reports commit together or not at all.
int64_t take_event_sequence(connection& c, const std::string& workspace_id);

}  // namespace quelt::sqlite
