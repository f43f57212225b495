/*
 * Checks which launches carry a deep link and what deep_links does with one. The first test feeds
 * whole argument lists to deep_link_from_args; the second drives apply with a recording
 * application and reads the state back through the plugin's get_current command. Together they fix
 * the rule that a refused launch neither emits an event nor changes the current link.
 */
#include "deep_link.h"

#include <gtest/gtest.h>

namespace {

const std::vector<std::string> schemes{"io.quelt.queltdesk"};
constexpr const char* program = "/usr/bin/quelt-desk";

TEST(deep_link_rule, only_exactly_one_url_of_the_scheme_counts) {
    const std::string callback = "io.quelt.queltdesk://oauth/callback?code=abc&state=xyz";
    // The first entry of a list is the program path, so a match needs exactly two entries. A
    // scheme is compared whole and without regard to case, yet the link comes back as written:
    // IO.Quelt.QueltDesk keeps its capitals, while io.quelt and io.quelt.queltdesk.evil both fail.
    const std::vector<std::tuple<const char*, std::vector<std::string>, std::optional<std::string>>> cases{
        {"the sign-in callback", {program, callback}, callback},
        {"scheme in other case",
         {program, "IO.Quelt.QueltDesk://oauth/callback"},
         "IO.Quelt.QueltDesk://oauth/callback"},
        {"scheme without authority", {program, "io.quelt.queltdesk:oauth"}, "io.quelt.queltdesk:oauth"},
        {"no arguments", {program}, std::nullopt},
        {"nothing at all", {}, std::nullopt},
        {"a second argument", {program, callback, "--extra"}, std::nullopt},
        {"two links", {program, callback, callback}, std::nullopt},
        {"another scheme", {program, "https://example.com/oauth/callback"}, std::nullopt},
        {"a longer scheme", {program, "io.quelt.queltdesk.evil://oauth/callback"}, std::nullopt},
        {"a scheme prefix", {program, "io.quelt://oauth/callback"}, std::nullopt},
        {"not a URL", {program, "just some words"}, std::nullopt},
        {"a relative path", {program, "io.quelt.queltdesk"}, std::nullopt},
        {"an empty argument", {program, ""}, std::nullopt},
        {"a bad escape", {program, "io.quelt.queltdesk://oauth/%zz"}, std::nullopt},
    };
    for (const auto& [name, args, expected] : cases)
        EXPECT_EQ(quelt::deep_link_from_args(args, schemes), expected) << name;
}

// Keeps emitted events in order; the other calls do nothing, as these tests only look at
// announcements.
class recording_app final : public shell::app_handle {
public:
    void emit(std::string_view event, const shell::json& payload) override {
        events.emplace_back(std::string(event), payload);
    }
    void show_main_window() override {}
    void exit(int) override {}
    void restart(const std::string&) override {}
    std::vector<std::pair<std::string, shell::json>> events;
};

TEST(deep_links, a_valid_link_becomes_current_and_is_announced_once) {
    quelt::deep_links links(schemes);
    recording_app app;
    // The handler is taken from a temporary plugin and still sees later apply calls, so it works
    // on state shared with links, not on a snapshot.
    auto get_current = links.make_plugin().commands.at("get_current").handler;
    const shell::json no_args = shell::json::object();
    const std::string label = "main";
    auto current = [&] { return get_current(shell::command_call{no_args, label, app}).value(); };

    EXPECT_EQ(current(), nullptr);
    EXPECT_FALSE(links.apply(app, {program, "https://example.com"}));
    EXPECT_TRUE(app.events.empty());

    const std::string link = "io.quelt.queltdesk://oauth/callback?code=1";
    EXPECT_TRUE(links.apply(app, {program, link}));
    ASSERT_EQ(app.events.size(), 1u);
    EXPECT_EQ(app.events[0].first, "deep-link://new-url");
    EXPECT_EQ(app.events[0].second, shell::json::array({link}));
    EXPECT_EQ(current(), shell::json::array({link}));

    // A later refused launch leaves the current link alone.
    EXPECT_FALSE(links.apply(app, {program, link, "extra"}));
    EXPECT_EQ(app.events.size(), 1u);
    EXPECT_EQ(current(), shell::json::array({link}));
}

}  // namespace
