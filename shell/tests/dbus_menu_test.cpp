/*
 * Exports menus on a private message bus and talks to them as a tray host would, through real
 * D-Bus calls. One connection carries the menu and the other makes the calls, both served by the
 * default main context on a single thread, so call() has to be asynchronous and turn the loop
 * itself. The tests compare the printed reply or error text, then check which actions ran and
 * which sets of ids are refused.
 */
#include "shell/dbus_menu.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Any menu, not only the program's: ids as given, in order, each click to its own action. The menu
// and the test talk over two connections of a private bus on this one thread.
class dbus_menu_bus : public ::testing::Test {
protected:
    void SetUp() override {
        m_bus = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(m_bus);
        m_menu_conn = connect();
        m_peer_conn = connect();
    }

    // The menu goes first, while its connection still exists, and the loop is drained so that
    // pending work finishes before the connections are released. The bus itself is stopped last.
    void TearDown() override {
        m_menu.reset();
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_object_unref(m_menu_conn);
        g_object_unref(m_peer_conn);
        g_test_dbus_down(m_bus);
        g_object_unref(m_bus);
    }

    GDBusConnection* connect() {
        // Opening by address gives a new connection each time, whereas g_bus_get_sync would hand
        // out one shared connection for both sides. The message bus flag makes the connection
        // introduce itself to the bus and get the unique name that call() addresses.
        auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
        return g_dbus_connection_new_for_address_sync(g_test_dbus_get_bus_address(m_bus), flags, nullptr,
                                                      nullptr, nullptr);
    }

    void export_menu(std::vector<shell::menu_entry> entries) {
        auto made = shell::dbus_menu::export_on(m_menu_conn, "/Menu", std::move(entries));
        // A failed ASSERT leaves only this helper; the calling test goes on, with m_menu unset.
        ASSERT_TRUE(made.ok()) << made.error_message();
        m_menu = std::move(made.value());
    }

    // The printed answer, or the D-Bus error text.
    std::string call(const char* method, GVariant* params) {
        std::string out;
        bool done = false;
        // The callback is a plain C function pointer and cannot capture, so references to the
        // locals travel through its one data pointer. They stay valid because the loop below runs
        // until done is set.
        struct state {
            std::string& out;
            bool& done;
        } s{out, done};
        // A synchronous call would block the thread that has to answer it. The 5000 ms limit turns
        // a missing answer into an error, so the loop still ends. The call also takes over the
        // floating params.
        g_dbus_connection_call(
            m_peer_conn, g_dbus_connection_get_unique_name(m_menu_conn), "/Menu", "com.canonical.dbusmenu",
            method, params, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            [](GObject* conn, GAsyncResult* res, gpointer data) {
                auto* st = static_cast<state*>(data);
                g_autoptr(GError) error = nullptr;
                g_autoptr(GVariant) value =
                    g_dbus_connection_call_finish(G_DBUS_CONNECTION(conn), res, &error);
                if (value) {
                    // Printed without type annotations, which is the form the expected strings
                    // use.
                    g_autofree char* printed = g_variant_print(value, FALSE);
                    st->out = printed;
                } else {
                    st->out = std::string("error: ") + error->message;
                }
                st->done = true;
            },
            &s);
        while (!done) g_main_context_iteration(nullptr, TRUE);
        return out;
    }

    // The zero data and zero timestamp only fill out the signature; the id and "clicked" are what
    // the tests rely on.
    std::string click(int id) {
        return call("Event", g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
    }

    GTestDBus* m_bus = nullptr;
    GDBusConnection* m_menu_conn = nullptr;
    GDBusConnection* m_peer_conn = nullptr;
    std::unique_ptr<shell::dbus_menu> m_menu;
};

// The ids 9, 3, 5 are neither sorted nor consecutive, so a menu that sorted or renumbered its
// entries would fail.
TEST_F(dbus_menu_bus, lists_any_entries_in_order_and_routes_each_click_to_its_own_action) {
    std::vector<int> clicked;
    export_menu({{9, "Ninth", [&] { clicked.push_back(9); }},
                 {3, "Third", [&] { clicked.push_back(3); }},
                 {5, "Fifth", [&] { throw std::runtime_error("gone"); }}});
    // Asks for the children of the root, id 0, one level deep; the empty name list brings back all
    // the properties shown.
    EXPECT_EQ(call("GetLayout", g_variant_new("(ii@as)", 0, 1, g_variant_new_strv(nullptr, 0))),
              "(1, (0, {'children-display': <'submenu'>}, "
              "[<(9, {'label': <'Ninth'>, 'enabled': <true>, 'visible': <true>}, @av [])>, "
              "<(3, {'label': <'Third'>, 'enabled': <true>, 'visible': <true>}, @av [])>, "
              "<(5, {'label': <'Fifth'>, 'enabled': <true>, 'visible': <true>}, @av [])>]))");
    const char* label = "label";
    EXPECT_EQ(call("GetProperty", g_variant_new("(is)", 3, label)), "(<'Third'>,)");
    EXPECT_EQ(click(3), "()");
    EXPECT_EQ(click(5), "()");  // a throwing action stays inside the menu
    EXPECT_EQ(click(9), "()");
    // Id 4 is not in the menu; finding the prefix at position 0 means the call returned an error.
    EXPECT_EQ(click(4).rfind("error:", 0), 0u);
    // Clicks were sent to 3, 5, 9 and 4, but 5 threw and 4 was refused, so only 3 and 9 are
    // recorded, in click order.
    EXPECT_EQ(clicked, (std::vector<int>{3, 9}));
}

// Id 0 already names the root in the layout, so an entry may not use it. A negative id gives the
// same error, and a repeated one is named in the message.
TEST_F(dbus_menu_bus, refuses_ids_it_could_not_tell_apart) {
    struct row {
        std::vector<shell::menu_entry> entries;
        const char* error;
    } table[] = {
        {{{0, "Root", {}}}, "menu: item ids start at 1"},
        {{{-2, "Negative", {}}}, "menu: item ids start at 1"},
        {{{4, "One", {}}, {4, "Two", {}}}, "menu: item id 4 appears twice"},
    };
    for (auto& r : table) {
        // The entries are moved out of the row, so the loop takes rows by non-const reference and
        // each row serves once.
        auto made = shell::dbus_menu::export_on(m_menu_conn, "/Menu", std::move(r.entries));
        ASSERT_FALSE(made.ok()) << r.error;
        EXPECT_EQ(made.error_message(), r.error);
    }
}

}  // namespace
