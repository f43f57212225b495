#include <gtest/gtest.h>

#include "shell/web_view.h"

namespace {

TEST(navigation_policy, frames_stay_on_the_app_origin) {
    const std::vector<std::pair<const char*, bool>> cases{
        {"quelt://app", true},
        {"quelt://app/", true},
        {"quelt://app/demo/tickets/42?tab=chat#m1", true},
        {"quelt://app?x=1", true},
        {"about:blank", true},
        {"about:srcdoc", true},
        {"blob:quelt://app/0b1c2d3e", true},
        {"quelt://app.evil/", false},
        {"quelt://apps/", false},
        {"quelt://other/", false},
        {"https://example.com/", false},
        {"http://127.0.0.1:8470/oauth/authorize", false},
        {"file:///etc/passwd", false},
        {"blob:https://example.com/1", false},
        {"data:text/html,<script>1</script>", false},
        {"javascript:alert(1)", false},
        {"about:config", false},
        {"", false},
    };
    for (const auto& [uri, allowed] : cases)
        EXPECT_EQ(shell::is_allowed_navigation("quelt://app", uri), allowed) << uri;
}

// Granting needs audio without video as well as a page on the origin, so asking for both devices
// loses the microphone too.
TEST(navigation_policy, only_the_apps_own_pages_get_the_microphone) {
    struct row {
        const char* uri;
        bool audio, video, granted;
    };
    const std::vector<row> cases{
        {"quelt://app/demo/conversation/t1", true, false, true},
        {"quelt://app", true, false, true},
        {"quelt://app/demo", true, true, false},   // a camera too
        {"quelt://app/demo", false, true, false},  // a camera alone
        {"quelt://app/demo", false, false, false},
        {"quelt://app.evil/", true, false, false},
        {"https://example.com/", true, false, false},
        {"about:blank", true, false, false},
        {"blob:quelt://app/1", true, false, false},
        {"", true, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::grants_microphone("quelt://app", c.uri, c.audio, c.video), c.granted) << c.uri;
}

}  // namespace
