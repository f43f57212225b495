#pragma once

#include <string>
#include <string_view>

namespace quelt {

// RFC 7636 S256: challenge = base64url(SHA-256(verifier)), verifier 43..128 unreserved characters.
std::string pkce_challenge(std::string_view verifier);
bool pkce_verifier_well_formed(std::string_view verifier);
// 43..128 characters of the base64url alphabet.
bool pkce_challenge_well_formed(std::string_view challenge);
bool pkce_matches(std::string_view verifier, std::string_view challenge);

}  // namespace quelt
