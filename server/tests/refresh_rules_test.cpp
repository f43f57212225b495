#include "auth/refresh_rules.h"

#include <gtest/gtest.h>

#include "auth/crypto.h"
#include "storage/storage.h"
#include "temp_dir.h"

namespace quelt {
namespace {

TEST(judge_refresh, decides_by_state_and_time) {
    const refresh_policy policy{30, 1000};
    struct row {
        const char* name;
        std::optional<refresh_token_state> token;
        int64_t now;
        refresh_verdict expected;
    };
    const row rows[] = {
        {"unknown", std::nullopt, 100, refresh_verdict::refuse_unknown},
        {"fresh", refresh_token_state{false, std::nullopt, 1100}, 100, refresh_verdict::rotate},
        {"at expiry", refresh_token_state{false, std::nullopt, 1100}, 1100, refresh_verdict::refuse_expired},
        {"family revoked", refresh_token_state{true, std::nullopt, 1100}, 100,
         refresh_verdict::refuse_revoked},
        {"revoked and rotated", refresh_token_state{true, 90, 1100}, 500, refresh_verdict::refuse_revoked},
        {"reused same second", refresh_token_state{false, 100, 1100}, 100,
         refresh_verdict::refuse_reused_in_grace},
        {"reused at 29 s", refresh_token_state{false, 100, 1100}, 129,
         refresh_verdict::refuse_reused_in_grace},
        {"reused at 30 s", refresh_token_state{false, 100, 1100}, 130, refresh_verdict::revoke_family},
        {"reused after expiry", refresh_token_state{false, 100, 1100}, 5000, refresh_verdict::revoke_family},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(judge_refresh(r.token, r.now, policy), r.expected);
    }
}

// The same rules through the real store, with time given explicitly (the fake clock).
class refresh_family_test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(crypto_init());
        store = open_sqlite_storage(dir.path(), 2);
        store->auth().create_user({"u1", "a@x.test", "a", "A", "B", "", "hash"}, 0);
        store->auth().save_auth_code({"code", "c", "r", "ch", "openid", "u1", 100});
        auto first = redeem(0, true);
        ASSERT_EQ(first, code_redemption::kind::redeemed);
    }
    code_redemption::kind redeem(int64_t now, bool accept) {
        return store->auth()
            .redeem_auth_code("code", now,
                              [&](const auth_code_record& c) -> std::optional<new_sign_in> {
                                  if (!accept) return std::nullopt;
                                  return new_sign_in{"fam1", c.user_id, c.client_id, "t0", now, now + 10000};
                              })
            .result;
    }
    refresh_outcome rotate(const std::string& from, const std::string& to, int64_t now) {
        return store->auth().rotate_refresh_token(from, to, policy, now);
    }
    testing::temp_dir dir;
    std::unique_ptr<storage> store;
    refresh_policy policy{30, 10000};
};

TEST_F(refresh_family_test, reuse_within_grace_is_refused_without_ending_the_sign_in) {
    EXPECT_EQ(rotate("t0", "t1", 100).verdict, refresh_verdict::rotate);
    EXPECT_EQ(rotate("t0", "t1b", 120).verdict, refresh_verdict::refuse_reused_in_grace);
    auto next = rotate("t1", "t2", 125);
    EXPECT_EQ(next.verdict, refresh_verdict::rotate);
    EXPECT_EQ(next.user_id, "u1");
    EXPECT_EQ(rotate("t1b", "t3", 126).verdict, refresh_verdict::refuse_unknown)
        << "a refused rotation stores nothing";
}

TEST_F(refresh_family_test, reuse_after_grace_revokes_every_token_of_the_family) {
    EXPECT_EQ(rotate("t0", "t1", 100).verdict, refresh_verdict::rotate);
    EXPECT_EQ(rotate("t0", "x", 131).verdict, refresh_verdict::revoke_family);
    EXPECT_EQ(rotate("t1", "t2", 132).verdict, refresh_verdict::refuse_revoked);
}

TEST_F(refresh_family_test, new_tokens_live_for_the_policy_lifetime_and_logout_ends_the_family) {
    EXPECT_EQ(rotate("t0", "t1", 100).verdict, refresh_verdict::rotate);
    EXPECT_EQ(rotate("t1", "t2", 100 + 10000).verdict, refresh_verdict::refuse_expired);
    store->auth().revoke_refresh_token("t1", 200);
    EXPECT_EQ(rotate("t1", "t2", 201).verdict, refresh_verdict::refuse_revoked);
}

TEST_F(refresh_family_test, a_replayed_code_revokes_the_family_it_produced) {
    EXPECT_EQ(rotate("t0", "t1", 10).verdict, refresh_verdict::rotate);
    EXPECT_EQ(redeem(51, true), code_redemption::kind::already_used);
    EXPECT_EQ(rotate("t1", "t2", 53).verdict, refresh_verdict::refuse_revoked);
}

TEST(code_redemption_test, a_refused_code_is_spent_and_starts_nothing) {
    ASSERT_TRUE(crypto_init());
    testing::temp_dir dir;
    auto store = open_sqlite_storage(dir.path(), 2);
    store->auth().create_user({"u1", "a@x.test", "a", "A", "B", "", "hash"}, 0);
    store->auth().save_auth_code({"code", "c", "r", "ch", "openid", "u1", 100});
    int asked = 0;
    auto decide = [&](const auth_code_record&) -> std::optional<new_sign_in> {
        ++asked;
        return std::nullopt;
    };
    EXPECT_EQ(store->auth().redeem_auth_code("code", 1, decide).result, code_redemption::kind::refused);
    EXPECT_EQ(store->auth().redeem_auth_code("code", 2, decide).result, code_redemption::kind::already_used);
    EXPECT_EQ(store->auth().redeem_auth_code("other", 2, decide).result, code_redemption::kind::unknown);
    EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace quelt
