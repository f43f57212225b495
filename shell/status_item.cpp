#include "shell/status_item.h"

#include <string_view>

namespace shell {
namespace {

constexpr const char* k_item_path = "/StatusNotifierItem";
constexpr const char* k_menu_path = "/MenuBar";
constexpr const char* k_watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* k_watcher_path = "/StatusNotifierWatcher";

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
</node>)xml";

GDBusInterfaceInfo* item_interface() {
    static GDBusNodeInfo* nodes = g_dbus_node_info_new_for_xml(k_introspection, nullptr);
    return nodes ? nodes->interfaces[0] : nullptr;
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

GVariant* no_pixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

}  // namespace

status_item::status_item(GDBusConnection* bus, status_item_settings settings)
    : m_bus(gobject_ptr<GDBusConnection>::share(bus)),
      m_settings(std::move(settings)),
      m_pixmaps(pixmap_list(m_settings.icon)),
      m_cancel(gobject_ptr<GCancellable>::adopt(g_cancellable_new())) {
    m_settings.icon = nullptr;  // copied into the pixmaps; the pixbuf is not kept
}

status_item::~status_item() {
    g_cancellable_cancel(m_cancel.get());
    if (m_watch) g_bus_unwatch_name(m_watch);
    if (m_registration) g_dbus_connection_unregister_object(m_bus.get(), m_registration);
}

result<std::unique_ptr<status_item>> status_item::create(GDBusConnection* bus,
                                                         status_item_settings settings) {
    if (!bus) return make_error("status item: no session bus connection");
    std::unique_ptr<status_item> item(new status_item(bus, std::move(settings)));
    if (auto started = item->start(); !started) return started.failure();
    return item;
}

result<void> status_item::start() {
    const GDBusInterfaceVTable vtable{on_method, on_property, nullptr, {}};
    g_autoptr(GError) error = nullptr;
    if (GDBusInterfaceInfo* info = item_interface())
        m_registration =
            g_dbus_connection_register_object(m_bus.get(), k_item_path, info, &vtable, this, nullptr, &error);
    if (!m_registration)
        return make_error(std::string("status item: cannot export it: ") +
                          (error ? error->message : "no interface description"));
    auto menu = dbus_menu::export_on(m_bus.get(), k_menu_path, std::move(m_settings.menu));
    if (!menu) return menu.failure();
    m_menu = std::move(menu.value());
    m_watch = g_bus_watch_name_on_connection(
        m_bus.get(), k_watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, gpointer self) {
            static_cast<status_item*>(self)->register_with_watcher();
        },
        [](GDBusConnection*, const gchar*, gpointer self) {
            auto* item = static_cast<status_item*>(self);
            if (item->m_logged_absent) return;
            item->m_logged_absent = true;
            g_message(
                "no StatusNotifierWatcher on the session bus; the tray icon appears when a tray host starts");
        },
        this, nullptr);
    return {};
}

// Registering by unique name lets the host find /StatusNotifierItem without owning a well-known name.
void status_item::register_with_watcher() {
    g_dbus_connection_call(
        m_bus.get(), k_watcher_name, k_watcher_path, k_watcher_name, "RegisterStatusNotifierItem",
        g_variant_new("(s)", g_dbus_connection_get_unique_name(m_bus.get())), nullptr, G_DBUS_CALL_FLAGS_NONE,
        -1, m_cancel.get(),
        [](GObject* bus, GAsyncResult* res, gpointer) {
            g_autoptr(GError) error = nullptr;
            g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), res, &error);
            if (error && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
                g_warning("the tray host refused the status item: %s", error->message);
        },
        nullptr);
}

void status_item::set_title(std::string title) {
    if (title == m_settings.title) return;
    m_settings.title = std::move(title);
    if (m_registration == 0) return;
    for (const char* signal : {"NewTitle", "NewToolTip"})
        g_dbus_connection_emit_signal(m_bus.get(), nullptr, k_item_path, "org.kde.StatusNotifierItem", signal,
                                      nullptr, nullptr);
}

void status_item::on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                            GVariant*, GDBusMethodInvocation* call, gpointer self) {
    g_dbus_method_invocation_return_value(call, nullptr);
    if (std::string_view(method) == "Activate")
        run_guarded(static_cast<status_item*>(self)->m_settings.activate, "the tray icon's primary click");
}

GVariant* status_item::on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* name, GError**, gpointer self) {
    const std::string_view key(name);
    const auto* item = static_cast<status_item*>(self);
    const char* title = item->m_settings.title.c_str();
    if (key == "Category") return g_variant_new_string("ApplicationStatus");
    if (key == "Id") return g_variant_new_string(item->m_settings.id.c_str());
    if (key == "Title") return g_variant_new_string(title);
    if (key == "Status") return g_variant_new_string("Active");
    if (key == "WindowId") return g_variant_new_int32(0);
    if (key == "IconPixmap") return g_variant_ref(item->m_pixmaps.get());
    if (key == "OverlayIconPixmap" || key == "AttentionIconPixmap") return no_pixmaps();
    if (key == "ToolTip") return g_variant_new("(s@a(iiay)ss)", "", no_pixmaps(), title, "");
    if (key == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    if (key == "Menu") return g_variant_new_object_path(k_menu_path);
    return g_variant_new_string("");  // the remaining names, icon themes and movies are unused
}

}  // namespace shell
