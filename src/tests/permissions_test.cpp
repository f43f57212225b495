/*
 * Holds the permission table to an exact list of what the window main may call. Every listed row
 * is tried against the built table for main and for another window; the later tests go the other
 * way with commands and URLs that must be refused. Each check passes a window label, a command
 * name and JSON arguments, and no command is executed.
 */
#include "permissions.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Builds the full form that check takes, for example plugin:opener|open_url from opener and
// open_url.
std::string name(const char* plugin, const char* command) {
    return std::string("plugin:") + plugin + "|" + command;
}

TEST(main_window_permissions, every_listed_command_is_allowed_for_main_only) {
    const auto table = quelt::build_permission_table();
    std::size_t listed = 0;
    for (const auto& row : quelt::main_window_permissions()) {
        // Rows with URL patterns need a url that fits them, so they get a plain https address; the
        // others are tried with an empty object.
        const nlohmann::json args =
            row.url_patterns.empty() ? nlohmann::json::object() : nlohmann::json{{"url", "https://a.b"}};
        for (const char* command : row.commands) {
            ++listed;
            EXPECT_TRUE(table.check("main", name(row.plugin, command), args).ok())
                << name(row.plugin, command);
            EXPECT_FALSE(table.check("other", name(row.plugin, command), args).ok())
                << name(row.plugin, command);
        }
    }
    // listed counts every row entry, the table its distinct commands; one command entered twice
    // would give, say, 21 against 20.
    EXPECT_EQ(listed, table.commands_of("main").size()) << "a command is listed twice";
}

TEST(main_window_permissions, window_changing_and_unknown_commands_are_refused) {
    const auto table = quelt::build_permission_table();
    for (const char* command : {"plugin:window|set_title",
                                "plugin:window|close",
                                "plugin:window|destroy",
                                "plugin:window|hide",
                                "plugin:window|set_size",
                                "plugin:window|set_position",
                                "plugin:window|set_fullscreen",
                                "plugin:window|minimize",
                                "plugin:window|start_dragging",
                                "plugin:webview|create_webview",
                                "plugin:shell|execute",
                                "plugin:fs|read_file",
                                "plugin:single-instance|anything",
                                "plugin:process|kill",
                                "plugin:opener|open_path",
                                "plugin:opener|reveal_item_in_dir",
                                "plugin:presence|lock",
                                "plugin:presence|set_state",
                                "plugin:presence|inhibit",
                                "plugin:presence|sleep"}) {
        // Some of these belong to plugins with other commands that are allowed, such as open_path
        // beside open_url: permission is given per command, not per plugin.
        const auto verdict = table.check("main", command, nlohmann::json::object());
        ASSERT_FALSE(verdict.ok()) << command;
        EXPECT_EQ(verdict.error_message(), std::string(command) + " not allowed");
    }
}

TEST(main_window_permissions, the_opener_only_takes_web_mail_and_phone_urls) {
    const auto table = quelt::build_permission_table();
    // The command is the same in each case, so the scheme of the URL alone decides. The program's
    // own deep link scheme is refused as well.
    const std::vector<std::pair<const char*, bool>> cases{
        {"https://quelt.example/help", true},
        {"http://127.0.0.1:8470/x", true},
        {"mailto:support@quelt.example", true},
        {"tel:+15550100", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"quelt://app/", false},
        {"smb://host/share", false},
        {"ftp://host/file", false},
        {"io.quelt.queltdesk://oauth/callback", false},
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(table.check("main", "plugin:opener|open_url", {{"url", url}}).ok(), allowed) << url;
}

TEST(main_window_permissions, the_unread_badge_is_for_the_main_window_alone) {
    const auto table = quelt::build_permission_table();
    const nlohmann::json args{{"count", 3}};
    EXPECT_TRUE(table.check("main", "plugin:badge|set_unread_count", args).ok());
    // The empty label must be refused like any unknown window, not treated as a wildcard.
    for (const char* window : {"other", "login", ""}) {
        const auto verdict = table.check(window, "plugin:badge|set_unread_count", args);
        ASSERT_FALSE(verdict.ok()) << window;
        EXPECT_EQ(verdict.error_message(), "plugin:badge|set_unread_count not allowed") << window;
    }
    for (const char* command :
         {"plugin:badge|set_title", "plugin:badge|set_tooltip", "plugin:tray|set_tooltip_text"})
        EXPECT_FALSE(table.check("main", command, args).ok()) << command;
}

}  // namespace
