#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quelt {

// The token signing key lives in the data directory (mode 0600), created on first start; a key is
// never built into the program.
std::optional<std::string> load_or_create_signing_key(const std::filesystem::path& data_dir,
                                                      std::string& error);

// The key in `file`, made when missing. Processes starting together agree on one key: it is written
// whole under a name of its own, then linked into place, which only the first of them manages.
std::optional<std::string> load_or_create_key_file(const std::filesystem::path& file, std::string& error);

}  // namespace quelt
