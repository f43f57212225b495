/*
 * Runs a GTK application whose windows are WebKit views served by a custom URL scheme. Building
 * checks the configuration, adds plugins and registers with GApplication; in the primary instance
 * that already runs startup, which makes the web context, the scheme and the windows before the
 * main loop starts. Page messages go from a view's callback to the bridge, while events travel
 * back as scripts evaluated in the views that listen. Public calls that touch windows or end the
 * program are handed to the main thread first.
 */
#include "shell/application.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "shell/core_plugins.h"
#include "shell/user_script.h"
#include "shell/web_view.h"

namespace shell {
namespace {

std::string app_origin(const web_settings& web) { return web.scheme + "://" + web.host; }

// With a data directory, site data, cache and cookies are kept on disk; without one the session is
// ephemeral and ends with the process. The adopt calls take over the reference that each
// constructor returns.
gobject_ptr<WebKitWebContext> make_web_context(const web_settings& web) {
    gobject_ptr<WebKitWebsiteDataManager> data;
    if (!web.data_directory.empty()) {
        const std::string cache = web.data_directory + "/cache";
        data = gobject_ptr<WebKitWebsiteDataManager>::adopt(
            webkit_website_data_manager_new("base-data-directory", web.data_directory.c_str(),
                                            "base-cache-directory", cache.c_str(), nullptr));
    } else {
        data = gobject_ptr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new_ephemeral());
    }
    auto context =
        gobject_ptr<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(data.get()));
    // Cookies need their own storage call, as the data manager's base directories do not make them
    // persistent.
    if (!web.data_directory.empty()) {
        const std::string cookies = web.data_directory + "/cookies.sqlite";
        webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context.get()),
                                                     cookies.c_str(),
                                                     WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
    webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return context;
}

}  // namespace

// The arguments are copied for launch handlers and restart, while the raw argc and argv are kept
// for the GApplication run and must stay valid until then. The bridge reads m_config, so m_config
// has to be declared before it in the class.
application::application(app_builder builder, app_config config, int argc, char** argv)
    : m_builder(std::move(builder)),
      m_config(std::move(config)),
      m_args(argv, argv + argc),
      m_argc(argc),
      m_argv(argv),
      m_bridge(m_config.permissions, *this, 4) {}

application::~application() = default;

result<std::unique_ptr<application>> application::build(app_builder builder, app_config config, int argc,
                                                        char** argv) {
    if (!config.assets) return make_error("no embedded assets");
    // GTK takes only well-formed ids, so a bad one is turned into a readable error before the
    // application object is made.
    if (!g_application_id_is_valid(config.identity.identifier.c_str()))
        return make_error("invalid application identifier " + config.identity.identifier);
    std::unique_ptr<application> app(new application(std::move(builder), std::move(config), argc, argv));
    // Core plugins go in before the builder's own. The first failure ends the build, and the
    // half-built application is destroyed with its pointer.
    for (auto& core : make_core_plugins(*app))
        if (auto added = app->add_plugin(std::move(core)); !added) return added.failure();
    for (auto& added : app->m_builder.plugins)
        if (auto ok = app->add_plugin(std::move(added)); !ok) return ok.failure();
    app->m_builder.plugins.clear();

    // The command-line flag makes a second launch send its arguments to the primary instance,
    // where they arrive in on_command_line.
    app->m_app = gobject_ptr<GtkApplication>::adopt(
        gtk_application_new(app->m_config.identity.identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE));
    // The signal handlers keep this address; it stays the same when the owning pointer is returned
    // to the caller.
    auto* raw = app.get();
    g_signal_connect_swapped(app->m_app.get(), "startup",
                             G_CALLBACK(+[](application* self) { self->on_startup(); }), raw);
    g_signal_connect(app->m_app.get(), "command-line",
                     G_CALLBACK(+[](GApplication*, GApplicationCommandLine* line, application* self) {
                         return self->on_command_line(line);
                     }),
                     raw);
    // Registering decides primary or remote; the primary's startup builds the windows right here.
    g_autoptr(GError) failure = nullptr;
    if (!g_application_register(G_APPLICATION(app->m_app.get()), nullptr, &failure))
        return make_error(std::string("cannot register on the session bus: ") + failure->message);
    return app;
}

// A nonzero status from GApplication wins; otherwise the value stored by exit() is returned.
// Command-line handling reports 0, so a status given to exit() gets through.
int application::run() {
    const int status = g_application_run(G_APPLICATION(m_app.get()), m_argc, m_argv);
    return status != 0 ? status : m_exit_status;
}

// The connection is borrowed from GApplication, and it is null when there is no session bus.
GDBusConnection* application::bus() const {
    return g_application_get_dbus_connection(G_APPLICATION(m_app.get()));
}

// The order matters: the scheme, the automation hook and the windows all use the context, and the
// scheme must be registered before a window loads its first page.
void application::on_startup() {
    m_context = make_web_context(m_config.web);
    m_scheme = std::make_unique<scheme_handler>(*m_config.assets, m_config.lookup, m_config.web.host);
    m_scheme->register_on(m_context.get(), m_config.web.scheme);
    enable_automation();
    if (!m_config.icons.empty()) {
        GList* list = nullptr;
        for (const auto& icon : m_config.icons) list = g_list_append(list, icon.get());
        gtk_window_set_default_icon_list(list);
        // Frees the list nodes only; the icons still belong to m_config.
        g_list_free(list);
    }
    for (const auto& settings : m_config.windows) create_window(settings);
    // Hidden windows still count, but hold anyway: only an explicit exit ends the loop.
    g_application_hold(G_APPLICATION(m_app.get()));
    // Runs after the windows exist, so setup can use them. Since startup happens during
    // registration, a failure here ends the process from inside build(), and the caller of build()
    // gets no error back.
    if (m_builder.setup) {
        auto ready = m_builder.setup(*this);
        if (!ready) {
            std::fprintf(stderr, "Failed to setup app: %s\n", ready.error_message().c_str());
            std::exit(1);
        }
    }
}

void application::enable_automation() {
#ifdef SHELL_WITH_AUTOMATION
    if (m_config.web.automation_allowed) {
        webkit_web_context_set_automation_allowed(m_context.get(), TRUE);
        g_signal_connect(
            m_context.get(), "automation-started",
            G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, application* self) {
                auto* info = webkit_application_info_new();
                webkit_application_info_set_name(info, self->m_config.identity.name.c_str());
                webkit_automation_session_set_application_info(session, info);
                // The session holds its own reference to the info, so the one from its creation is
                // given up here.
                webkit_application_info_unref(info);
                // A WebDriver session is handed the existing "main" view instead of a new one, and
                // null if no such window is registered.
                g_signal_connect(session, "create-web-view",
                                 G_CALLBACK(+[](WebKitAutomationSession*, application* app) {
                                     const auto* main = app->m_windows.find("main");
                                     return main ? main->view : nullptr;
                                 }),
                                 self);
            }),
            this);
    }
#else
    if (m_config.web.automation_allowed) g_warning("this build has no WebDriver support");
#endif
}

void application::create_window(const window_settings& settings) {
    GtkWidget* window = gtk_application_window_new(m_app.get());
    gtk_window_set_title(GTK_WINDOW(window), settings.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), settings.width, settings.height);

    web_view_options options;
    options.context = m_context.get();
    options.label = settings.label;
    // The bridge script comes first, so the configured page scripts after it can already use what
    // it sets up.
    options.user_script = bridge_user_script("quelt", m_config.web.page_globals);
    for (const auto& script : m_config.web.page_scripts) options.user_script += script;
    options.app_origin = app_origin(m_config.web);
    options.developer_extras = m_config.web.developer_extras;
    options.controlled_by_automation = m_config.web.controlled_by_automation;
    options.mock_capture_devices = m_config.web.mock_capture_devices;
    web_view_callbacks callbacks;
    // The label tells the bridge which window is asking, and the reply function is moved along so
    // that the answer can be sent later.
    callbacks.on_message = [this](const std::string& label, std::string message, bridge::reply_fn reply) {
        m_bridge.dispatch(label, message, std::move(reply));
    };
    // A newly committed page has lost the old page's script callbacks, so the window's listeners
    // are dropped before events are sent to handlers that no longer exist.
    callbacks.on_load_committed = [this](const std::string& label) { m_listeners.clear_window(label); };
    WebKitWebView* view = create_web_view(options, std::move(callbacks));
    // The minimum size is set on the view, and the window cannot shrink below what its child
    // requests.
    gtk_widget_set_size_request(GTK_WIDGET(view), settings.min_width, settings.min_height);
    // Only a WebDriver ending its session closes the page itself; the program ends with it.
    g_signal_connect_swapped(view, "close", G_CALLBACK(+[](application* self) { self->exit(0); }), this);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    // Registered before loading starts, so messages and events can find the window by label from
    // the first page on.
    m_windows.add(settings.label, {GTK_WINDOW(window), view});

    const std::string uri = app_origin(m_config.web) + settings.path;
    webkit_web_view_load_uri(view, uri.c_str());
    gtk_widget_show_all(window);
    gtk_window_present(GTK_WINDOW(window));
}

// Handles the first launch and later ones alike. The first uses the arguments saved at
// construction; a later one uses the arguments and working directory sent by the other process.
int application::on_command_line(GApplicationCommandLine* line) {
    int argc = 0;
    g_auto(GStrv) argv = g_application_command_line_get_arguments(line, &argc);
    std::vector<std::string> args(argv, argv + argc);
    // Exceptions are stopped here because this runs as a callback from GLib's C code, which they
    // must not unwind through.
    try {
        if (!g_application_command_line_get_is_remote(line)) {
            if (m_builder.on_launch) m_builder.on_launch(*this, m_args);
        } else if (m_builder.on_second_instance) {
            const char* cwd = g_application_command_line_get_cwd(line);
            m_builder.on_second_instance(*this, args, cwd ? cwd : "");
        }
    } catch (const std::exception& e) {
        g_warning("handling a launch failed: %s", e.what());
    }
    return 0;
}

// Builds one script per listening target, so a window with several listeners gets several scripts.
// Must run on the main thread, as WebKitGTK calls require; emit and emit_to see to that.
void application::deliver(std::string_view event, const json& payload,
                          std::optional<std::string_view> window_label) {
    for (const auto& target : m_listeners.targets(event, window_label)) {
        const std::string script = delivery_script(target, event, payload);
        // The length -1 marks the script as null-terminated, and with no callback the outcome of
        // the script is not reported.
        m_windows.with(target.window_label, [&](const window_entry& entry) {
            webkit_web_view_evaluate_javascript(entry.view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                                nullptr, nullptr);
        });
    }
}

void application::emit(std::string_view event, const json& payload) {
    // The event name and payload are copied because the caller's view and reference may be gone by
    // the time the main thread runs this.
    invoke_on_main([this, event = std::string(event), payload] { deliver(event, payload, std::nullopt); });
}

void application::emit_to(std::string_view window_label, std::string_view event, const json& payload) {
    // The label is kept as a string and turned back into a view only inside the call, for the same
    // lifetime reason.
    invoke_on_main([this, label = std::string(window_label), event = std::string(event), payload] {
        deliver(event, payload, std::string_view(label));
    });
}

void application::show_main_window() {
    // Three steps for three states: show a hidden window, restore a minimised one, then raise it
    // above the others.
    invoke_on_main([this] {
        m_windows.with("main", [](const window_entry& entry) {
            gtk_widget_show(GTK_WIDGET(entry.window));
            gtk_window_deiconify(entry.window);
            gtk_window_present(entry.window);
        });
    });
}

// The status is stored before the loop is told to stop, because run() reads it once the loop has
// returned. The release undoes the hold taken at startup.
void application::exit(int status) {
    invoke_on_main([this, status] {
        m_exit_status = status;
        g_application_release(G_APPLICATION(m_app.get()));
        g_application_quit(G_APPLICATION(m_app.get()));
    });
}

// Replaces the running process with a new copy that gets the saved arguments, including the
// original program name even when another program is given. An empty name means the current
// executable, found through /proc.
void application::restart(const std::string& program) {
    invoke_on_main([this, program] {
        const std::string target = program.empty() ? "/proc/self/exe" : program;
        std::vector<char*> argv;
        for (auto& arg : m_args) argv.push_back(arg.data());
        // execv finds the end of the argument list by this null pointer.
        argv.push_back(nullptr);
        // Drop the bus name first so the new copy becomes the primary instance, not a second launch.
        if (auto* connection = bus()) g_dbus_connection_close_sync(connection, nullptr, nullptr);
        // Returns only on failure, so the warning below is not reached after a successful restart.
        execv(target.c_str(), argv.data());
        g_warning("restart with %s failed: %s", target.c_str(), g_strerror(errno));
    });
}

}  // namespace shell
