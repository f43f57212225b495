/*
 * Runs the store's one-time codes through sending, resending, wrong tries, expiry and the queued
 * mail, then checks the rules for addresses, passwords and nicknames. The fixture opens a new
 * store for each test, and its two helpers issue and use codes for one key. Time is a plain count
 * of seconds passed into each call, so limits can be tested to the second without waiting. Sends
 * and tries are counted in the store from one call to the next, so the order of the calls within a
 * test is part of what it checks.
 */
#include <gtest/gtest.h>

#include "accounts/account_rules.h"
#include "auth/crypto.h"
#include "storage/storage.h"
#include "temp_dir.h"

namespace quelt {
namespace {

class account_codes : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test goes on to use an unset
    // m_store.
    void SetUp() override {
        ASSERT_TRUE(crypto_init());
        m_store = open_sqlite_storage(m_dir.path(), 2);
        m_store->auth().create_user({"u1", "a@x.test", "a", "A", "B", "", "hash"}, 0);
    }
    // Each code runs out 600 seconds after now. The mail gets fresh ids on every call, so two
    // sends can be told apart.
    code_send issue(const std::string& hash, int64_t now, bool initial = false,
                    const char* purpose = "verify") {
        code_limits limits;
        limits.initial = initial;
        return m_store->accounts().issue_code(
            "k1", purpose, hash, now + 600,
            mail_message{new_uuid(), "<" + new_uuid() + "@t>", "a@x.test", "s", "b"}, limits, now);
    }
    // The 5 is how many wrong tries a key gets before the answer becomes exhausted. The purpose is
    // fixed to verify, so a reset code cannot be tried through this helper.
    code_check use(const std::string& hash, int64_t now, const char* key = "k1") {
        return m_store->accounts().use_code(key, "verify", hash, now, 5, 600);
    }
    // Declared before m_store so that it is destroyed after it: the store closes while its
    // directory object still exists.
    testing::temp_dir m_dir;
    std::unique_ptr<storage> m_store;
};

TEST_F(account_codes, resends_wait_a_minute_and_stop_at_ten_an_hour) {
    ASSERT_EQ(issue("h", 0, true), code_send::sent);
    EXPECT_EQ(issue("h", 1), code_send::sent) << "the sign-up code does not hold back the first resend";
    EXPECT_EQ(issue("h", 60), code_send::too_soon);
    int64_t t = 61;
    // Eight sends at 61, 121 and so on to 481, each exactly 60 seconds after the one before. With
    // those at 0 and 1 that makes ten, so the initial code counts towards the hour. t ends at 541,
    // where the minute has passed and only the hourly limit can refuse.
    for (int i = 3; i <= 10; ++i, t += 60) ASSERT_EQ(issue("h", t), code_send::sent) << i;
    EXPECT_EQ(issue("h", t), code_send::too_many);
    EXPECT_EQ(issue("h", 3601), code_send::sent) << "the hour slides";
}

TEST_F(account_codes, each_purpose_has_its_own_resend_limits) {
    ASSERT_EQ(issue("h", 0, false, "verify"), code_send::sent);
    EXPECT_EQ(issue("h", 1, false, "reset"), code_send::sent)
        << "a sign-up code does not hold back a reset code";
    EXPECT_EQ(issue("h", 2, false, "verify"), code_send::too_soon);
    // A refused send does not restart the minute: this one fails at 2, yet the send at 61 goes
    // through because the last reset code left at 1.
    EXPECT_EQ(issue("h", 2, false, "reset"), code_send::too_soon);
    int64_t t = 61;
    for (int i = 2; i <= 10; ++i, t += 60) ASSERT_EQ(issue("h", t, false, "reset"), code_send::sent) << i;
    EXPECT_EQ(issue("h", t, false, "reset"), code_send::too_many);
    EXPECT_EQ(issue("h", t, false, "verify"), code_send::sent) << "ten reset codes leave sign-up codes alone";
}

TEST_F(account_codes, tries_where_no_code_was_sent_count_like_wrong_ones) {
    // The sixth try is refused whether or not a code exists. The count belongs to the key, so k1
    // still gets its own five tries below.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(use("guess", 1, "k-unknown"), code_check::none) << i;
    EXPECT_EQ(use("guess", 2, "k-unknown"), code_check::exhausted);
    ASSERT_EQ(issue("right", 0), code_send::sent);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(use("guess", 1), code_check::wrong) << i;
    EXPECT_EQ(use("guess", 2), code_check::exhausted) << "the same answer after as many tries";
}

TEST_F(account_codes, an_address_without_an_account_gets_a_code_but_no_mail) {
    code_limits limits;
    auto& a = m_store->accounts();
    // Passing std::nullopt for the mail stores the code and starts the resend limits but queues
    // nothing.
    ASSERT_EQ(a.issue_code("k-none", "reset", "h", 600, std::nullopt, limits, 0), code_send::sent);
    EXPECT_TRUE(a.due_mail(1, 10).empty());
    EXPECT_EQ(a.issue_code("k-none", "reset", "h", 601, std::nullopt, limits, 1), code_send::too_soon)
        << "limited like any address";
    EXPECT_EQ(a.use_code("k-none", "reset", "h", 2, 5, 600), code_check::accepted);
}

TEST_F(account_codes, a_code_expires_after_ten_minutes_and_is_spent_once) {
    ASSERT_EQ(issue("right", 0), code_send::sent);
    // The expiry second itself is already too late: a code issued at 0 fails at 600, while the one
    // issued at 700 still works at 1299.
    EXPECT_EQ(use("right", 600), code_check::expired);
    ASSERT_EQ(issue("again", 700), code_send::sent);
    EXPECT_EQ(use("right", 701), code_check::wrong) << "a new code replaces the old one";
    EXPECT_EQ(use("again", 1299), code_check::accepted);
    EXPECT_EQ(use("again", 1299), code_check::none);
}

TEST_F(account_codes, five_wrong_tries_use_up_a_code_until_a_new_one_is_sent) {
    ASSERT_EQ(issue("right", 0), code_send::sent);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(use("wrong", 1), code_check::wrong);
    // Even the right code is refused once the tries are used up. Sending a new one starts the
    // count again, so fresh is accepted at 62.
    EXPECT_EQ(use("right", 2), code_check::exhausted);
    ASSERT_EQ(issue("fresh", 61), code_send::sent);
    EXPECT_EQ(use("fresh", 62), code_check::accepted);
}

TEST_F(account_codes, queued_mail_waits_for_its_retry_time_and_leaves_once_sent) {
    auto& a = m_store->accounts();
    ASSERT_EQ(issue("h", 0), code_send::sent);
    auto due = a.due_mail(0, 10);
    ASSERT_EQ(due.size(), 1u);
    // The 5 is the time of the next attempt. The mail is held back at 4 and due at 5, with the
    // same message id and one attempt counted.
    a.mark_mail_failed(due[0].id, 5, "relay down");
    EXPECT_TRUE(a.due_mail(4, 10).empty());
    auto again = a.due_mail(5, 10);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].message_id, due[0].message_id);
    EXPECT_EQ(again[0].attempts, 1);
    a.mark_mail_sent(due[0].id, 6);
    EXPECT_TRUE(a.due_mail(100, 10).empty());
}

TEST(account_rules, addresses_passwords_and_nicknames) {
    using namespace accounts;
    EXPECT_EQ(normalise_email("  Ada@Example.COM \t"), "ada@example.com");
    EXPECT_EQ(normalise_email("\xC3\x89lan@x.test"), "\xC3\x89lan@x.test")
        << "only ASCII letters are lowered";
    for (const char* bad : {"", "a", "a@b", "@b.c", "a@b.", "a b@c.d", "a@@b.c", "a@b.c\n"})
        EXPECT_FALSE(valid_email(bad)) << bad;
    EXPECT_TRUE(valid_email("first.last+tag@sub.example.test"));
    EXPECT_TRUE(password_problem("123456789").has_value());
    // Five two-byte letters make ten bytes but only five characters, so a byte count would wrongly
    // let this through.
    EXPECT_TRUE(password_problem("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9").has_value())
        << "counted in characters";
    // Long enough at ten characters and still refused, so length is not the only rule.
    EXPECT_TRUE(password_problem("QwertyUiop").has_value());
    EXPECT_FALSE(password_problem("ten chars!").has_value());
    // The first two are one character outside the allowed 4 to 20. login and signup have a valid
    // form and are refused as words.
    for (const char* bad :
         {"abc", "abcdefghijklmnopqrstu", "Acme", "ac_me", "ac me", "login", "signup", "api"})
        EXPECT_TRUE(nickname_problem(bad).has_value()) << bad;
    for (const char* good : {"acme", "acme-2", "a1b2c3d4e5f6g7h8i9j0"})
        EXPECT_FALSE(nickname_problem(good)) << good;
}

}  // namespace
}  // namespace quelt
