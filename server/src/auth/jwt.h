#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace quelt {

enum class jwt_failure { none, malformed, bad_signature, expired };

struct jwt_check {
    jwt_failure failure = jwt_failure::none;
    nlohmann::json claims;
    bool ok() const { return failure == jwt_failure::none; }
};

// HS256 JSON Web Tokens under one secret key.
class jwt_signer {
public:
    explicit jwt_signer(std::string key) : m_key(std::move(key)) {}

    std::string sign(const nlohmann::json& claims) const;
    // Checks the header, the signature and `exp` against now (seconds since the epoch).
    jwt_check verify(const std::string& token, int64_t now) const;

private:
    std::string m_key;
};

}  // namespace quelt
