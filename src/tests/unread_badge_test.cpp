/*
 * Pins the title text for zero, small and four-digit counts, then runs the badge command's check
 * without its body, so no title may reach the callback.
 */
#include "unread_badge.h"

#include <gtest/gtest.h>

namespace {

TEST(unread_badge, titles_carry_the_count) {
    EXPECT_EQ(quelt::unread_title(0), "Quelt Desk");
    EXPECT_EQ(quelt::unread_title(3), "(3) Quelt Desk");
    EXPECT_EQ(quelt::unread_title(1200), "(1200) Quelt Desk");
}

TEST(unread_badge, only_a_whole_count_reaches_the_window) {
    std::vector<std::string> shown;
    auto badge = quelt::make_badge_plugin([&](const std::string& title) { shown.push_back(title); });
    const auto& command = badge.commands.at("set_unread_count");
    // Each entry fails for its own reason: missing, negative, a string, a fraction, one past the
    // maximum, null.
    for (const auto* bad : {R"({})", R"({"count":-1})", R"({"count":"3"})", R"({"count":2.5})",
                            R"({"count":1000001})", R"({"count":null})"}) {
        EXPECT_FALSE(command.check(nlohmann::json::parse(bad)).ok()) << bad;
    }
    const auto args = nlohmann::json{{"count", 3}};
    ASSERT_TRUE(command.check(args).ok());
    EXPECT_EQ(command.affinity, shell::thread_affinity::main);
    EXPECT_TRUE(shown.empty()) << "nothing shows before the body runs";
}

}  // namespace
