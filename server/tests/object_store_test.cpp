#include <gtest/gtest.h>

#include "auth/crypto.h"
#include "http/url.h"
#include "storage/files/local_object_store.h"
#include "temp_dir.h"

namespace quelt {
namespace {

std::string param(const std::string& url, const std::string& name) {
    auto q = url.find('?');
    auto parsed = http::parse_form(url.substr(q + 1));
    auto it = parsed->find(name);
    return it == parsed->end() ? "" : it->second;
}

TEST(object_store, keys_are_plain_segments_that_cannot_climb_out) {
    struct row {
        const char* key;
        bool valid;
    };
    for (auto [key, valid] : std::initializer_list<row>{{"w1/chat/t1/a.png", true},
                                                        {"w1/logo", true},
                                                        {"", false},
                                                        {"../etc/passwd", false},
                                                        {"w1/../w2/x", false},
                                                        {"w1/.meta/x", false},
                                                        {"w1//x", false},
                                                        {"/w1/x", false},
                                                        {"w1/x y", false},
                                                        {"w1/x%2f", false},
                                                        {"w1/\x01", false}}) {
        EXPECT_EQ(valid_object_key(key), valid) << key;
    }
}

TEST(object_store, an_upload_is_invisible_until_committed_and_gone_when_dropped) {
    ASSERT_TRUE(crypto_init());
    testing::temp_dir dir;
    local_object_store store(dir.path(), "http://h", "secret");
    {
        auto up = store.begin_put("w1/a.txt", "text/plain");
        ASSERT_TRUE(up);
        ASSERT_TRUE(up->write("half"));
        EXPECT_FALSE(store.stat("w1/a.txt"));
    }
    EXPECT_FALSE(store.stat("w1/a.txt")) << "a dropped upload leaves nothing";
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / ".partial"));
    ASSERT_TRUE(store.put("w1/a.txt", "text/plain", "hello world"));
    auto info = store.stat("w1/a.txt");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->size, 11u);
    EXPECT_EQ(info->content_type, "text/plain");
    EXPECT_EQ(store.get("w1/a.txt").value_or(""), "hello world");
    auto tail = store.open("w1/a.txt", 6);
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->size(), 5u);
    EXPECT_TRUE(store.remove("w1/a.txt"));
    EXPECT_FALSE(store.get("w1/a.txt"));
}

TEST(object_store, signed_addresses_bind_method_key_limits_and_expiry) {
    ASSERT_TRUE(crypto_init());
    testing::temp_dir dir;
    local_object_store store(dir.path(), "http://h/", "secret");
    auto up = store.upload_url("w1/t/f.png", "image/png", 100, 1000);
    EXPECT_EQ(up.rfind("http://h/storage/w1/t/f.png?", 0), 0u) << up;
    address_grant grant;
    auto check = [&](const std::string& key, const std::string& type, const std::string& max, int64_t now) {
        return store.check_upload(key, param(up, "expires"), type, max, param(up, "sig"), now, grant);
    };
    EXPECT_EQ(check("w1/t/f.png", "image/png", "100", 999), address_check::ok);
    EXPECT_EQ(grant.max_bytes, 100u);
    EXPECT_EQ(check("w1/t/f.png", "image/png", "100", 1001), address_check::expired);
    EXPECT_EQ(check("w2/t/f.png", "image/png", "100", 999), address_check::bad_signature);
    EXPECT_EQ(check("w1/t/f.png", "image/png", "101", 999), address_check::bad_signature);
    EXPECT_EQ(check("w1/t/f.png", "text/html", "100", 999), address_check::bad_signature);
    auto down = store.download_url("w1/t/f.png", 1000);
    EXPECT_EQ(store.check_download("w1/t/f.png", param(down, "expires"), param(down, "sig"), 999),
              address_check::ok);
    EXPECT_EQ(store.check_download("w1/t/f.png", param(up, "expires"), param(up, "sig"), 999),
              address_check::bad_signature)
        << "an upload signature is not a download signature";
    local_object_store other(dir.path(), "http://h", "other secret");
    EXPECT_EQ(other.check_download("w1/t/f.png", param(down, "expires"), param(down, "sig"), 999),
              address_check::bad_signature);
}

}  // namespace
}  // namespace quelt
