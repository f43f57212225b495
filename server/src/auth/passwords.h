#pragma once

#include <optional>
#include <string>

namespace quelt {

// argon2id, libsodium's interactive limits. Inside a request the hash runs on a small pool of its
// own, so the network threads keep serving; when that pool's queue is full these throw
// async::overloaded (answered 503 with Retry-After). Elsewhere they run on the caller, a few at once.
std::optional<std::string> hash_password(const std::string& password);
bool verify_password(const std::string& password, const std::string& hash);
// Takes the time a verification takes, for an account that does not exist.
void verify_against_dummy(const std::string& password);
// Makes the dummy hash now rather than on the first unknown account.
void prepare_password_hashing();

}  // namespace quelt
