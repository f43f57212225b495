#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// Adds `count` tickets to the demo workspace of an already seeded data directory, in one transaction,
// with the mix of states, agents, priorities and conversations of a busy year.
void add_bulk_tickets(const std::filesystem::path& db_file, int count, int64_t now);
