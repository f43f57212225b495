/*
 * Builds a plugin whose working commands talk to the desktop's notification server over D-Bus. One
 * command posts a notification; the two permission commands answer from whether a server currently
 * owns the bus name, without asking the user. The bus calls block, so these commands are given
 * pool affinity and each method call has a time limit. Bus failures come back as errors, apart
 * from the answer that no server is running.
 */
#include "shell/plugins/notification.h"

#include <gio/gio.h>

#include "shell/plugins/guarded.h"
#include "shell/unsupported.h"

namespace shell {
namespace {

constexpr const char* server_name = "org.freedesktop.Notifications";
constexpr int call_timeout_ms = 5000;

// The caller receives a reference it must release; both callers hand it to a g_autoptr at once.
result<GDBusConnection*> session_bus() {
    g_autoptr(GError) failure = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
    if (!bus) return make_error(std::string("no session bus: ") + failure->message);
    return bus;
}

// A server that is only activatable does not count: nothing would show the notification now.
result<bool> server_running() {
    auto bus = session_bus();
    if (!bus) return bus.failure();
    g_autoptr(GDBusConnection) owned = *bus;
    g_autoptr(GError) failure = nullptr;
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        owned, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", server_name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, call_timeout_ms,
        nullptr, &failure);
    if (!reply) return make_error(std::string("could not ask the session bus: ") + failure->message);
    // GVariant writes a gboolean, which is as wide as an int, so a C++ bool here would be
    // overwritten past its end.
    gboolean owned_name = FALSE;
    g_variant_get(reply, "(b)", &owned_name);
    return owned_name != FALSE;
}

// A missing field and one that is not text both give an empty string, so callers need only one
// test.
std::string text_arg(const json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The interface sends {options: {title, body, icon?}}; a flat {title, body} is taken as well.
const json& notify_fields(const json& args) {
    // {"options": {"title": "A"}} yields the inner object and {"title": "A"} yields itself; if
    // `options` is not an object, the outer one is used. The result refers into `args`, which must
    // outlive it.
    auto options = args.find("options");
    return options != args.end() && options->is_object() ? *options : args;
}

// A null field counts as absent, so {"title": "A", "icon": null} passes, while {"title": 5} is
// refused for its type and {"title": ""} for having no title.
result<void> check_notify_args(const json& args) {
    if (!args.is_object()) return make_error("notify expects an object");
    const json& fields = notify_fields(args);
    for (const char* name : {"title", "body", "icon"})
        if (auto it = fields.find(name); it != fields.end() && !it->is_null() && !it->is_string())
            return make_error(std::string("`") + name + "` must be text");
    if (text_arg(fields, "title").empty()) return make_error("a notification needs a title");
    return {};
}

result<json> notify(const notification_settings& settings, const command_call& call) {
    // The same check is registered with the command; repeating it here means the code below does
    // not depend on that having run.
    if (auto ok = check_notify_args(call.args); !ok) return ok.failure();
    const json& fields = notify_fields(call.args);
    std::string icon = text_arg(fields, "icon");
    if (icon.empty()) icon = settings.icon_path;

    auto bus = session_bus();
    if (!bus) return bus.failure();
    g_autoptr(GDBusConnection) owned = *bus;
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_autoptr(GError) failure = nullptr;
    // The 0 asks for a new notification instead of replacing one, the null stands for an empty
    // action list, and -1 leaves the display time to the server. g_variant_new consumes `hints`,
    // so it needs no cleanup. NO_AUTO_START keeps this in line with server_running: a server that
    // is not running is not launched.
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        owned, server_name, "/org/freedesktop/Notifications", server_name, "Notify",
        g_variant_new("(susssasa{sv}i)", settings.app_name.c_str(), 0u, icon.c_str(),
                      text_arg(fields, "title").c_str(), text_arg(fields, "body").c_str(), nullptr, &hints,
                      -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, call_timeout_ms, nullptr, &failure);
    if (!reply) return make_error(std::string("the notification could not be shown: ") + failure->message);
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    return json(id);
}

// Answers in text where permission_granted answers with a boolean, because the page script
// compares each reply with exactly that form.
result<json> permission_answer(const command_call&) {
    auto running = server_running();
    if (!running) return running.failure();
    return json(*running ? "granted" : "denied");
}

result<json> permission_granted(const command_call&) {
    auto running = server_running();
    if (!running) return running.failure();
    return json(*running);
}

// The guard gets the full name, such as "plugin:notification|notify", the same string the page
// script invokes.
command pooled(const char* name, command_handler body, argument_check check = {}) {
    return command{plugins::guarded(std::string("plugin:notification|") + name, std::move(body)),
                   std::move(check), thread_affinity::pool};
}

}  // namespace

plugin make_notification_plugin(notification_settings settings) {
    plugin p{"notification", {}};
    // The lambda keeps its own copy of the settings, since the handler outlives this call.
    p.commands.emplace("notify",
                       pooled(
                           "notify", [settings](const command_call& call) { return notify(settings, call); },
                           check_notify_args));
    p.commands.emplace("is_permission_granted", pooled("is_permission_granted", permission_granted));
    p.commands.emplace("request_permission", pooled("request_permission", permission_answer));
    add_unsupported(p, {"show", "batch", "cancel", "get_pending", "get_active", "remove_active",
                        "permission_state", "check_permissions", "register_action_types", "register_listener",
                        "create_channel", "delete_channel", "list_channels"});
    return p;
}

}  // namespace shell
