/*
 * Checks how settings are assembled from command-line flags, environment variables and defaults,
 * and which values are refused. Each test fills or clears a fake environment map, then parses an
 * argument list through a small wrapper that passes a lookup function reading that map. The real
 * process environment is not consulted by that lookup. A refusal shows up as an empty result plus
 * text in the caller's error string.
 */
#include "settings.h"

#include <gtest/gtest.h>

#include <map>

namespace quelt {
namespace {

// Global because the lookup is a plain function with nowhere to carry state. Each test assigns or
// clears it first, so entries left by a test that stopped at a failed ASSERT do not reach the next
// one.
std::map<std::string, std::string> fake_env;

std::optional<std::string> lookup(const char* name) {
    auto it = fake_env.find(name);
    if (it == fake_env.end()) return std::nullopt;
    return it->second;
}

// Takes the arguments by value because it puts a program name in front, as a real argv has;
// without it the first flag would sit in the program-name slot.
std::optional<settings> parse(std::vector<const char*> args, std::string& error) {
    args.insert(args.begin(), "quelt-server");
    return parse_settings(static_cast<int>(args.size()), args.data(), lookup, error);
}

TEST(settings, flags_override_environment_twins_which_override_defaults) {
    fake_env = {{"QUELT_SERVER_LISTEN", "127.0.0.1:9000"},
                {"QUELT_SERVER_ACCESS_TOKEN_TTL", "60"},
                {"QUELT_SERVER_WEB_ORIGIN", "http://a.test,http://b.test/"},
                {"QUELT_SERVER_DEMO", "1"}};
    std::string error;
    // Covers both spellings of a flag, value as the next argument and value after an equals sign.
    // Port 0 must win over 9000 from the environment, so zero counts as a given value and not as
    // unset.
    auto s = parse({"--listen", "127.0.0.1:0", "--refresh-grace=5"}, error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->listen_port, 0);
    EXPECT_EQ(s->access_token_ttl, 60);
    EXPECT_EQ(s->refresh_grace, 5);
    EXPECT_TRUE(s->demo);
    EXPECT_EQ(s->web_origins, (std::vector<std::string>{"http://a.test", "http://b.test"}));
    EXPECT_EQ(s->app_id, default_app_id);

    // The environment still holds two origins here; a flag replaces the whole list instead of
    // adding to it.
    auto flagged = parse({"--web-origin", "http://c.test"}, error);
    ASSERT_TRUE(flagged);
    EXPECT_EQ(flagged->web_origins, std::vector<std::string>{"http://c.test"});
    fake_env.clear();
}

TEST(settings, bad_values_are_refused_with_a_message) {
    fake_env.clear();
    // Each row breaks one rule: 70000 is above the highest port 65535, "12abc" has text after its
    // number, "--refresh-grace" lacks its value, and the tile address must be a web URL with {z},
    // {x} and {y} and no quote character.
    const std::vector<std::vector<const char*>> rows = {
        {"--listen", "nowhere"},
        {"--listen", "127.0.0.1:70000"},
        {"--access-token-ttl", "-1"},
        {"--max-body", "0"},
        {"--max-body", "12abc"},
        {"--refresh-grace"},
        {"--no-such-flag"},
        {"stray"},
        {"--map-tile-url", "ftp://tiles.test/{z}/{x}/{y}.png"},
        {"--map-tile-url", "https://tiles.test/{z}/{x}.png"},
        {"--map-tile-url", "https://tiles.test/{z}/{x}/{y}.png\" onerror=\"x"},
    };
    for (const auto& args : rows) {
        std::string error;
        EXPECT_FALSE(parse(args, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
    fake_env = {{"QUELT_SERVER_MAX_BODY", "lots"}};
    std::string error;
    // With no flags the bad value can only come from the environment, so the message has to name
    // the variable for an operator to find it.
    EXPECT_FALSE(parse({}, error));
    EXPECT_NE(error.find("QUELT_SERVER_MAX_BODY"), std::string::npos);
    fake_env.clear();
}

TEST(settings, whatsapp_settings_from_flags_twins_and_the_operators_names) {
    // The prefixed variable wins when both names are set, and the plain name is used when it
    // stands alone.
    fake_env = {{"WHATSAPP_ACCESS_TOKEN", "from-plain-name"},
                {"QUELT_SERVER_WHATSAPP_APP_SECRET", "twin-secret"},
                {"WHATSAPP_APP_SECRET", "loses-to-the-twin"},
                {"QUELT_SERVER_WHATSAPP_ROUTE", "111=demo,222=northwind"}};
    std::string error;
    auto s = parse({"--whatsapp-graph-url", "http://127.0.0.1:9/"}, error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->whatsapp.access_token, "from-plain-name");
    EXPECT_EQ(s->whatsapp.app_secret, "twin-secret");
    EXPECT_EQ(s->whatsapp.graph_url, "http://127.0.0.1:9");
    EXPECT_EQ(s->whatsapp.graph_version, "v21.0");
    ASSERT_EQ(s->whatsapp.routes.size(), 2u);
    EXPECT_EQ(s->whatsapp.routes[1], (std::pair<std::string, std::string>{"222", "northwind"}));

    // One route from the flag takes the place of both routes in the environment, so the size is 1
    // and not 3.
    auto flagged = parse({"--whatsapp-route", "333=demo"}, error);
    ASSERT_TRUE(flagged);
    EXPECT_EQ(flagged->whatsapp.routes.size(), 1u);
    fake_env.clear();
    for (const std::vector<const char*>& args :
         std::vector<std::vector<const char*>>{{"--whatsapp-route", "no-equals"},
                                               {"--whatsapp-graph-url", "ftp://x"},
                                               {"--whatsapp-webhook-url", "x"}}) {
        EXPECT_FALSE(parse(args, error)) << args[1];
    }
}

TEST(settings, a_refused_credential_is_not_echoed) {
    fake_env.clear();
    std::string error;
    EXPECT_FALSE(parse({"--whatsapp-access-token="}, error));
    EXPECT_NE(error.find("(hidden)"), std::string::npos);
}

}  // namespace
}  // namespace quelt
