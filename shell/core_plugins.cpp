/*
 * Builds the plugins that the shell itself offers to pages: fixed facts about the application,
 * events, windows and web views, plus plugins made up only of unsupported commands. Each command
 * pairs a handler with an optional argument check, which the bridge runs first, so handlers read
 * checked arguments directly. Handlers that reach listeners, windows or widgets are bound to the
 * main thread and hold the application by reference, so it must outlive them.
 */
#include "shell/core_plugins.h"

#include "shell/application.h"
#include "shell/arguments.h"
#include "shell/unsupported.h"

namespace shell {
namespace {

// For handlers that touch GTK, WebKit or the application's window and listener state, which must
// not be used from a pool thread. With no check given, the bridge goes straight to the handler.
command main_thread(command_handler handler, argument_check check = {}) {
    return command{std::move(handler), std::move(check), thread_affinity::main};
}

// The value is captured when the plugin is built and copied into each reply, so later changes to
// its source do not show. The handler reads nothing but its own copy.
command answer(json value) {
    return command{[value](const command_call&) -> result<json> { return value; }, {}};
}

plugin app_plugin(const app_identity& identity) {
    plugin app{"app", {}};
    app.commands.emplace("version", answer(identity.version));
    app.commands.emplace("identifier", answer(identity.identifier));
    // An application not installed from a bundle answers null, not empty text, so the page can
    // tell the two apart.
    app.commands.emplace("bundle_type",
                         answer(identity.bundle_type.empty() ? json(nullptr) : json(identity.bundle_type)));
    app.commands.emplace("supports_multiple_windows", answer(true));
    app.commands.emplace("shell_version", answer(shell_version));
    add_unsupported(app, {"register_listener", "remove_listener"});
    return app;
}

result<void> check_event_name(const json& args) {
    if (auto name = require_text(args, "event"); !name) return name;
    // get_ref throws on a value that is not a string, and [] on a const object needs the key to
    // exist; require_text has just ensured both.
    if (args["event"].get_ref<const std::string&>().empty())
        return argument_error("event", "empty", "event name");
    return {};
}

// `target` may be a window label or {"label": …}; anything else addresses every window.
std::optional<std::string> target_label(const json& args) {
    const auto target = args.find("target");
    if (target == args.end()) return std::nullopt;
    if (target->is_string()) return target->get<std::string>();
    // contains has to come before [], which must not be used on a const object for an absent key.
    // {"target": "main"} and {"target": {"label": "main"}} both give "main", while {"target": 5}
    // gives no label.
    if (target->is_object() && target->contains("label") && (*target)["label"].is_string())
        return (*target)["label"].get<std::string>();
    return std::nullopt;
}

// Listeners are added and removed under the label of the calling window, which comes from the
// bridge and not from the page's arguments. emit and emit_to share check_event_name, since both
// need just a non-empty event name; a missing payload is sent as null.
plugin event_plugin(application& app) {
    plugin events{"event", {}};
    events.commands.emplace(
        "listen",
        main_thread(
            [&app](const command_call& call) -> result<json> {
                // The check below already insists on an unsigned handler, so a call through the
                // bridge does not reach the fallback to 0.
                const auto handler = call.args.value("handler", json(0));
                return json(
                    app.listeners().add(call.window_label, call.args["event"].get<std::string>(),
                                        handler.is_number_unsigned() ? handler.get<std::uint64_t>() : 0));
            },
            [](const json& args) -> result<void> {
                if (auto name = check_event_name(args); !name) return name;
                // The parser stores a whole number without a minus sign as unsigned, so -1, 1.5
                // and "1" are all refused here.
                if (!args.contains("handler") || !args["handler"].is_number_unsigned())
                    return argument_error("handler", "missing or not a positive number", "listener id");
                return {};
            }));
    events.commands.emplace(
        "unlisten",
        main_thread(
            [&app](const command_call& call) -> result<json> {
                // Reading eventId without a test relies on the check below, which requires it to
                // be present and unsigned.
                app.listeners().remove(call.window_label, call.args["eventId"].get<std::uint64_t>());
                return json(nullptr);
            },
            [](const json& args) -> result<void> {
                if (!args.contains("eventId") || !args["eventId"].is_number_unsigned())
                    return argument_error("eventId", "missing or not a positive number", "listener id");
                return {};
            }));
    events.commands.emplace("emit", main_thread(
                                        [&app](const command_call& call) -> result<json> {
                                            app.emit(call.args["event"].get<std::string>(),
                                                     call.args.value("payload", json(nullptr)));
                                            return json(nullptr);
                                        },
                                        check_event_name));
    events.commands.emplace("emit_to", main_thread(
                                           [&app](const command_call& call) -> result<json> {
                                               const auto event = call.args["event"].get<std::string>();
                                               const auto payload = call.args.value("payload", json(nullptr));
                                               // A target without a usable label is not an error:
                                               // the event then goes out through emit, just like
                                               // the emit command.
                                               if (auto label = target_label(call.args))
                                                   app.emit_to(*label, event, payload);
                                               else
                                                   app.emit(event, payload);
                                               return json(nullptr);
                                           },
                                           check_event_name));
    return events;
}

// GTK allocations are in logical pixels. Multiplying by the scale factor gives device pixels: 800
// by 600 at scale 2 is reported as 1600 by 1200.
json size_of(GtkWidget* widget) {
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    const int scale = gtk_widget_get_scale_factor(widget);
    return {{"width", allocation.width * scale}, {"height", allocation.height * scale}};
}

plugin webview_plugin(application& app) {
    plugin webview{"webview", {}};
    webview.commands.emplace("get_all_webviews", main_thread([&app](const command_call&) -> result<json> {
                                 json views = json::array();
                                 // Each window holds one web view under the same label, so both
                                 // fields carry the window's label.
                                 for (const auto& label : app.windows().labels())
                                     views.push_back({{"label", label}, {"windowLabel", label}});
                                 return views;
                             }));
    // Wraps a query on one window's entry in the shared steps of finding the label and the window.
    // The query is copied into the command and app is held by reference, so the command stays
    // usable after this function returns.
    auto with_view = [&app](auto query) {
        return main_thread([&app, query](const command_call& call) -> result<json> {
            // Without a label the calling window is meant. A label that is not a string makes
            // value() throw, which the bridge turns into an error reply.
            const std::string label = call.args.value("label", call.window_label);
            const auto* entry = app.windows().find(label);
            if (!entry) return make_error("no web view labelled " + label);
            return query(*entry);
        });
    };
    webview.commands.emplace("webview_position", with_view([](const window_entry& entry) -> json {
                                 GtkAllocation allocation;
                                 gtk_widget_get_allocation(GTK_WIDGET(entry.view), &allocation);
                                 // Positions are scaled like sizes, so both are in the same unit:
                                 // x = 10 at scale 2 is reported as 20.
                                 const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(entry.view));
                                 return {{"x", allocation.x * scale}, {"y", allocation.y * scale}};
                             }));
    webview.commands.emplace("webview_size", with_view([](const window_entry& entry) -> json {
                                 return size_of(GTK_WIDGET(entry.view));
                             }));
    // The setting is read once, while the plugin is built. The early return keeps the name from
    // being registered twice, as unsupported and as a working command.
    if (!app.config().web.developer_extras) {
        add_unsupported(webview, {"internal_toggle_devtools"});
        return webview;
    }
    webview.commands.emplace("internal_toggle_devtools", with_view([](const window_entry& entry) -> json {
                                 auto* inspector = webkit_web_view_get_inspector(entry.view);
                                 // The inspector has a view of its own only once it has been
                                 // loaded, so a null here means there is nothing to close and it
                                 // is shown instead.
                                 if (webkit_web_inspector_get_web_view(inspector))
                                     webkit_web_inspector_close(inspector);
                                 else
                                     webkit_web_inspector_show(inspector);
                                 return nullptr;
                             }));
    return webview;
}

plugin unsupported_plugin(std::string name, std::initializer_list<std::string_view> commands) {
    plugin unsupported{std::move(name), {}};
    add_unsupported(unsupported, commands);
    return unsupported;
}

}  // namespace

// The application's configuration must be in place before this call, because identity and
// developer_extras are read here and not when a command runs. The bridge refuses a second plugin
// of the same name, so once these are added their names are taken for other plugins.
std::vector<plugin> make_core_plugins(application& app) {
    std::vector<plugin> core;
    core.push_back(app_plugin(app.config().identity));
    core.push_back(event_plugin(app));
    core.push_back(make_window_plugin(app));
    core.push_back(webview_plugin(app));
    // From here on the plugins have no working commands. To implement one, take its name out of
    // the list and register a real handler under it.
    core.push_back(unsupported_plugin(
        "menu", {"append", "prepend", "insert", "remove", "remove_at", "items", "popup", "create_default",
                 "is_enabled", "set_enabled", "is_checked", "set_checked", "set_text", "set_icon",
                 "set_accelerator", "set_as_app_menu", "set_as_window_menu", "set_as_help_menu_for_nsapp",
                 "set_as_windows_menu_for_nsapp"}));
    core.push_back(unsupported_plugin(
        "tray",
        {"get_by_id", "remove_by_id", "set_icon", "set_icon_with_as_template", "set_menu", "set_tooltip",
         "set_title", "set_visible", "set_temp_dir_path", "set_show_menu_on_left_click"}));
    core.push_back(unsupported_plugin("image", {"from_bytes", "from_path", "rgba", "size"}));
    core.push_back(unsupported_plugin("path", {"resolve", "resolve_directory", "normalize", "basename",
                                               "dirname", "extname", "is_absolute"}));
    core.push_back(unsupported_plugin("resources", {"close"}));
    return core;
}

}  // namespace shell
