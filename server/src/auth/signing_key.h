#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quelt {

// The token signing key lives in the data directory (mode 0600), created on first start; a key is
// never built into the program.
std::optional<std::string> load_or_create_signing_key(const std::filesystem::path& data_dir,
                                                      std::string& error);

}  // namespace quelt
