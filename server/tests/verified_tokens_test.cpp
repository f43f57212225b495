#include "app/verified_tokens.h"

#include <gtest/gtest.h>

#include "app/guards.h"
#include "auth/crypto.h"
#include "storage/storage.h"
#include "temp_dir.h"

namespace quelt {
namespace {

// A token is checked once; later requests with it get the same answer from the kept identity,
// never past its expiry, and a token differing in one byte is checked on its own.
TEST(verified_tokens, a_kept_token_answers_as_checking_it_again_would) {
    ASSERT_TRUE(crypto_init());
    testing::temp_dir dir;
    auto store = open_sqlite_storage(dir.path(), 2);
    int64_t clock = 1000;
    services svc{settings{}, *store, jwt_signer(std::string(32, 'k')), [&] { return clock; }};
    auto token = svc.signer.sign({{"user_id", "u1"}, {"email", "a@b.test"}, {"iat", 1000}, {"exp", 1900}});
    auto forged = token;
    forged.back() = forged.back() == 'A' ? 'B' : 'A';
    auto ask = [&](const std::string& t) {
        http::request req;
        req.headers["Authorization"] = "Bearer " + t;
        return resolve_user(req, svc);
    };
    struct {
        const std::string* token;
        int64_t now;
        int status;  // 0: accepted
    } cases[] = {
        {&token, 1000, 0},    {&token, 1000, 0},  // the second answer comes from the kept one
        {&forged, 1000, 401}, {&token, 1899, 0}, {&token, 1900, 401},  // expired, though kept
        {&forged, 1000, 401},
    };
    for (const auto& c : cases) {
        clock = c.now;
        auto who = ask(*c.token);
        SCOPED_TRACE(std::to_string(c.now) + (c.token == &forged ? " forged" : ""));
        ASSERT_EQ(who.ok(), c.status == 0);
        if (who.ok()) {
            EXPECT_EQ(who->user_id, "u1");
            EXPECT_EQ(who->email, "a@b.test");
        } else {
            EXPECT_EQ(who.to_response().status, c.status);
        }
    }
}

}  // namespace
}  // namespace quelt
