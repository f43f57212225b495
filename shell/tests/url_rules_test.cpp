/*
 * Feeds URL tables to two checks, one for links handed to the desktop and one for update
 * addresses. Each fixture takes one struct row as its parameter, and the INSTANTIATE macros turn
 * every row into a test of its own. Only acceptance or refusal is compared, not the error text, so
 * a row passes whichever rule refused it.
 */
#include "shell/url_rules.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

// Holds a std::string because two rows build their long URLs at run time.
struct url_case {
    std::string url;
    bool allowed;
};

class external_urls : public ::testing::TestWithParam<url_case> {};

TEST_P(external_urls, only_the_four_schemes_open) {
    const url_case& c = GetParam();
    EXPECT_EQ(check_external_url(c.url).ok(), c.allowed) << c.url;
}

// Upper-case schemes are refused because the comparison is exact. The last two rows lie on either
// side of the 16384-byte limit: the part before the filler has 22 characters, giving 20022 and
// 4022 bytes.
INSTANTIATE_TEST_SUITE_P(
    cases, external_urls,
    ::testing::Values(url_case{"https://quelt.example/help", true}, url_case{"http://127.0.0.1:8470/", true},
                      url_case{"mailto:support@quelt.example?subject=Hi%20there", true},
                      url_case{"tel:+441234567890", true}, url_case{"file:///etc/passwd", false},
                      url_case{"javascript:alert(1)", false}, url_case{"data:text/html,<b>x</b>", false},
                      url_case{"smb://server/share", false}, url_case{"HTTPS://quelt.example/", false},
                      url_case{"Mailto:a@b.c", false}, url_case{" https://quelt.example/", false},
                      url_case{"https://quelt.example/\nrm -rf", false},
                      url_case{"https://quelt.example/a b", false},
                      url_case{"https://quelt.example/\x7f", false},
                      url_case{"https://quelt.example/\t", false}, url_case{"https://", false},
                      url_case{"https:///path-only", false}, url_case{"mailto:", false}, url_case{"", false},
                      url_case{"httpx://quelt.example/", false}, url_case{"https:quelt.example", false},
                      url_case{"https://quelt.example/" + std::string(20000, 'a'), false},
                      url_case{"https://quelt.example/" + std::string(4000, 'a'), true}));

// The flag is part of the row so that the same address can be tried with it on and off.
struct update_case {
    std::string url;
    bool allow_loopback_http;
    bool allowed;
};

class update_urls : public ::testing::TestWithParam<update_case> {};

TEST_P(update_urls, https_or_allowed_loopback_only) {
    const update_case& c = GetParam();
    EXPECT_EQ(check_update_url(c.url, c.allow_loopback_http).ok(), c.allowed) << c.url;
}

INSTANTIATE_TEST_SUITE_P(
    cases, update_urls,
    ::testing::Values(update_case{"https://dl.quelt.example/downloads/desk/updater/latest.json", false, true},
                      update_case{"http://dl.quelt.example/latest.json", false, false},
                      update_case{"http://dl.quelt.example/latest.json", true, false},
                      update_case{"http://127.0.0.1:8470/latest.json", false, false},
                      update_case{"http://127.0.0.1:8470/latest.json", true, true},
                      update_case{"http://localhost:8470/latest.json", true, true},
                      update_case{"http://[::1]:8470/latest.json", true, true},
                      update_case{"http://127.0.0.1.example/latest.json", true, false},
                      update_case{"ftp://dl.quelt.example/latest.json", true, false},
                      update_case{"file:///tmp/latest.json", true, false},
                      update_case{"not a url", true, false}));

}  // namespace
}  // namespace shell
