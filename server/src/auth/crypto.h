#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelt {

// Must run once before any other function here.
bool crypto_init();

std::string base64url_encode(std::string_view bytes);
std::string base64_encode(std::string_view bytes);
std::optional<std::string> base64url_decode(std::string_view text);
std::string random_bytes(size_t count);
// A URL-safe random secret of `bytes` bytes of entropy.
std::string random_token(size_t bytes = 32);
std::string new_uuid();
std::string sha256(std::string_view data);
// Digest under which secrets (codes, refresh tokens, sessions) are stored.
std::string secret_digest(std::string_view secret);
std::string hmac_sha256(std::string_view key, std::string_view data);
bool constant_time_equal(std::string_view a, std::string_view b);

}  // namespace quelt
