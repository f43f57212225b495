/*
 * Checks the rules for outgoing webhooks: which addresses count as private, which URLs are
 * accepted, how a delivery is signed and how long a retry waits. The URL check returns a problem
 * text, empty when the URL is fine, and can also fill in a pin naming the host, port and address.
 * Literal addresses are used where a URL should pass.
 */
#include <gtest/gtest.h>

#include "integrations/webhooks.h"

namespace quelt::integrations {
namespace {

TEST(webhook_address, private_and_local_addresses_are_refused) {
    for (const char* a : {"127.0.0.1", "10.1.2.3", "172.16.0.9", "172.31.255.255", "192.168.1.1",
                          "169.254.169.254", "100.64.0.1", "0.0.0.0", "224.0.0.1", "::1", "::", "fc00::1",
                          "fd12::5", "fe80::1", "::ffff:127.0.0.1", "::ffff:10.0.0.1", "not-an-address"})
        EXPECT_TRUE(is_private_address(a)) << a;
    for (const char* a :
         {"8.8.8.8", "172.32.0.1", "192.169.0.1", "100.128.0.1", "2606:4700::1111", "::ffff:8.8.8.8"})
        EXPECT_FALSE(is_private_address(a)) << a;
}

TEST(webhook_address, urls_need_https_and_a_public_host_unless_private_targets_are_allowed) {
    EXPECT_NE(webhook_url_problem("http://8.8.8.8/hook", false), "");
    EXPECT_NE(webhook_url_problem("https://127.0.0.1/hook", false), "");
    EXPECT_NE(webhook_url_problem("https://localhost:8443/hook", false), "");
    EXPECT_NE(webhook_url_problem("https://[::1]/hook", false), "");
    EXPECT_NE(webhook_url_problem("ftp://8.8.8.8/x", true), "");
    EXPECT_NE(webhook_url_problem("not a url", true), "");
    std::string pin;
    // Allowing private targets also permits plain http, but not other schemes such as ftp above.
    // The pin reads host:port:address, with 443 filled in for https when the URL gives no port.
    EXPECT_EQ(webhook_url_problem("http://127.0.0.1:9/hook", true, &pin), "");
    EXPECT_EQ(pin, "127.0.0.1:9:127.0.0.1");
    EXPECT_EQ(webhook_url_problem("https://8.8.8.8/hook", false, &pin), "");
    EXPECT_EQ(pin, "8.8.8.8:443:8.8.8.8");
}

TEST(webhook_signature, signs_timestamp_and_body) {
    // HMAC-SHA256 of "1700000000.{}" under "secret", computed independently.
    EXPECT_EQ(webhook_signature("secret", 1700000000, "{}"),
              "t=1700000000,v1=b8569b78799ff9e3cbff0fc2d63a33a2b57f3282abd07c37ae5e8e7d79a5f163");
    EXPECT_NE(webhook_signature("secret", 1700000000, "{}"), webhook_signature("secret", 1700000001, "{}"));
    EXPECT_NE(webhook_signature("secret", 1700000000, "{}"), webhook_signature("other", 1700000000, "{}"));
}

TEST(webhook_retry, doubles_from_the_base_up_to_an_hour) {
    EXPECT_EQ(webhook_retry_delay(1), 30);
    EXPECT_EQ(webhook_retry_delay(2), 60);
    EXPECT_EQ(webhook_retry_delay(4), 240);
    // Doubling 30 nineteen times would give 15728640 seconds, so the cap of 3600 applies.
    EXPECT_EQ(webhook_retry_delay(20), 3600);
    EXPECT_EQ(webhook_retry_delay(3, 1), 4);
}

}  // namespace
}  // namespace quelt::integrations
