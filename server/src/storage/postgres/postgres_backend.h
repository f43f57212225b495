#pragma once

#include <memory>
#include <string>

#include "storage/sqlite/database.h"

namespace quelt::postgres {

// A bounded pool of PostgreSQL connections, each owned by a thread of its own; see sqlite::database
// for what read and write promise. Throws storage_error when the server cannot be reached.
std::unique_ptr<sqlite::database_backend> open_backend(sqlite::commit_signal& signal, const std::string& url,
                                                       size_t max_connections);

// How many times a write is run again after a serialization failure or deadlock before its caller
// sees the error.
constexpr int write_attempts = 30;

}  // namespace quelt::postgres
