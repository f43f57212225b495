#pragma once

#include <optional>
#include <string>

namespace quelt {

// argon2id, libsodium's interactive limits. At most a few hashes run at once so a burst of sign-ins
// cannot take the memory of the machine.
std::optional<std::string> hash_password(const std::string& password);
bool verify_password(const std::string& password, const std::string& hash);

}  // namespace quelt
