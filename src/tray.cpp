#include "tray.h"

#include <cstring>
#include <exception>
#include <string_view>
#include <vector>

namespace quelt {
namespace {

constexpr const char* k_item_path = "/StatusNotifierItem";
constexpr const char* k_menu_path = "/MenuBar";
constexpr const char* k_watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* k_watcher_path = "/StatusNotifierWatcher";
constexpr const char* k_title = "Quelt Desk";

constexpr const char* k_introspection = R"xml(<node>
<interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionMovieName" type="s" access="read"/>
  <property name="IconThemePath" type="s" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewAttentionIcon"/>
  <signal name="NewOverlayIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg name="status" type="s"/></signal>
</interface>
<interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout">
    <arg name="parentId" type="i" direction="in"/><arg name="recursionDepth" type="i" direction="in"/>
    <arg name="propertyNames" type="as" direction="in"/>
    <arg name="revision" type="u" direction="out"/><arg name="layout" type="(ia{sv}av)" direction="out"/>
  </method>
  <method name="GetGroupProperties">
    <arg name="ids" type="ai" direction="in"/><arg name="propertyNames" type="as" direction="in"/>
    <arg name="properties" type="a(ia{sv})" direction="out"/>
  </method>
  <method name="GetProperty">
    <arg name="id" type="i" direction="in"/><arg name="name" type="s" direction="in"/>
    <arg name="value" type="v" direction="out"/>
  </method>
  <method name="Event">
    <arg name="id" type="i" direction="in"/><arg name="eventId" type="s" direction="in"/>
    <arg name="data" type="v" direction="in"/><arg name="timestamp" type="u" direction="in"/>
  </method>
  <method name="EventGroup">
    <arg name="events" type="a(isvu)" direction="in"/><arg name="idErrors" type="ai" direction="out"/>
  </method>
  <method name="AboutToShow">
    <arg name="id" type="i" direction="in"/><arg name="needUpdate" type="b" direction="out"/>
  </method>
  <method name="AboutToShowGroup">
    <arg name="ids" type="ai" direction="in"/>
    <arg name="updatesNeeded" type="ai" direction="out"/><arg name="idErrors" type="ai" direction="out"/>
  </method>
  <signal name="ItemsPropertiesUpdated">
    <arg name="updatedProps" type="a(ia{sv})"/><arg name="removedProps" type="a(ias)"/>
  </signal>
  <signal name="LayoutUpdated"><arg name="revision" type="u"/><arg name="parent" type="i"/></signal>
  <signal name="ItemActivationRequested"><arg name="id" type="i"/><arg name="timestamp" type="u"/></signal>
</interface>
</node>)xml";

enum class menu_action { open, quit };

struct menu_entry {
    int id;  // dbusmenu ids are integers; 0 is the root
    menu_action action;
    const char* label;
};

constexpr menu_entry k_menu[] = {
    {1, menu_action::open, "Open Quelt Desk"},
    {2, menu_action::quit, "Quit Quelt Desk"},
};

const menu_entry* find_entry(int id) {
    for (const auto& entry : k_menu)
        if (entry.id == id) return &entry;
    return nullptr;
}

bool wanted(GVariant* names, const char* key) {
    if (g_variant_n_children(names) == 0) return true;
    GVariantIter iter;
    const char* name = nullptr;
    g_variant_iter_init(&iter, names);
    while (g_variant_iter_next(&iter, "&s", &name))
        if (std::strcmp(name, key) == 0) return true;
    return false;
}

GVariant* entry_properties(const menu_entry* entry, GVariant* names) {
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    if (!entry) {
        if (wanted(names, "children-display"))
            g_variant_builder_add(&props, "{sv}", "children-display", g_variant_new_string("submenu"));
        return g_variant_builder_end(&props);
    }
    if (wanted(names, "label")) g_variant_builder_add(&props, "{sv}", "label", g_variant_new_string(entry->label));
    if (wanted(names, "enabled")) g_variant_builder_add(&props, "{sv}", "enabled", g_variant_new_boolean(TRUE));
    if (wanted(names, "visible")) g_variant_builder_add(&props, "{sv}", "visible", g_variant_new_boolean(TRUE));
    return g_variant_builder_end(&props);
}

GVariant* layout_node(const menu_entry* entry, int depth, GVariant* names) {
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    if (!entry && depth != 0)
        for (const auto& child : k_menu)
            g_variant_builder_add(&children, "v", layout_node(&child, depth - 1, names));
    return g_variant_new("(i@a{sv}@av)", entry ? entry->id : 0, entry_properties(entry, names),
                         g_variant_builder_end(&children));
}

// Tray hosts expect ARGB32 in network byte order, whatever the pixbuf's layout.
GVariant* pixmap_list(GdkPixbuf* icon) {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
    if (icon && gdk_pixbuf_get_bits_per_sample(icon) == 8) {
        const int width = gdk_pixbuf_get_width(icon);
        const int height = gdk_pixbuf_get_height(icon);
        const int channels = gdk_pixbuf_get_n_channels(icon);
        const int stride = gdk_pixbuf_get_rowstride(icon);
        const bool alpha = gdk_pixbuf_get_has_alpha(icon);
        const guint8* pixels = gdk_pixbuf_read_pixels(icon);
        std::vector<guint8> argb;
        argb.reserve(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            const guint8* row = pixels + static_cast<size_t>(y) * stride;
            for (int x = 0; x < width; ++x) {
                const guint8* px = row + static_cast<size_t>(x) * channels;
                argb.insert(argb.end(), {alpha ? px[3] : guint8{255}, px[0], px[1], px[2]});
            }
        }
        g_variant_builder_add(&list, "(ii@ay)", width, height,
                              g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1));
    }
    return g_variant_ref_sink(g_variant_builder_end(&list));
}

void run_action(const std::function<void()>& action, const char* what) {
    if (!action) return;
    try {
        action();
    } catch (const std::exception& e) {
        g_warning("tray: %s failed: %s", what, e.what());
    } catch (...) {
        g_warning("tray: %s failed", what);
    }
}

}  // namespace

class tray {
public:
    tray(GDBusConnection* bus, GdkPixbuf* icon, tray_actions actions)
        : m_bus(G_DBUS_CONNECTION(g_object_ref(bus))),
          m_pixmaps(pixmap_list(icon)),
          m_actions(std::move(actions)),
          m_cancel(g_cancellable_new()) {}

    ~tray() {
        g_cancellable_cancel(m_cancel);
        if (m_watch) g_bus_unwatch_name(m_watch);
        if (m_item_id) g_dbus_connection_unregister_object(m_bus, m_item_id);
        if (m_menu_id) g_dbus_connection_unregister_object(m_bus, m_menu_id);
        if (m_nodes) g_dbus_node_info_unref(m_nodes);
        g_object_unref(m_cancel);
        g_variant_unref(m_pixmaps);
        g_object_unref(m_bus);
    }

    tray(const tray&) = delete;
    tray& operator=(const tray&) = delete;

    shell::result<void> start() {
        GError* error = nullptr;
        m_nodes = g_dbus_node_info_new_for_xml(k_introspection, &error);
        if (m_nodes) m_item_id = export_interface(k_item_path, 0, item_method, item_property, &error);
        if (m_item_id) m_menu_id = export_interface(k_menu_path, 1, menu_method, menu_property, &error);
        if (!m_menu_id) {
            shell::error failure{std::string("tray: cannot export the status item: ") +
                                 (error ? error->message : "unknown error")};
            g_clear_error(&error);
            return failure;
        }
        m_watch = g_bus_watch_name_on_connection(m_bus, k_watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                 watcher_appeared, watcher_vanished, this, nullptr);
        return {};
    }

private:
    using method_fn = void (*)(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                               GVariant*, GDBusMethodInvocation*, gpointer);
    using property_fn = GVariant* (*)(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                      const gchar*, GError**, gpointer);

    guint export_interface(const char* path, int index, method_fn method, property_fn property,
                           GError** error) {
        const GDBusInterfaceVTable vtable{method, property, nullptr, {}};
        return g_dbus_connection_register_object(m_bus, path, m_nodes->interfaces[index], &vtable, this,
                                                 nullptr, error);
    }

    static void watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) {
        static_cast<tray*>(self)->register_with_watcher();
    }

    static void watcher_vanished(GDBusConnection*, const gchar*, gpointer self) {
        auto* item = static_cast<tray*>(self);
        if (item->m_logged_absent) return;
        item->m_logged_absent = true;
        g_message("tray: no StatusNotifierWatcher on the session bus; the icon appears when a tray host starts");
    }

    // Registering by unique name lets the host find /StatusNotifierItem without owning a well-known name.
    void register_with_watcher() {
        g_dbus_connection_call(m_bus, k_watcher_name, k_watcher_path, k_watcher_name,
                               "RegisterStatusNotifierItem",
                               g_variant_new("(s)", g_dbus_connection_get_unique_name(m_bus)), nullptr,
                               G_DBUS_CALL_FLAGS_NONE, -1, m_cancel, registered, nullptr);
    }

    static void registered(GObject* bus, GAsyncResult* res, gpointer) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), res, &error);
        if (reply) g_variant_unref(reply);
        if (error && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            g_warning("tray: the tray host refused the item: %s", error->message);
        g_clear_error(&error);
    }

    static void item_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                            GVariant*, GDBusMethodInvocation* call, gpointer self) {
        g_dbus_method_invocation_return_value(call, nullptr);
        // Only the primary click brings the window back; the menu belongs to the context gesture.
        if (std::string_view(method) == "Activate")
            run_action(static_cast<tray*>(self)->m_actions.show_main_window, "showing the window");
    }

    static GVariant* item_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* name, GError**, gpointer self) {
        const std::string_view key(name);
        auto* item = static_cast<tray*>(self);
        if (key == "Category") return g_variant_new_string("ApplicationStatus");
        if (key == "Id") return g_variant_new_string("main");
        if (key == "Title") return g_variant_new_string(k_title);
        if (key == "Status") return g_variant_new_string("Active");
        if (key == "WindowId") return g_variant_new_int32(0);
        if (key == "IconPixmap") return g_variant_ref(item->m_pixmaps);
        if (key == "OverlayIconPixmap" || key == "AttentionIconPixmap")
            return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
        if (key == "ToolTip")
            return g_variant_new("(s@a(iiay)ss)", "", g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                                 k_title, "");
        if (key == "ItemIsMenu") return g_variant_new_boolean(FALSE);
        if (key == "Menu") return g_variant_new_object_path(k_menu_path);
        return g_variant_new_string("");  // the remaining names, icon themes and movies are unused
    }

    static GVariant* menu_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* name, GError**, gpointer) {
        const std::string_view key(name);
        if (key == "Version") return g_variant_new_uint32(3);
        if (key == "TextDirection") return g_variant_new_string("ltr");
        if (key == "Status") return g_variant_new_string("normal");
        return g_variant_new_strv(nullptr, 0);
    }

    static void menu_method(GDBusConnection* bus, const gchar*, const gchar*, const gchar*, const gchar* method,
                            GVariant* params, GDBusMethodInvocation* call, gpointer self) {
        static_cast<tray*>(self)->on_menu_method(bus, method, params, call);
    }

    void on_menu_method(GDBusConnection* bus, std::string_view method, GVariant* params,
                        GDBusMethodInvocation* call) {
        if (method == "GetLayout") return get_layout(params, call);
        if (method == "GetGroupProperties") return get_group_properties(params, call);
        if (method == "GetProperty") return get_property(params, call);
        if (method == "Event") return event(bus, params, call);
        if (method == "EventGroup") return event_group(bus, params, call);
        if (method == "AboutToShow") return g_dbus_method_invocation_return_value(call, g_variant_new("(b)", FALSE));
        if (method == "AboutToShowGroup") return about_to_show_group(params, call);
        g_dbus_method_invocation_return_error(call, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                              "unknown method %s", method.data());
    }

    static void unknown_item(GDBusMethodInvocation* call, int id) {
        g_dbus_method_invocation_return_error(call, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                              "unknown menu item %d", id);
    }

    void get_layout(GVariant* params, GDBusMethodInvocation* call) {
        gint32 parent = 0, depth = 0;
        g_autoptr(GVariant) names = nullptr;
        g_variant_get(params, "(ii@as)", &parent, &depth, &names);
        const menu_entry* entry = find_entry(parent);
        if (parent != 0 && !entry) return unknown_item(call, parent);
        g_dbus_method_invocation_return_value(
            call, g_variant_new("(u@(ia{sv}av))", m_revision, layout_node(entry, depth, names)));
    }

    void get_group_properties(GVariant* params, GDBusMethodInvocation* call) {
        g_autoptr(GVariant) ids = nullptr;
        g_autoptr(GVariant) names = nullptr;
        g_variant_get(params, "(@ai@as)", &ids, &names);
        GVariantBuilder out;
        g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
        gsize count = 0;
        const auto* wanted_ids = static_cast<const gint32*>(g_variant_get_fixed_array(ids, &count, sizeof(gint32)));
        for (gsize i = 0; i < count; ++i) {
            const menu_entry* entry = find_entry(wanted_ids[i]);
            if (wanted_ids[i] == 0 || entry)
                g_variant_builder_add(&out, "(i@a{sv})", wanted_ids[i], entry_properties(entry, names));
        }
        g_dbus_method_invocation_return_value(call, g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&out)));
    }

    void get_property(GVariant* params, GDBusMethodInvocation* call) {
        gint32 id = 0;
        const char* name = nullptr;
        g_variant_get(params, "(i&s)", &id, &name);
        const menu_entry* entry = find_entry(id);
        if (id != 0 && !entry) return unknown_item(call, id);
        g_autoptr(GVariant) one = g_variant_ref_sink(g_variant_new_strv(&name, 1));
        g_autoptr(GVariant) props = g_variant_ref_sink(entry_properties(entry, one));
        g_autoptr(GVariant) value = g_variant_lookup_value(props, name, nullptr);
        if (!value) {
            g_dbus_method_invocation_return_error(call, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                  "menu item %d has no property %s", id, name);
            return;
        }
        g_dbus_method_invocation_return_value(call, g_variant_new("(v)", value));
    }

    // Returns the entry's action to run once the reply is on its way, or nothing.
    const menu_entry* clicked_entry(int id, const char* event_id, bool& known) {
        const menu_entry* entry = find_entry(id);
        known = entry || id == 0;
        return entry && std::strcmp(event_id, "clicked") == 0 ? entry : nullptr;
    }

    void event(GDBusConnection* bus, GVariant* params, GDBusMethodInvocation* call) {
        gint32 id = 0;
        const char* event_id = nullptr;
        g_autoptr(GVariant) data = nullptr;
        guint32 timestamp = 0;
        g_variant_get(params, "(i&svu)", &id, &event_id, &data, &timestamp);
        bool known = false;
        const menu_entry* entry = clicked_entry(id, event_id, known);
        if (!known) return unknown_item(call, id);
        g_dbus_method_invocation_return_value(call, nullptr);
        if (entry) activate(bus, *entry);
    }

    void event_group(GDBusConnection* bus, GVariant* params, GDBusMethodInvocation* call) {
        g_autoptr(GVariant) events = g_variant_get_child_value(params, 0);
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        std::vector<const menu_entry*> clicked;
        GVariantIter iter;
        g_variant_iter_init(&iter, events);
        gint32 id = 0;
        const char* event_id = nullptr;
        GVariant* data = nullptr;
        guint32 timestamp = 0;
        while (g_variant_iter_next(&iter, "(i&svu)", &id, &event_id, &data, &timestamp)) {
            g_variant_unref(data);
            bool known = false;
            if (const menu_entry* entry = clicked_entry(id, event_id, known)) clicked.push_back(entry);
            if (!known) g_variant_builder_add(&errors, "i", id);
        }
        g_dbus_method_invocation_return_value(call, g_variant_new("(@ai)", g_variant_builder_end(&errors)));
        for (const menu_entry* entry : clicked) activate(bus, *entry);
    }

    void about_to_show_group(GVariant* params, GDBusMethodInvocation* call) {
        g_autoptr(GVariant) ids = g_variant_get_child_value(params, 0);
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        gsize count = 0;
        const auto* asked = static_cast<const gint32*>(g_variant_get_fixed_array(ids, &count, sizeof(gint32)));
        for (gsize i = 0; i < count; ++i)
            if (asked[i] != 0 && !find_entry(asked[i])) g_variant_builder_add(&errors, "i", asked[i]);
        g_dbus_method_invocation_return_value(
            call, g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                                g_variant_builder_end(&errors)));
    }

    void activate(GDBusConnection* bus, const menu_entry& entry) {
        if (entry.action == menu_action::open) return run_action(m_actions.show_main_window, "showing the window");
        // Quitting may end the process at once: let the tray host have its reply first.
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
        run_action(m_actions.quit, "quitting");
    }

    GDBusConnection* m_bus;
    GVariant* m_pixmaps;
    tray_actions m_actions;
    GCancellable* m_cancel;
    GDBusNodeInfo* m_nodes = nullptr;
    guint m_item_id = 0;
    guint m_menu_id = 0;
    guint m_watch = 0;
    guint32 m_revision = 1;
    bool m_logged_absent = false;
};

shell::result<std::unique_ptr<tray>> create_tray(GDBusConnection* bus, GdkPixbuf* icon, tray_actions actions) {
    if (!bus) return shell::make_error("tray: no session bus connection");
    auto item = std::unique_ptr<tray>(new tray(bus, icon, std::move(actions)));
    if (auto started = item->start(); !started) return started.failure();
    return item;
}

}  // namespace quelt

void std::default_delete<quelt::tray>::operator()(quelt::tray* item) const { delete item; }
