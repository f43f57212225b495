/*
 * Checks that the process plugin's restart and exit commands pass the right values to the
 * application, using a fake_app that records each request instead of ending the process.
 */
#include "shell/plugins/process.h"

#include <gtest/gtest.h>

#include "shell/plugins/installer.h"
#include "shell/plugins/testing/fake_app.h"

namespace shell {
namespace {
using testing::call;

TEST(process, restart_starts_what_an_update_installed_else_the_running_program) {
    plugin p = make_process_plugin();
    testing::fake_app app;
    // The restart program is state shared by the whole process, so the test sets it before each
    // call and clears it at the end to keep the path from leaking into later tests.
    set_restart_program("");
    ASSERT_TRUE(call(p, "restart", json::object(), app).ok());
    set_restart_program("/home/u/.local/share/quelt-desk/versions/0.2.0/bin/quelt-desk");
    ASSERT_TRUE(call(p, "restart", json::object(), app).ok());
    EXPECT_EQ(app.restarts, (std::vector<std::string>{
                                "", "/home/u/.local/share/quelt-desk/versions/0.2.0/bin/quelt-desk"}));
    set_restart_program("");
}

TEST(process, exit_passes_its_status_and_refuses_odd_ones) {
    plugin p = make_process_plugin();
    testing::fake_app app;
    ASSERT_TRUE(call(p, "exit", json::object(), app).ok());
    ASSERT_TRUE(call(p, "exit", {{"code", 3}}, app).ok());
    EXPECT_FALSE(call(p, "exit", {{"code", "3"}}, app).ok());
    EXPECT_FALSE(call(p, "exit", {{"code", 1.5}}, app).ok());
    // The refused calls must leave no trace: a missing code becomes 0, 3 passes through, and "3"
    // and 1.5 add nothing.
    EXPECT_EQ(app.exits, (std::vector<int>{0, 3}));
}

}  // namespace
}  // namespace shell
