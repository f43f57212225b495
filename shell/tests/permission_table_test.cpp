/*
 * Exercises the permission table, which is asked about a window, a command and its arguments, and
 * the glob matcher on its own. Each table test allows a single command for the window main, then
 * asks with other windows, commands or arguments.
 */
#include "shell/permission_table.h"

#include <gtest/gtest.h>

namespace {

TEST(permission_table, refuses_by_window_and_command_with_the_command_named) {
    shell::permission_table table;
    table.allow("main", "plugin:app|version");
    EXPECT_TRUE(table.check("main", "plugin:app|version", {}).ok());

    // The versions row shows that a command is compared whole, and the settings row that a grant
    // to main does not extend to another window.
    const std::vector<std::pair<const char*, const char*>> refused{
        {"main", "plugin:window|set_title"},
        {"main", "plugin:app|versions"},
        {"settings", "plugin:app|version"},
        {"main", "plugin:nosuch|thing"},
    };
    for (const auto& [window, command] : refused) {
        const auto verdict = table.check(window, command, {});
        ASSERT_FALSE(verdict.ok()) << window << " " << command;
        EXPECT_EQ(verdict.error_message(), std::string(command) + " not allowed");
    }
}

TEST(permission_table, url_patterns_restrict_the_url_argument) {
    shell::permission_table table;
    table.allow("main", "plugin:opener|open_url", {"mailto:*", "https://*"});
    // A url that is absent or not a string cannot match a pattern, so it is refused rather than
    // let through.
    const std::vector<std::pair<nlohmann::json, bool>> cases{
        {{{"url", "https://example.com/a?b"}}, true},
        {{{"url", "mailto:someone@example.com"}}, true},
        {{{"url", "file:///etc/passwd"}}, false},
        {{{"url", "javascript:alert(1)"}}, false},
        {{{"url", "HTTPS://example.com"}}, false},  // patterns are exact text
        {{{"url", 42}}, false},
        {nlohmann::json::object(), false},
    };
    for (const auto& [args, allowed] : cases)
        EXPECT_EQ(table.check("main", "plugin:opener|open_url", args).ok(), allowed) << args.dump();
}

TEST(glob_match, star_matches_any_run) {
    // In a*b*c against axxbyyc the stars take xx and yy; without the final c the match fails. A
    // star may also match nothing, and xtel:1 shows that the pattern is held to the start of the
    // text.
    const std::vector<std::tuple<const char*, const char*, bool>> cases{
        {"http://*", "http://", true},    {"http://*", "http://a/b", true},
        {"http://*", "https://a", false}, {"*", "", true},
        {"a*b*c", "axxbyyc", true},       {"a*b*c", "axxbyy", false},
        {"tel:*", "tel:+123", true},      {"tel:*", "xtel:1", false},
        {"exact", "exact", true},
    };
    for (const auto& [pattern, text, expected] : cases)
        EXPECT_EQ(shell::glob_match(pattern, text), expected) << pattern << " ~ " << text;
}

}  // namespace
