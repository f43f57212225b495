/*
 * Drives the sign-in throttle with a made-up clock. Asking for admission returns 0 when the
 * attempt may go ahead, otherwise the seconds to wait. Attempts are counted per account and per
 * client address, and a success or a long pause resets them. The last test covers form tokens,
 * which are tied to a cookie and to the guard that issued them.
 */
#include "auth/sign_in_guard.h"

#include <gtest/gtest.h>

#include "auth/crypto.h"

using quelt::auth::sign_in_guard;
using quelt::auth::sign_in_limits;

namespace {

// Three free attempts per account, ten per address, and a longest wait of 60 seconds.
const sign_in_limits limits{3, 10, 60};

}  // namespace

TEST(sign_in_guard, delays_start_after_the_free_attempts_double_and_stop_at_the_cap) {
    sign_in_guard guard;
    int64_t now = 1000;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(guard.admit("ada@example.test", "10.0.0.1", now, limits), 0);
    // Each admitted attempt waits twice as long as the one before, never longer than the cap.
    const int64_t expected[] = {1, 2, 4, 8, 16, 32, 60, 60, 60};
    // The refused call does not lengthen the wait, since moving the clock by exactly that amount
    // gets the next call admitted. Both spellings of the name share one count. Nine rounds keep
    // each address under its ten free attempts, so just the account limit is at work.
    for (int64_t wait : expected) {
        EXPECT_EQ(guard.admit("ADA@example.test", "10.0.0.2", now, limits), wait);
        now += wait;
        EXPECT_EQ(guard.admit("ada@example.test", "10.0.0.3", now, limits), 0);
    }
}

TEST(sign_in_guard, a_success_clears_the_account_and_a_quiet_spell_clears_everything) {
    sign_in_guard guard;
    for (int i = 0; i < 3; ++i) guard.admit("bob", "10.0.0.1", 100, limits);
    EXPECT_GT(guard.admit("bob", "10.0.0.1", 100, limits), 0);
    guard.succeeded("bob", "10.0.0.1");
    EXPECT_EQ(guard.admit("bob", "10.0.0.1", 100, limits), 0);

    for (int i = 0; i < 3; ++i) guard.admit("carol", "10.0.0.9", 100, limits);
    EXPECT_GT(guard.admit("carol", "10.0.0.9", 100, limits), 0);
    // The clock reads 341 here, 241 seconds after the last attempt and one second past four times
    // the cap.
    EXPECT_EQ(guard.admit("carol", "10.0.0.9", 100 + 4 * 60 + 1, limits), 0);
}

TEST(sign_in_guard, one_address_spraying_many_accounts_is_slowed) {
    sign_in_guard guard;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(guard.admit("user" + std::to_string(i), "10.0.0.7", 50, limits), 0);
    // Ten accounts had one attempt each, so none used up its own allowance; the wait of 1 comes
    // from the address, and the same account gets in from another one.
    EXPECT_EQ(guard.admit("someone-else", "10.0.0.7", 50, limits), 1);
    EXPECT_EQ(guard.admit("someone-else", "10.0.0.8", 50, limits), 0);
}

TEST(sign_in_guard, form_tokens_bind_to_their_cookie) {
    ASSERT_TRUE(quelt::crypto_init());
    sign_in_guard guard, other;
    auto token = guard.form_token("cookie-a");
    EXPECT_TRUE(guard.form_token_matches("cookie-a", token));
    EXPECT_FALSE(guard.form_token_matches("cookie-b", token));
    EXPECT_FALSE(guard.form_token_matches("", guard.form_token("")));
    EXPECT_FALSE(guard.form_token_matches("cookie-a", ""));
    EXPECT_FALSE(other.form_token_matches("cookie-a", token));
}
