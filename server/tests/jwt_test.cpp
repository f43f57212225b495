/*
 * Checks token signing and verification, then the PKCE challenge, against forged, damaged and
 * borderline input. The token tests share a signer with a fixed key and claims that expire at
 * 1900, and they pass the current time to verify as a number. What counts is the reason for a
 * refusal as well as the refusal itself.
 */
#include "auth/jwt.h"

#include <gtest/gtest.h>

#include "auth/crypto.h"
#include "auth/pkce.h"

namespace quelt {
namespace {

class jwt_test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(crypto_init()); }
    jwt_signer signer{std::string(32, 'k')};
    nlohmann::json claims{{"user_id", "u1"}, {"iat", 1000}, {"exp", 1900}};
};

TEST_F(jwt_test, a_signed_token_verifies_until_its_expiry_second) {
    auto token = signer.sign(claims);
    struct row {
        int64_t now;
        jwt_failure expected;
    };
    // The expiry second itself is already too late: 1899 passes and 1900 is expired.
    for (auto [now, expected] : {row{1000, jwt_failure::none}, row{1899, jwt_failure::none},
                                 row{1900, jwt_failure::expired}, row{5000, jwt_failure::expired}}) {
        SCOPED_TRACE(now);
        auto checked = signer.verify(token, now);
        EXPECT_EQ(checked.failure, expected);
        // Holds for the expired rows too: verify still hands out the claims, so callers have to
        // look at failure first.
        EXPECT_EQ(checked.claims.value("user_id", ""), "u1");
    }
}

TEST_F(jwt_test, tampered_foreign_and_malformed_tokens_are_refused) {
    auto token = signer.sign(claims);
    auto dot1 = token.find('.');
    auto dot2 = token.rfind('.');
    auto forged_payload = base64url_encode(R"({"user_id":"admin","exp":1900})");
    auto none_header = base64url_encode(R"({"alg":"none","typ":"JWT"})");
    struct row {
        const char* name;
        std::string token;
        jwt_failure expected;
    };
    // All rows are checked at 1000, before any expiry, so no refusal can be put down to time. The
    // cut signature keeps four characters after the second dot, so it still has three parts and
    // fails as a signature. The token without exp is properly signed and is refused all the same.
    const row rows[] = {
        {"payload swapped", token.substr(0, dot1 + 1) + forged_payload + token.substr(dot2),
         jwt_failure::bad_signature},
        {"signed with another key", jwt_signer(std::string(32, 'x')).sign(claims),
         jwt_failure::bad_signature},
        {"alg none, no signature", none_header + "." + forged_payload + ".", jwt_failure::malformed},
        {"signature cut", token.substr(0, dot2 + 5), jwt_failure::bad_signature},
        {"two parts", token.substr(0, dot2), jwt_failure::malformed},
        {"four parts", token + ".x", jwt_failure::malformed},
        {"not base64", "%%%.%%%.%%%", jwt_failure::malformed},
        {"empty", "", jwt_failure::malformed},
        {"no exp", signer.sign({{"user_id", "u1"}}), jwt_failure::malformed},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(signer.verify(r.token, 1000).failure, r.expected);
    }
}

TEST(pkce, s256_challenge_matches_an_independent_computation) {
    ASSERT_TRUE(crypto_init());
    const std::string verifier = "quelt-test-verifier-0123456789-abcdefghijklmnop";
    const std::string challenge =
        "5fsrx4wQRXXySXm-MG49ovtAFm_5IA8fkCPW7QNU6d8";  // sha256, base64url (Node crypto)
    EXPECT_EQ(pkce_challenge(verifier), challenge);
    EXPECT_TRUE(pkce_matches(verifier, challenge));
    EXPECT_FALSE(pkce_matches(verifier + "x", challenge));
    // The challenge is 43 characters of base64url, itself a well-formed verifier, so only the hash
    // comparison can turn it down.
    EXPECT_FALSE(pkce_matches(challenge, challenge)) << "the plain method must not pass";
    // From here on each challenge is computed from its own verifier, so the hashes agree and only
    // the rules on length and characters can refuse. A length of 128 passes and 129 does not; the
    // 43 character case fails on its slash.
    EXPECT_FALSE(pkce_matches("", pkce_challenge("")));
    EXPECT_FALSE(pkce_matches("short", pkce_challenge("short")));
    std::string bad_chars(43, 'a');
    bad_chars[10] = '/';
    EXPECT_FALSE(pkce_matches(bad_chars, pkce_challenge(bad_chars)));
    EXPECT_FALSE(pkce_matches(std::string(129, 'a'), pkce_challenge(std::string(129, 'a'))));
    EXPECT_TRUE(pkce_matches(std::string(128, 'a'), pkce_challenge(std::string(128, 'a'))));
}

}  // namespace
}  // namespace quelt
