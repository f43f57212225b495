/*
 * Recomputes a PKCE challenge from the verifier and compares it with the one presented, after
 * checking the verifier's form.
 */
#include "auth/pkce.h"

#include <cctype>

#include "auth/crypto.h"

namespace quelt {

std::string pkce_challenge(std::string_view verifier) { return base64url_encode(sha256(verifier)); }

bool pkce_verifier_well_formed(std::string_view verifier) {
    if (verifier.size() < 43 || verifier.size() > 128) return false;
    // Taking each byte as unsigned char keeps isalnum defined, since a negative char is not a
    // valid argument.
    for (unsigned char c : verifier) {
        if (!std::isalnum(c) && c != '-' && c != '.' && c != '_' && c != '~') return false;
    }
    return true;
}

bool pkce_challenge_well_formed(std::string_view challenge) {
    if (challenge.size() < 43 || challenge.size() > 128) return false;
    for (unsigned char c : challenge) {
        if (!std::isalnum(c) && c != '-' && c != '_') return false;
    }
    return true;
}

bool pkce_matches(std::string_view verifier, std::string_view challenge) {
    // The form check comes first, so a malformed verifier is never hashed.
    return pkce_verifier_well_formed(verifier) && constant_time_equal(pkce_challenge(verifier), challenge);
}

}  // namespace quelt
