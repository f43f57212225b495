#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/dbus_menu.h"
#include "shell/gobject_ptr.h"
#include "shell/result.h"

namespace shell {

struct status_item_settings {
    std::string id;
    std::string title;               // also the tooltip
    GdkPixbuf* icon = nullptr;       // none: no picture
    std::function<void()> activate;  // the primary click; the menu belongs to the context gesture
    std::vector<menu_entry> menu;
};

// A tray icon as a StatusNotifierItem with its menu, exported on the session bus and registered with
// the tray host whenever one is (or comes) on the bus. With no tray host it logs once and still works.
class status_item {
public:
    static result<std::unique_ptr<status_item>> create(GDBusConnection* bus, status_item_settings settings);
    ~status_item();
    status_item(const status_item&) = delete;
    // The title, which is also the tooltip; the tray host hears of the change. Main loop only.
    void set_title(std::string title);
    status_item& operator=(const status_item&) = delete;

private:
    status_item(GDBusConnection* bus, status_item_settings settings);
    result<void> start();
    void register_with_watcher();
    static void on_method(GDBusConnection* bus, const gchar* sender, const gchar* path, const gchar* iface,
                          const gchar* method, GVariant* params, GDBusMethodInvocation* call, gpointer self);
    static GVariant* on_property(GDBusConnection* bus, const gchar* sender, const gchar* path,
                                 const gchar* iface, const gchar* name, GError** error, gpointer self);

    struct variant_unref {
        void operator()(GVariant* v) const { g_variant_unref(v); }
    };

    gobject_ptr<GDBusConnection> m_bus;
    status_item_settings m_settings;
    std::unique_ptr<GVariant, variant_unref> m_pixmaps;
    gobject_ptr<GCancellable> m_cancel;
    std::unique_ptr<dbus_menu> m_menu;
    guint m_registration = 0;
    guint m_watch = 0;
    bool m_logged_absent = false;
};

}  // namespace shell
