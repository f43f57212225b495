/*
 * Sends commands for the web-auth and push plugins through a real bridge and permission table and
 * compares the replies. A call can be stopped at three points, each with its own text: the table
 * refuses unlisted commands, the argument check refuses a wrong shape, and the plugin refuses what
 * remains because the platform lacks the feature.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <optional>

#include "permissions.h"
#include "plugins/push/push.h"
#include "plugins/web-auth/web_auth.h"
#include "shell/bridge.h"
#include "shell/tests/quiet_app.h"

namespace {

using shell::json;

using shell::testing::quiet_app;

// The two phone-only plugins behind the real permission table, as the interface reaches them.
class phone_plugins : public ::testing::Test {
protected:
    phone_plugins() : m_table(quelt::build_permission_table()), m_bridge(m_table, m_app, 1) {
        EXPECT_TRUE(m_bridge.add_plugin(quelt::web_auth::make_plugin().value()).ok());
        EXPECT_TRUE(m_bridge.add_plugin(quelt::push::make_plugin().value()).ok());
    }

    // Turns the callback reply into a return value. A reply may arrive during dispatch or later,
    // so the main context runs until the callback has filled it.
    json call(const std::string& cmd, json args = json::object()) {
        std::optional<json> reply;
        m_bridge.dispatch("main", json{{"cmd", cmd}, {"args", std::move(args)}}.dump(),
                          [&](const json& r) { reply = r; });
        while (!reply) g_main_context_iteration(nullptr, TRUE);
        return *reply;
    }

    // Declared before m_bridge because the bridge is built from the table and the application;
    // members are constructed in this order and destroyed in reverse.
    quiet_app m_app;
    shell::permission_table m_table;
    shell::bridge m_bridge;
};

TEST_F(phone_plugins, sign_in_sheet_checks_the_request_shape_then_refuses) {
    const json valid{
        {"payload",
         {{"url", "http://127.0.0.1:8470/oauth/authorize"}, {"callbackScheme", "io.quelt.queltdesk"}}}};
    EXPECT_EQ(call("plugin:web-auth|authenticate", valid),
              shell::bridge::error_reply("the native sign-in sheet is not available on this platform"));

    const std::vector<std::pair<const char*, json>> malformed{
        {"no callbackScheme", {{"payload", {{"url", "http://x"}}}}},
        {"no url", {{"payload", {{"callbackScheme", "io.quelt.queltdesk"}}}}},
        {"callbackScheme not text", {{"payload", {{"url", "http://x"}, {"callbackScheme", 3}}}}},
        {"payload not an object", {{"payload", "http://x"}}},
        {"no payload", json::object()},
    };
    for (const auto& [name, args] : malformed) {
        const auto reply = call("plugin:web-auth|authenticate", args);
        ASSERT_EQ(reply["ok"], false) << name;
        const auto text = reply["error"].get<std::string>();
        EXPECT_NE(text.find("struct AuthenticateRequest"), std::string::npos) << name << ": " << text;
        // The shape error must come first: a malformed request that got the platform text would
        // mean its payload was never examined.
        EXPECT_EQ(text.find("not available on this platform"), std::string::npos) << name;
    }
}

TEST_F(phone_plugins, push_commands_refuse_and_others_are_not_allowed) {
    for (const char* command :
         {"plugin:push|get_token", "plugin:push|request_permission", "plugin:push|take_pending_link"})
        EXPECT_EQ(call(command),
                  shell::bridge::error_reply("push registration is not available on this platform"))
            << command;
    EXPECT_EQ(call("plugin:push|register"), shell::bridge::error_reply("plugin:push|register not allowed"));
    // Command names are case-sensitive: Get_Token stops at the table although get_token is
    // allowed.
    EXPECT_EQ(call("plugin:push|Get_Token"), shell::bridge::error_reply("plugin:push|Get_Token not allowed"));
}

}  // namespace
