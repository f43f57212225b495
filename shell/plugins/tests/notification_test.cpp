#include "shell/plugins/notification.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "shell/plugins/testing/fake_app.h"

namespace shell {
namespace {
using testing::call;
using testing::fake_app;

// GDBus checks incoming arguments and the reply against this signature, so the types here, the
// format string in method() and its "(u)" reply have to change together.
constexpr const char* introspection = R"(<node><interface name="org.freedesktop.Notifications">
  <method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/></method>
</interface></node>)";

struct shown {
    // The order matters: method() and the expected values fill these by position, following the
    // order of the strings in Notify.
    std::string app_name, icon, title, body;
};

// A notification server on its own connection, thread and main context, owning the well-known
// name on a private session bus; `broken` makes it answer every Notify with a D-Bus error.
class notification_server {
public:
    explicit notification_server(bool broken) : m_broken(broken) {
        m_context = g_main_context_new();
        m_loop = g_main_loop_new(m_context, FALSE);
        // Started in the body rather than the initialiser list because the mutex, the condition
        // variable and m_ready are declared after m_thread; run() must not touch them before they
        // are initialised.
        m_thread = std::thread([this] { run(); });
        std::unique_lock lock(m_mutex);
        // The predicate covers a signal sent before this wait begins, as well as spurious
        // wake-ups.
        m_changed.wait(lock, [this] { return m_ready; });
    }
    ~notification_server() {
        g_main_loop_quit(m_loop);
        // run() uses the loop and the context until it returns, so the join has to come before
        // both unrefs.
        m_thread.join();
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }
    // Hands out a copy taken under the lock, since the server thread may append while the test
    // reads.
    std::vector<shown> received() {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    void run() {
        // GDBus dispatches an object's method calls on the context that is thread-default at
        // registration. Without this push first, m_loop would not deliver Notify.
        g_main_context_push_thread_default(m_context);
        g_autofree char* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        // A connection of its own, not the shared one from g_bus_get_sync, so closing it below
        // does not cut off other bus users in this process.
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, nullptr);
        static const GDBusInterfaceVTable vtable = {&notification_server::method, nullptr, nullptr, {}};
        // Registered before the name is requested, so a client that sees an owner also finds the
        // object.
        guint object = g_dbus_connection_register_object(
            bus, "/org/freedesktop/Notifications", node->interfaces[0], &vtable, this, nullptr, nullptr);
        g_autoptr(GVariant) owned = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.Notifications", 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
            nullptr, nullptr);
        {
            std::lock_guard lock(m_mutex);
            m_ready = true;
        }
        m_changed.notify_all();
        g_main_loop_run(m_loop);
        g_dbus_connection_unregister_object(bus, object);
        // The bus releases a name when its owner disconnects, which lets a later test begin
        // without a server.
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
        g_dbus_node_info_unref(node);
        g_main_context_pop_thread_default(m_context);
    }

    static void method(GDBusConnection*, const char*, const char*, const char*, const char*,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self_ptr) {
        auto* self = static_cast<notification_server*>(self_ptr);
        if (self->m_broken) {
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.freedesktop.Notifications.Error.Broken", "display is gone");
            return;
        }
        const char *app = nullptr, *icon = nullptr, *title = nullptr, *body = nullptr;
        // The "&s" items borrow pointers into `parameters`, and a null target skips its value. The
        // strings are copied into m_received before the call ends.
        g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, nullptr, &icon, &title, &body, nullptr,
                      nullptr, nullptr);
        {
            std::lock_guard lock(self->m_mutex);
            self->m_received.push_back({app, icon, title, body});
        }
        // Sent after the record is stored, so a test holding its answer will find the record in
        // received(). The 42 must come back as the result of the plugin's notify.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 42u));
    }

    // Set before the thread starts and not changed later, so method() reads it without the mutex.
    bool m_broken;
    GMainContext* m_context;
    GMainLoop* m_loop;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ready = false;
    std::vector<shown> m_received;
};

// Each test process gets a private session bus, so nothing reaches the developer's desktop.
class notification : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_bus = g_test_dbus_new(G_TEST_DBUS_NONE);
        // Starts the daemon and points DBUS_SESSION_BUS_ADDRESS at it, so this must happen before
        // a plugin or server looks up the session bus.
        g_test_dbus_up(s_bus);
    }
    static void TearDownTestSuite() {
        g_test_dbus_down(s_bus);
        g_clear_object(&s_bus);
    }

    plugin p = make_notification_plugin({"Quelt Desk", "/opt/quelt/icons/128x128.png"});
    fake_app app;
    static inline GTestDBus* s_bus = nullptr;
};

// The same plugin object is asked before and after the server appears, so an answer remembered
// from the first call would fail here.
TEST_F(notification, permission_follows_whether_a_server_owns_the_name) {
    EXPECT_EQ(call(p, "is_permission_granted", json::object(), app).value(), false);
    EXPECT_EQ(call(p, "request_permission", json::object(), app).value(), "denied");
    notification_server server(false);
    EXPECT_EQ(call(p, "is_permission_granted", json::object(), app).value(), true);
    EXPECT_EQ(call(p, "request_permission", json::object(), app).value(), "granted");
}

TEST_F(notification, notify_delivers_title_body_app_name_and_icon) {
    notification_server server(false);
    struct sent {
        json args;
        shown expected;
    };
    // The cases cover fields nested under "options", fields at the top level with an icon that
    // replaces the configured one, and a missing body, which arrives as empty text.
    for (const auto& c :
         {sent{{{"options", {{"title", "SLA breached"}, {"body", "Ticket #12 is overdue"}}}},
               {"Quelt Desk", "/opt/quelt/icons/128x128.png", "SLA breached", "Ticket #12 is overdue"}},
          sent{{{"title", "New message"}, {"body", "Ada: hello"}, {"icon", "mail-unread"}},
               {"Quelt Desk", "mail-unread", "New message", "Ada: hello"}},
          sent{{{"options", {{"title", "Only a title"}}}},
               {"Quelt Desk", "/opt/quelt/icons/128x128.png", "Only a title", ""}}}) {
        auto answer = call(p, "notify", c.args, app);
        ASSERT_TRUE(answer.ok()) << answer.error_message();
        EXPECT_EQ(*answer, 42);
        // One server serves the whole loop and its records pile up, so the last one belongs to
        // this case.
        auto got = server.received().back();
        EXPECT_EQ(got.app_name, c.expected.app_name);
        EXPECT_EQ(got.icon, c.expected.icon);
        EXPECT_EQ(got.title, c.expected.title);
        EXPECT_EQ(got.body, c.expected.body);
    }
}

TEST_F(notification, a_failing_or_missing_server_is_an_error) {
    json args{{"options", {{"title", "t"}, {"body", "b"}}}};
    auto without = call(p, "notify", args, app);
    ASSERT_FALSE(without.ok());
    EXPECT_NE(without.error_message().find("could not be shown"), std::string::npos)
        << without.error_message();

    // The same arguments now reach a server that refuses them, and its own error text has to
    // survive into the plugin's message.
    notification_server server(true);
    auto broken = call(p, "notify", args, app);
    ASSERT_FALSE(broken.ok());
    EXPECT_NE(broken.error_message().find("display is gone"), std::string::npos) << broken.error_message();
}

TEST_F(notification, malformed_notify_arguments_are_refused) {
    for (const json& args :
         {json::object(), json{{"options", {{"body", "no title"}}}}, json{{"options", {{"title", 5}}}},
          json{{"title", "t"}, {"body", json::array()}}}) {
        auto answer = call(p, "notify", args, app);
        EXPECT_FALSE(answer.ok()) << args.dump();
    }
}

TEST_F(notification, unimplemented_commands_say_so) {
    auto answer = call(p, "cancel", json::object(), app);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error_message(), "plugin:notification|cancel not supported");
}

}  // namespace
}  // namespace shell
