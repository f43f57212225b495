/*
 * Signs and verifies tokens made of a header, claims and a signature, joined by dots. sign and
 * verify compute the HMAC over the same text, the encoded header and claims with the dot between
 * them, so a change to one must be matched in the other. verify parses the claims as JSON only
 * after the signature has matched.
 */
#include "auth/jwt.h"

#include "auth/crypto.h"

namespace quelt {
namespace {

const std::string& encoded_header() {
    static const std::string header = base64url_encode(R"({"alg":"HS256","typ":"JWT"})");
    return header;
}

// Accepts headers that name HS256 but differ in spacing, key order or extra fields from the one
// written here.
bool names_hs256(std::string_view encoded) {
    auto header = base64url_decode(encoded);
    if (!header) return false;
    auto parsed = nlohmann::json::parse(*header, nullptr, false);
    return parsed.is_object() && parsed.value("alg", "") == "HS256";
}

}  // namespace

std::string jwt_signer::sign(const nlohmann::json& claims) const {
    std::string signing_input = encoded_header() + "." + base64url_encode(claims.dump());
    return signing_input + "." + base64url_encode(hmac_sha256(m_key, signing_input));
}

jwt_check jwt_signer::verify(const std::string& token, int64_t now) const {
    jwt_check out;
    auto first = token.find('.');
    // For aa.bb.cc, first is 2 and second is 5, so the payload is 2 characters from position 3 and
    // the signature starts at 6.
    auto second = first == std::string::npos ? std::string::npos : token.find('.', first + 1);
    if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) {
        out.failure = jwt_failure::malformed;
        return out;
    }
    auto header_part = std::string_view(token).substr(0, first);
    auto payload = base64url_decode(std::string_view(token).substr(first + 1, second - first - 1));
    auto signature = base64url_decode(std::string_view(token).substr(second + 1));
    if (!payload || !signature) {
        out.failure = jwt_failure::malformed;
        return out;
    }
    // The algorithm is fixed: a token naming another (or "none") is refused before anything else.
    if (header_part != encoded_header() && !names_hs256(header_part)) {
        out.failure = jwt_failure::malformed;
        return out;
    }
    // The HMAC covers the characters as received, not a re-encoded form.
    if (!constant_time_equal(*signature, hmac_sha256(m_key, std::string_view(token).substr(0, second)))) {
        out.failure = jwt_failure::bad_signature;
        return out;
    }
    out.claims = nlohmann::json::parse(*payload, nullptr, false);
    if (!out.claims.is_object() || !out.claims.contains("exp") || !out.claims["exp"].is_number()) {
        out.failure = jwt_failure::malformed;
        return out;
    }
    // A token is expired from the second of exp itself. Its claims stay filled in, so callers must
    // test ok() before using them.
    if (now >= out.claims["exp"].get<int64_t>()) out.failure = jwt_failure::expired;
    return out;
}

}  // namespace quelt
