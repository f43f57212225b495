/*
 * Follows the WhatsApp channel from the webhook body to the reply: deliveries are parsed and their
 * signatures checked, answers from the Graph API are sorted into states, retries are spaced out,
 * and ids are derived from message ids. The tests work on literal strings and numbers, with no
 * network or store. Crypto is set up once for the whole program by a global environment.
 */
#include <gtest/gtest.h>

#include "auth/crypto.h"
#include "channel/bot.h"
#include "channel/delivery.h"
#include "channel/reply_policy.h"
#include "settings.h"

namespace quelt::channel {
namespace {

struct crypto_ready : ::testing::Environment {
    void SetUp() override { crypto_init(); }
};
// The variable exists so that the call runs during static initialisation, before RUN_ALL_TESTS.
// gtest takes ownership of the object and deletes it, so nothing else may.
const auto* registered = ::testing::AddGlobalTestEnvironment(new crypto_ready);

// Wraps one change value in the envelope a delivery needs. The value is pasted in as it stands, so
// it must be complete JSON.
std::string change(const std::string& value) {
    return R"({"object":"whatsapp_business_account","entry":[{"id":"w","changes":[{"field":"messages","value":)" +
           value + "}]}]}";
}

TEST(channel_delivery, reads_messages_with_the_senders_profile_and_statuses) {
    auto body = change(R"({"metadata":{"phone_number_id":"123"},
        "contacts":[{"profile":{"name":"Kim"},"wa_id":"4915100"}],
        "messages":[{"from":"4915100","id":"wamid.1","timestamp":"1700000000","type":"text","text":{"body":"Hi"}},
                    {"from":"+4915100","id":"wamid.2","timestamp":"bad","type":"image","image":{"caption":"receipt"}}],
        "statuses":[{"id":"wamid.out","status":"failed","errors":[{"code":131026,"title":"Undeliverable"}]}]})");
    std::string error;
    auto d = parse_delivery(body, 1800000000, error);
    ASSERT_TRUE(d) << error;
    ASSERT_EQ(d->messages.size(), 2u);
    EXPECT_EQ(d->messages[0].phone_number_id, "123");
    EXPECT_EQ(d->messages[0].profile_name, "Kim");
    EXPECT_EQ(d->messages[0].sent_at, 1700000000);
    // The leading plus is dropped, so both messages carry the same number, in the form the
    // contact's wa_id uses.
    EXPECT_EQ(d->messages[1].mobile, "4915100");
    EXPECT_EQ(d->messages[1].sent_at, 1800000000);  // unreadable timestamp: when it arrived
    EXPECT_EQ(conversation_text(d->messages[0]), "Hi");
    // A message that is not text is shown as its type in brackets, followed by the caption.
    EXPECT_EQ(conversation_text(d->messages[1]), "[image] receipt");
    ASSERT_EQ(d->statuses.size(), 1u);
    EXPECT_EQ(d->statuses[0].error, "(131026) Undeliverable");
}

TEST(channel_delivery, refuses_what_is_not_a_delivery) {
    // The first four fail on the envelope. The fifth has no metadata to tell which number was
    // written to, and the sixth has a message without a sender.
    const char* bodies[] = {
        "not json",
        "[]",
        R"({"object":"page","entry":[]})",
        R"({"object":"whatsapp_business_account"})",
        R"({"object":"whatsapp_business_account","entry":[{"changes":[{"field":"messages","value":{"messages":[{"from":"1","id":"x"}]}}]}]})",
        R"({"object":"whatsapp_business_account","entry":[{"changes":[{"field":"messages","value":{"metadata":{"phone_number_id":"1"},"messages":[{"id":"x"}]}}]}]})",
    };
    for (const char* b : bodies) {
        std::string error;
        EXPECT_FALSE(parse_delivery(b, 0, error)) << b;
        EXPECT_FALSE(error.empty()) << b;
    }
}

TEST(channel_delivery, signature_is_the_hmac_of_the_raw_body) {
    std::string body = R"({"a":1})";
    auto good = signature_header("secret", body);
    EXPECT_TRUE(valid_signature("secret", body, good));
    // The added space leaves the JSON equal in meaning but changes the bytes, so the check has to
    // run on the body as received, before any parsing.
    EXPECT_FALSE(valid_signature("secret", body + " ", good));
    EXPECT_FALSE(valid_signature("other", body, good));
    EXPECT_FALSE(valid_signature("secret", body, std::nullopt));
    EXPECT_FALSE(
        valid_signature("", body, signature_header("", body)));  // no secret configured: nothing passes
    // A shortened signature must fail, so the comparison cannot stop at the shorter length.
    EXPECT_FALSE(valid_signature("secret", body, good.substr(0, good.size() - 1)));
}

TEST(channel_reply_policy, classifies_graph_answers) {
    struct row {
        // Empty when no HTTP answer came back.
        std::optional<int> status;
        std::string body;
        bool sent;
        const char* state;
    };
    // Timeouts, rate limits and server errors are worth another try. A 400 depends on the error
    // code in its body: 100 is invalid, 131047 is refused.
    const row rows[] = {
        {200, R"({"messages":[{"id":"wamid.9"}]})", true, "sent"},
        {429, "{}", true, "retry"},
        {500, "{}", true, "retry"},
        {503, "{}", true, "retry"},
        {408, "{}", true, "retry"},
        {400, R"({"error":{"code":100,"message":"Invalid parameter"}})", true, "invalid"},
        {400, R"({"error":{"code":131047,"message":"Re-engagement message"}})", true, "refused"},
        {401, "{}", true, "refused"},
        {404, "{}", true, "refused"},
        {413, "{}", true, "invalid"},
        {std::nullopt, "", false, "retry"},
        {std::nullopt, "", true, "retry"},
    };
    for (const auto& r : rows) {
        graph_answer a{r.status, r.body, r.status ? "" : "timed out", r.sent};
        EXPECT_EQ(classify_send(a).state, r.state) << (r.status ? *r.status : 0);
    }
    EXPECT_EQ(classify_send({200, R"({"messages":[{"id":"wamid.9"}]})", "", true}).provider_message_id,
              "wamid.9");
    // The request went out but no answer came, so the message may have arrived all the same. The
    // detail says unknown to keep that visible.
    EXPECT_EQ(classify_send({std::nullopt, "", "timed out", true}).detail, "unknown: timed out");
}

TEST(channel_reply_policy, retry_delay_doubles_up_to_the_maximum) {
    std::mt19937_64 random(7);
    // Each row pairs an attempt with its ceiling, 100 doubled per attempt and capped at 1000: the
    // fifth would be 1600. The delay falls between half the ceiling and just below it, so attempt
    // 3 waits 200 to 399 ms. Attempt 30 would reach 100 * 2^29, which no longer fits in 32 bits.
    const std::pair<int, int64_t> rows[] = {{1, 100}, {2, 200}, {3, 400}, {4, 800}, {5, 1000}, {30, 1000}};
    for (auto [attempts, ceiling] : rows) {
        for (int i = 0; i < 20; ++i) {
            auto d = retry_delay_ms(attempts, 100, 1000, random);
            EXPECT_GE(d, ceiling / 2) << attempts;
            EXPECT_LT(d, ceiling) << attempts;
        }
    }
}

TEST(channel_bot, derived_ids_are_stable_uuids_per_kind) {
    // The same kind and message id give the same result, so a message handled twice arrives at the
    // same ticket id. The kind is part of the input, which keeps a ticket and a message made from
    // one wamid apart.
    auto a = derived_id("ticket", "wamid.1");
    EXPECT_EQ(a, derived_id("ticket", "wamid.1"));
    EXPECT_NE(a, derived_id("message", "wamid.1"));
    EXPECT_NE(a, derived_id("ticket", "wamid.2"));
    ASSERT_EQ(a.size(), 36u);
    EXPECT_EQ(a[8], '-');
}

}  // namespace
}  // namespace quelt::channel
