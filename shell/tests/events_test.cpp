/*
 * Checks how listeners are filed by window and event, and how one delivery becomes a script for
 * the page. The first test works through a single table step by step, so its later expectations
 * depend on the removals before them. The second builds a script from a hand-made delivery and
 * inspects only its text.
 */
#include "shell/events.h"

#include <gtest/gtest.h>

namespace {

TEST(event_listeners, deliver_to_the_listeners_of_an_event_by_window) {
    shell::event_listeners listeners;
    const auto a = listeners.add("main", "deep-link://new-url", 7);
    const auto b = listeners.add("other", "deep-link://new-url", 1);
    listeners.add("main", "something-else", 2);

    auto everywhere = listeners.targets("deep-link://new-url", std::nullopt);
    ASSERT_EQ(everywhere.size(), 2u);
    EXPECT_EQ(everywhere[0].id, a);
    EXPECT_EQ(everywhere[0].handler, 7u);

    auto only_other = listeners.targets("deep-link://new-url", "other");
    ASSERT_EQ(only_other.size(), 1u);
    EXPECT_EQ(only_other[0].id, b);

    // The refused removal must leave the listener in place, or the removal by its own window on
    // the next line would fail.
    EXPECT_FALSE(listeners.remove("other", a)) << "a window cannot remove another window's listener";
    EXPECT_TRUE(listeners.remove("main", a));
    EXPECT_EQ(listeners.targets("deep-link://new-url", std::nullopt).size(), 1u);

    listeners.clear_window("other");
    EXPECT_TRUE(listeners.targets("deep-link://new-url", std::nullopt).empty());
}

TEST(event_listeners, delivery_script_carries_hostile_payloads_as_data) {
    const shell::event_listeners::delivery target{"main", 3, 9};
    const auto script =
        shell::delivery_script(target, "e\");alert(1);//", {"</script>", "\u2028", std::string("\xff\xfe")});
    // rfind with position 0 tests for a prefix; the 9 is the delivery's handler, not its id 3.
    EXPECT_EQ(script.rfind("window.__QUELT__&&window.__QUELT__.__dispatch(9,", 0), 0u);
    // The event name stays inside a JSON string; invalid UTF-8 is replaced instead of throwing.
    EXPECT_NE(script.find(R"("event":"e\");alert(1);//")"), std::string::npos);
    EXPECT_NE(script.find("\xef\xbf\xbd"), std::string::npos);
}

}  // namespace
