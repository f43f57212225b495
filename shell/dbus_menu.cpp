#include "shell/dbus_menu.h"

#include <cstring>
#include <exception>
#include <string>
#include <string_view>

namespace shell {
namespace {

constexpr const char* k_introspection = R"xml(<node>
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

// Parsed once; the interface description lives as long as the process.
GDBusInterfaceInfo* menu_interface() {
    static GDBusNodeInfo* nodes = g_dbus_node_info_new_for_xml(k_introspection, nullptr);
    return nodes ? nodes->interfaces[0] : nullptr;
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

void unknown_item(GDBusMethodInvocation* call, int id) {
    g_dbus_method_invocation_return_error(call, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                          "unknown menu item %d", id);
}

}  // namespace

void run_guarded(const std::function<void()>& action, const char* what) {
    if (!action) return;
    try {
        action();
    } catch (const std::exception& e) {
        g_warning("%s failed: %s", what, e.what());
    } catch (...) {
        g_warning("%s failed", what);
    }
}

dbus_menu::dbus_menu(GDBusConnection* bus, std::vector<menu_entry> entries)
    : m_bus(gobject_ptr<GDBusConnection>::share(bus)), m_entries(std::move(entries)) {}

dbus_menu::~dbus_menu() {
    if (m_registration) g_dbus_connection_unregister_object(m_bus.get(), m_registration);
}

result<std::unique_ptr<dbus_menu>> dbus_menu::export_on(GDBusConnection* bus, const std::string& path,
                                                        std::vector<menu_entry> entries) {
    if (!bus) return make_error("menu: no bus connection");
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].id <= 0) return make_error("menu: item ids start at 1");
        for (size_t j = 0; j < i; ++j)
            if (entries[j].id == entries[i].id)
                return make_error("menu: item id " + std::to_string(entries[i].id) + " appears twice");
    }
    std::unique_ptr<dbus_menu> menu(new dbus_menu(bus, std::move(entries)));
    const GDBusInterfaceVTable vtable{on_method, on_property, nullptr, {}};
    g_autoptr(GError) error = nullptr;
    GDBusInterfaceInfo* info = menu_interface();
    if (info)
        menu->m_registration =
            g_dbus_connection_register_object(bus, path.c_str(), info, &vtable, menu.get(), nullptr, &error);
    if (!menu->m_registration)
        return make_error(std::string("menu: cannot export ") + path + ": " +
                          (error ? error->message : "no interface description"));
    return menu;
}

const menu_entry* dbus_menu::find(int id) const {
    for (const auto& entry : m_entries)
        if (entry.id == id) return &entry;
    return nullptr;
}

GVariant* dbus_menu::properties(const menu_entry* entry, GVariant* names) const {
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    if (!entry) {
        if (wanted(names, "children-display"))
            g_variant_builder_add(&props, "{sv}", "children-display", g_variant_new_string("submenu"));
        return g_variant_builder_end(&props);
    }
    if (wanted(names, "label"))
        g_variant_builder_add(&props, "{sv}", "label", g_variant_new_string(entry->label.c_str()));
    if (wanted(names, "enabled"))
        g_variant_builder_add(&props, "{sv}", "enabled", g_variant_new_boolean(TRUE));
    if (wanted(names, "visible"))
        g_variant_builder_add(&props, "{sv}", "visible", g_variant_new_boolean(TRUE));
    return g_variant_builder_end(&props);
}

GVariant* dbus_menu::layout_node(const menu_entry* entry, int depth, GVariant* names) const {
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    if (!entry && depth != 0)
        for (const auto& child : m_entries)
            g_variant_builder_add(&children, "v", layout_node(&child, depth - 1, names));
    return g_variant_new("(i@a{sv}@av)", entry ? entry->id : 0, properties(entry, names),
                         g_variant_builder_end(&children));
}

GVariant* dbus_menu::on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                 const gchar* name, GError**, gpointer) {
    const std::string_view key(name);
    if (key == "Version") return g_variant_new_uint32(3);
    if (key == "TextDirection") return g_variant_new_string("ltr");
    if (key == "Status") return g_variant_new_string("normal");
    return g_variant_new_strv(nullptr, 0);
}

void dbus_menu::on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                          GVariant* params, GDBusMethodInvocation* call, gpointer self) {
    auto* menu = static_cast<dbus_menu*>(self);
    const std::string_view method(name);
    if (method == "GetLayout") return menu->get_layout(params, call);
    if (method == "GetGroupProperties") return menu->get_group_properties(params, call);
    if (method == "GetProperty") return menu->get_property(params, call);
    if (method == "Event") return menu->event(params, call);
    if (method == "EventGroup") return menu->event_group(params, call);
    if (method == "AboutToShow")
        return g_dbus_method_invocation_return_value(call, g_variant_new("(b)", FALSE));
    if (method == "AboutToShowGroup") return menu->about_to_show_group(params, call);
    g_dbus_method_invocation_return_error(call, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "unknown method %s", name);
}

void dbus_menu::get_layout(GVariant* params, GDBusMethodInvocation* call) {
    gint32 parent = 0, depth = 0;
    g_autoptr(GVariant) names = nullptr;
    g_variant_get(params, "(ii@as)", &parent, &depth, &names);
    const menu_entry* entry = find(parent);
    if (parent != 0 && !entry) return unknown_item(call, parent);
    g_dbus_method_invocation_return_value(
        call, g_variant_new("(u@(ia{sv}av))", m_revision, layout_node(entry, depth, names)));
}

void dbus_menu::get_group_properties(GVariant* params, GDBusMethodInvocation* call) {
    g_autoptr(GVariant) ids = nullptr;
    g_autoptr(GVariant) names = nullptr;
    g_variant_get(params, "(@ai@as)", &ids, &names);
    GVariantBuilder out;
    g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
    gsize count = 0;
    const auto* asked = static_cast<const gint32*>(g_variant_get_fixed_array(ids, &count, sizeof(gint32)));
    for (gsize i = 0; i < count; ++i) {
        const menu_entry* entry = find(asked[i]);
        if (asked[i] == 0 || entry)
            g_variant_builder_add(&out, "(i@a{sv})", asked[i], properties(entry, names));
    }
    g_dbus_method_invocation_return_value(call, g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&out)));
}

void dbus_menu::get_property(GVariant* params, GDBusMethodInvocation* call) {
    gint32 id = 0;
    const char* name = nullptr;
    g_variant_get(params, "(i&s)", &id, &name);
    const menu_entry* entry = find(id);
    if (id != 0 && !entry) return unknown_item(call, id);
    g_autoptr(GVariant) one = g_variant_ref_sink(g_variant_new_strv(&name, 1));
    g_autoptr(GVariant) props = g_variant_ref_sink(properties(entry, one));
    g_autoptr(GVariant) value = g_variant_lookup_value(props, name, nullptr);
    if (!value) {
        g_dbus_method_invocation_return_error(call, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                              "menu item %d has no property %s", id, name);
        return;
    }
    g_dbus_method_invocation_return_value(call, g_variant_new("(v)", value));
}

// The entry whose action a click on `id` runs, or none; `known` tells an unknown id apart.
const menu_entry* dbus_menu::clicked(int id, const char* event_id, bool& known) const {
    const menu_entry* entry = find(id);
    known = entry || id == 0;
    return entry && std::strcmp(event_id, "clicked") == 0 ? entry : nullptr;
}

void dbus_menu::event(GVariant* params, GDBusMethodInvocation* call) {
    gint32 id = 0;
    const char* event_id = nullptr;
    g_autoptr(GVariant) data = nullptr;
    guint32 timestamp = 0;
    g_variant_get(params, "(i&svu)", &id, &event_id, &data, &timestamp);
    bool known = false;
    const menu_entry* entry = clicked(id, event_id, known);
    if (!known) return unknown_item(call, id);
    g_dbus_method_invocation_return_value(call, nullptr);
    if (entry) run({entry});
}

void dbus_menu::event_group(GVariant* params, GDBusMethodInvocation* call) {
    g_autoptr(GVariant) events = g_variant_get_child_value(params, 0);
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    std::vector<const menu_entry*> hits;
    GVariantIter iter;
    g_variant_iter_init(&iter, events);
    gint32 id = 0;
    const char* event_id = nullptr;
    GVariant* data = nullptr;
    guint32 timestamp = 0;
    while (g_variant_iter_next(&iter, "(i&svu)", &id, &event_id, &data, &timestamp)) {
        g_variant_unref(data);
        bool known = false;
        if (const menu_entry* entry = clicked(id, event_id, known)) hits.push_back(entry);
        if (!known) g_variant_builder_add(&errors, "i", id);
    }
    g_dbus_method_invocation_return_value(call, g_variant_new("(@ai)", g_variant_builder_end(&errors)));
    run(hits);
}

void dbus_menu::about_to_show_group(GVariant* params, GDBusMethodInvocation* call) {
    g_autoptr(GVariant) ids = g_variant_get_child_value(params, 0);
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    gsize count = 0;
    const auto* asked = static_cast<const gint32*>(g_variant_get_fixed_array(ids, &count, sizeof(gint32)));
    for (gsize i = 0; i < count; ++i)
        if (asked[i] != 0 && !find(asked[i])) g_variant_builder_add(&errors, "i", asked[i]);
    g_dbus_method_invocation_return_value(
        call, g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                            g_variant_builder_end(&errors)));
}

void dbus_menu::run(const std::vector<const menu_entry*>& entries) {
    if (entries.empty()) return;
    // An action may end the process at once: let the tray host have its reply first.
    g_dbus_connection_flush_sync(m_bus.get(), nullptr, nullptr);
    for (const menu_entry* entry : entries) run_guarded(entry->on_click, entry->label.c_str());
}

}  // namespace shell
