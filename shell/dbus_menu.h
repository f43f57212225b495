#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/gobject_ptr.h"
#include "shell/result.h"

namespace shell {

// One entry of a flat menu. Ids are positive (0 is the root) and unique within the menu.
struct menu_entry {
    int id = 0;
    std::string label;
    std::function<void()> on_click;
};

// A flat menu exported on a connection with the com.canonical.dbusmenu interface, as tray hosts
// read and click it. A click runs its entry's action after the reply has left, since an action
// may end the process; an exception from an action is logged and goes no further.
class dbus_menu {
public:
    static result<std::unique_ptr<dbus_menu>> export_on(GDBusConnection* bus, const std::string& path,
                                                        std::vector<menu_entry> entries);
    ~dbus_menu();
    dbus_menu(const dbus_menu&) = delete;
    dbus_menu& operator=(const dbus_menu&) = delete;

private:
    dbus_menu(GDBusConnection* bus, std::vector<menu_entry> entries);
    static void on_method(GDBusConnection* bus, const gchar* sender, const gchar* path, const gchar* iface,
                          const gchar* method, GVariant* params, GDBusMethodInvocation* call, gpointer self);
    static GVariant* on_property(GDBusConnection* bus, const gchar* sender, const gchar* path,
                                 const gchar* iface, const gchar* name, GError** error, gpointer self);
    const menu_entry* find(int id) const;
    GVariant* properties(const menu_entry* entry, GVariant* names) const;
    GVariant* layout_node(const menu_entry* entry, int depth, GVariant* names) const;
    void get_layout(GVariant* params, GDBusMethodInvocation* call);
    void get_group_properties(GVariant* params, GDBusMethodInvocation* call);
    void get_property(GVariant* params, GDBusMethodInvocation* call);
    void event(GVariant* params, GDBusMethodInvocation* call);
    void event_group(GVariant* params, GDBusMethodInvocation* call);
    void about_to_show_group(GVariant* params, GDBusMethodInvocation* call);
    const menu_entry* clicked(int id, const char* event_id, bool& known) const;
    void run(const std::vector<const menu_entry*>& entries);

    gobject_ptr<GDBusConnection> m_bus;
    std::vector<menu_entry> m_entries;
    guint m_registration = 0;
    guint32 m_revision = 1;
};

// Runs a desktop-facing action, keeping whatever it throws inside: `what` names it in the log.
void run_guarded(const std::function<void()>& action, const char* what);

}  // namespace shell
