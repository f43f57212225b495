/*
 * Exercises the tray item from the outside, the way a desktop's tray host would, over a private
 * D-Bus daemon. The fixture puts the item on one connection and plays the host on a second;
 * helpers send a call, iterate the main context until the reply is in, and unwrap it. The actions
 * given by start_item only raise counters, so a test sees which click or menu event reached which
 * action. A small watcher can be started and can drop its name to imitate a restarting host.
 */
#include "tray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A private bus per test; the item and the test talk over two connections on one thread, so every call
// is asynchronous and the test iterates the main context until the answer arrives.
class tray_bus : public ::testing::Test {
protected:
    void SetUp() override {
        m_bus = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(m_bus);
        m_item_conn = connect();
        m_peer_conn = connect();
    }

    void TearDown() override {
        // The item goes first, while its connection is still alive, and drain lets the callbacks
        // it leaves queued run before the connections and the daemon are dropped.
        m_item.reset();
        drain();
        if (m_watch_id) g_dbus_connection_unregister_object(m_peer_conn, m_watch_id);
        g_object_unref(m_item_conn);
        g_object_unref(m_peer_conn);
        g_test_dbus_down(m_bus);
        g_object_unref(m_bus);
    }

    // Opens a fresh connection each time rather than the process-wide shared one, so item and test
    // have different unique names. The message bus flag makes GDBus send the Hello call through
    // which the bus assigns that name.
    GDBusConnection* connect() {
        GError* error = nullptr;
        auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
        GDBusConnection* conn = g_dbus_connection_new_for_address_sync(g_test_dbus_get_bus_address(m_bus),
                                                                       flags, nullptr, nullptr, &error);
        EXPECT_NE(conn, nullptr) << (error ? error->message : "");
        g_clear_error(&error);
        return conn;
    }

    static void drain() {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }

    template <class Pred>
    static bool wait_until(Pred done) {
        // Both values are in microseconds, so the limit is 5,000,000 of them, or five seconds.
        const gint64 deadline = g_get_monotonic_time() + 5 * G_TIME_SPAN_SECOND;
        while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
        return done();
    }

    void start_item(GdkPixbuf* icon = nullptr) {
        // The old item must be gone before the new one is made, because both export the same
        // object paths on the same connection.
        m_item.reset();
        auto made = quelt::create_tray(m_item_conn, icon, {[this] { ++m_shown; }, [this] { ++m_quits; }});
        ASSERT_TRUE(made.ok()) << made.error_message();
        m_item = std::move(made.value());
    }

    // Once done is true, either value holds the answer or error holds the message.
    struct reply {
        GVariant* value = nullptr;
        std::string error;
        bool done = false;
    };

    // Calls the item and returns its answer (owned by the caller) or the D-Bus error text.
    reply call(const char* path, const char* iface, const char* method, GVariant* params) {
        return call_to(g_dbus_connection_get_unique_name(m_item_conn), path, iface, method, params);
    }

    reply call_to(const char* dest, const char* path, const char* iface, const char* method,
                  GVariant* params) {
        reply out;
        // The callback runs inside wait_until and writes to out through a plain pointer. The call
        // takes over params when it is floating, as g_variant_new returns it, so callers do not
        // unref it.
        g_dbus_connection_call(
            m_peer_conn, dest, path, iface, method, params, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
            [](GObject* conn, GAsyncResult* res, gpointer data) {
                auto* r = static_cast<reply*>(data);
                GError* error = nullptr;
                r->value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(conn), res, &error);
                if (error) r->error = error->message;
                g_clear_error(&error);
                r->done = true;
            },
            &out);
        EXPECT_TRUE(wait_until([&] { return out.done; }));
        return out;
    }

    GVariant* item_property(const char* name) {
        reply r = call("/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                       g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
        EXPECT_EQ(r.error, "");
        if (!r.value) return nullptr;
        GVariant* inner = nullptr;
        // Get wraps the property in a variant. Unpacking it yields a new reference, so the outer
        // reply can be released and the caller owns inner.
        g_variant_get(r.value, "(v)", &inner);
        g_variant_unref(r.value);
        return inner;
    }

    reply menu_call(const char* method, GVariant* params) {
        return call("/MenuBar", "com.canonical.dbusmenu", method, params);
    }

    void start_watcher() {
        static const char* xml =
            "<node><interface name='org.kde.StatusNotifierWatcher'>"
            "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
            "</interface></node>";
        g_autoptr(GDBusNodeInfo) info = g_dbus_node_info_new_for_xml(xml, nullptr);
        const GDBusInterfaceVTable vtable{
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
               GDBusMethodInvocation* inv, gpointer self) {
                const char* service = nullptr;
                // The & borrows the string from params, which emplace_back then copies into
                // m_registered.
                g_variant_get(params, "(&s)", &service);
                static_cast<tray_bus*>(self)->m_registered.emplace_back(service);
                g_dbus_method_invocation_return_value(inv, nullptr);
            },
            nullptr,
            nullptr,
            {}};
        // The object stays exported after the first call, so a second start only asks for the name
        // again. It is exported before the name is requested, since an item may register as soon
        // as the name appears.
        if (!m_watch_id)
            m_watch_id = g_dbus_connection_register_object(
                m_peer_conn, "/StatusNotifierWatcher", info->interfaces[0], &vtable, this, nullptr, nullptr);
        ASSERT_NE(m_watch_id, 0u);
        bool owned = false;
        g_dbus_connection_call(
            m_peer_conn, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 0u), nullptr,
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
            [](GObject* c, GAsyncResult* res, gpointer done) {
                g_autoptr(GVariant) v = g_dbus_connection_call_finish(G_DBUS_CONNECTION(c), res, nullptr);
                *static_cast<bool*>(done) = true;
            },
            &owned);
        ASSERT_TRUE(wait_until([&] { return owned; }));
    }

    GTestDBus* m_bus = nullptr;
    GDBusConnection* m_item_conn = nullptr;
    GDBusConnection* m_peer_conn = nullptr;
    std::unique_ptr<quelt::tray> m_item;
    std::vector<std::string> m_registered;
    // Zero means not exported; GDBus never hands out zero for a successful registration.
    guint m_watch_id = 0;
    int m_shown = 0;
    int m_quits = 0;
};

TEST_F(tray_bus, without_a_tray_host_the_item_is_still_exported) {
    start_item();
    struct expectation {
        const char* property;
        const char* printed;
    };
    // Values are compared in GVariant text form with type annotations, so an object path sent as a
    // plain string would also fail. Without an icon the pixmap list is empty.
    const expectation table[] = {
        {"Id", "'main'"},
        {"Title", "'Quelt Desk'"},
        {"Category", "'ApplicationStatus'"},
        {"Status", "'Active'"},
        {"ItemIsMenu", "false"},
        {"Menu", "objectpath '/MenuBar'"},
        {"ToolTip", "('', @a(iiay) [], 'Quelt Desk', '')"},
        {"IconPixmap", "@a(iiay) []"},
    };
    for (const auto& row : table) {
        g_autoptr(GVariant) value = item_property(row.property);
        ASSERT_NE(value, nullptr) << row.property;
        g_autofree char* printed = g_variant_print(value, TRUE);
        EXPECT_STREQ(printed, row.printed) << row.property;
    }
}

TEST_F(tray_bus, icon_pixels_are_sent_as_argb_in_network_order) {
    struct row {
        bool alpha;
        std::vector<guint8> pixels;  // one row of two pixels, in the pixbuf's own layout
        const char* printed;
    };
    // Pixel bytes 10, 20, 30, 40 are red, green, blue, alpha; alpha moves to the front, giving
    // 0x28, 0x0a, 0x14, 0x1e. Without an alpha channel 0xff, fully opaque, is filled in.
    const row table[] = {
        {true,
         {10, 20, 30, 40, 50, 60, 70, 80},
         "[(2, 1, [0x28, 0x0a, 0x14, 0x1e, 0x50, 0x32, 0x3c, 0x46])]"},
        {false, {10, 20, 30, 50, 60, 70}, "[(2, 1, [0xff, 0x0a, 0x14, 0x1e, 0xff, 0x32, 0x3c, 0x46])]"},
    };
    for (const auto& r : table) {
        g_autoptr(GBytes) bytes = g_bytes_new(r.pixels.data(), r.pixels.size());
        // With a single row the row stride is the whole buffer: 8 bytes with alpha, 6 without.
        g_autoptr(GdkPixbuf) icon = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, r.alpha, 8, 2, 1,
                                                              static_cast<int>(r.pixels.size()));
        start_item(icon);
        g_autoptr(GVariant) value = item_property("IconPixmap");
        g_autofree char* printed = g_variant_print(value, FALSE);
        EXPECT_STREQ(printed, r.printed) << (r.alpha ? "with alpha" : "without alpha");
    }
}

TEST_F(tray_bus, registers_with_a_watcher_present_at_start_and_with_one_that_appears_later) {
    start_watcher();
    start_item();
    ASSERT_TRUE(wait_until([&] { return m_registered.size() == 1; }));
    EXPECT_EQ(m_registered[0], g_dbus_connection_get_unique_name(m_item_conn));

    // The tray host restarts: the item must register again on its own.
    reply released = call_to("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "ReleaseName", g_variant_new("(s)", "org.kde.StatusNotifierWatcher"));
    ASSERT_EQ(released.error, "");
    g_variant_unref(released.value);
    start_watcher();
    EXPECT_TRUE(wait_until([&] { return m_registered.size() == 2; }));
}

TEST_F(tray_bus, only_the_primary_click_shows_the_window) {
    start_item();
    struct row {
        const char* method;
        GVariant* params;
        int shown;
    };
    // Each floating params value is consumed by its one call, so a row cannot be sent twice. Only
    // Activate raises the counter; the others must still be answered without an error.
    const row table[] = {
        {"ContextMenu", g_variant_new("(ii)", 5, 5), 0},
        {"SecondaryActivate", g_variant_new("(ii)", 5, 5), 0},
        {"Scroll", g_variant_new("(is)", 1, "vertical"), 0},
        {"Activate", g_variant_new("(ii)", 5, 5), 1},
    };
    for (const auto& r : table) {
        m_shown = 0;
        reply answer = call("/StatusNotifierItem", "org.kde.StatusNotifierItem", r.method, r.params);
        EXPECT_EQ(answer.error, "") << r.method;
        if (answer.value) g_variant_unref(answer.value);
        EXPECT_EQ(m_shown, r.shown) << r.method;
    }
    // Not reset in the loop, so this covers all four calls.
    EXPECT_EQ(m_quits, 0);
}

TEST_F(tray_bus, menu_lists_open_then_quit) {
    start_item();
    // Asks for the tree below root 0, at unlimited depth (-1) and with no property filter. The ids
    // 1 and 2 in the answer are what Event expects.
    reply layout = menu_call("GetLayout", g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    ASSERT_EQ(layout.error, "");
    g_autofree char* printed = g_variant_print(layout.value, FALSE);
    g_variant_unref(layout.value);
    EXPECT_STREQ(printed,
                 "(1, (0, {'children-display': <'submenu'>}, "
                 "[<(1, {'label': <'Open Quelt Desk'>, 'enabled': <true>, 'visible': <true>}, @av [])>, "
                 "<(2, {'label': <'Quit Quelt Desk'>, 'enabled': <true>, 'visible': <true>}, @av [])>]))");
}

TEST_F(tray_bus, menu_events_route_by_item) {
    start_item();
    struct row {
        int id;
        const char* event;
        int shown;
        int quits;
        bool fails;
    };
    // Only clicked triggers an action. Other events on a known id succeed without effect, while
    // the unknown id 7 gets a D-Bus error.
    const row table[] = {
        {1, "clicked", 1, 0, false}, {1, "hovered", 0, 0, false}, {2, "opened", 0, 0, false},
        {2, "clicked", 0, 1, false}, {7, "clicked", 0, 0, true},
    };
    for (const auto& r : table) {
        m_shown = m_quits = 0;
        reply answer = menu_call("Event", g_variant_new("(isvu)", r.id, r.event, g_variant_new_int32(0), 0u));
        if (answer.value) g_variant_unref(answer.value);
        EXPECT_EQ(!answer.error.empty(), r.fails) << r.id << " " << r.event << ": " << answer.error;
        EXPECT_EQ(m_shown, r.shown) << r.id << " " << r.event;
        EXPECT_EQ(m_quits, r.quits) << r.id << " " << r.event;
    }
}

TEST_F(tray_bus, an_exception_from_an_action_stays_inside_the_item) {
    // Built directly because start_item's actions only count. A C++ exception must not unwind
    // through GLib's C frames, so the item has to catch it and still answer the caller.
    auto made =
        quelt::create_tray(m_item_conn, nullptr, {[] { throw std::runtime_error("window gone"); }, [] {}});
    ASSERT_TRUE(made.ok());
    m_item = std::move(made.value());
    reply answer =
        call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", g_variant_new("(ii)", 0, 0));
    if (answer.value) g_variant_unref(answer.value);
    EXPECT_EQ(answer.error, "");
    g_autoptr(GVariant) id = item_property("Id");  // still answering
    EXPECT_NE(id, nullptr);
}

// A plain TEST, so no bus daemon is started. In start-up this failure comes back from setup before
// any other step runs.
TEST(tray, refuses_a_missing_bus) {
    auto made = quelt::create_tray(nullptr, nullptr, {});
    ASSERT_FALSE(made.ok());
    EXPECT_NE(made.error_message().find("no session bus"), std::string::npos);
}

}  // namespace
