#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/asset_lookup.h"
#include "shell/bridge.h"
#include "shell/events.h"
#include "shell/gobject_ptr.h"
#include "shell/permission_table.h"
#include "shell/plugin.h"
#include "shell/scheme_handler.h"
#include "shell/window_registry.h"

namespace shell {

inline constexpr const char* shell_version = "1.0.0";

struct app_identity {
    std::string name;
    std::string version;
    std::string identifier;   // also the single-instance bus name
    std::string bundle_type;  // empty: not installed from a bundle
};

struct window_settings {
    std::string label;
    std::string title;
    std::string path = "/";  // on the app scheme
    int width = 800;
    int height = 600;
    int min_width = 0;
    int min_height = 0;
};

struct web_settings {
    std::string scheme = "quelt";
    std::string host = "app";
    std::string data_directory;  // web storage and cookies
    bool developer_extras = false;
    bool automation_allowed = false;        // WebDriver sessions (test builds only)
    bool controlled_by_automation = false;  // started by a WebDriver
    bool mock_capture_devices = false;      // a fake microphone (test builds only)
    nlohmann::json page_globals = nlohmann::json::object();
    std::vector<std::string> page_scripts;  // after the bridge, before the page's own scripts
};

// Everything the application is built from that the context provides.
struct app_config {
    app_identity identity;
    std::vector<window_settings> windows;
    const asset_source* assets = nullptr;
    asset_lookup_options lookup;
    permission_table permissions;
    web_settings web;
    std::vector<gobject_ptr<GdkPixbuf>> icons;  // first: the default window icon
};

class application;

// What is registered before the context exists: plugins in order and the hooks.
struct app_builder {
    std::vector<plugin> plugins;
    // Primary instance, with its own arguments (program path first).
    std::function<void(application&, const std::vector<std::string>& args)> on_launch;
    // Primary instance, with a second launch's arguments and working directory.
    std::function<void(application&, const std::vector<std::string>& args, const std::string& cwd)>
        on_second_instance;
    // Once, after the windows exist and before the first event; an error aborts start-up.
    std::function<result<void>(application&)> setup;
};

class application final : public app_handle {
public:
    static result<std::unique_ptr<application>> build(app_builder builder, app_config config, int argc,
                                                      char** argv);
    ~application() override;

    // Runs the event loop; returns the exit status.
    int run();

    result<void> add_plugin(plugin added) { return m_bridge.add_plugin(std::move(added)); }
    window_registry& windows() { return m_windows; }
    event_listeners& listeners() { return m_listeners; }
    const app_config& config() const { return m_config; }
    GdkPixbuf* default_icon() const {
        return m_config.icons.empty() ? nullptr : m_config.icons.front().get();
    }
    GDBusConnection* bus() const;

    void emit(std::string_view event, const json& payload) override;
    void emit_to(std::string_view window_label, std::string_view event, const json& payload);
    void show_main_window() override;
    void exit(int status) override;
    void restart(const std::string& program) override;

private:
    application(app_builder builder, app_config config, int argc, char** argv);
    void on_startup();
    void enable_automation();
    int on_command_line(GApplicationCommandLine* line);
    void create_window(const window_settings& settings);
    void deliver(std::string_view event, const json& payload, std::optional<std::string_view> window_label);

    app_builder m_builder;
    app_config m_config;
    std::vector<std::string> m_args;
    int m_argc;
    char** m_argv;
    event_listeners m_listeners;
    window_registry m_windows;
    std::unique_ptr<scheme_handler> m_scheme;
    gobject_ptr<GtkApplication> m_app;
    gobject_ptr<WebKitWebContext> m_context;
    int m_exit_status = 0;
    // Last, so it goes first: its pool finishes the running command bodies while everything they
    // reach (plugins, this application) still exists.
    bridge m_bridge;
};

}  // namespace shell
