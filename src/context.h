#pragma once

#include <string>
#include <vector>

#include "shell/application.h"

namespace quelt {

// Everything fixed at build time that the host knows about itself.
struct app_context {
    shell::app_identity identity;
    shell::window_settings main_window;
    std::vector<std::string> deep_link_schemes;
    std::vector<std::string> updater_endpoints;
    std::string updater_public_key;
    std::string auth_url;
    std::string app_id;
    bool test_build = false;
    bool developer_tools = false;
    shell::embedded_asset_source ui;
    shell::embedded_asset_source icons;
    std::vector<shell::gobject_ptr<GdkPixbuf>> window_icons;  // first: the default window icon
    shell::permission_table permissions;
};

// May throw (allocation, unreadable embedded icons); start-up turns that into its exit status.
app_context build_context();

// The shell's view of the context; `automation` when a WebDriver started this copy.
shell::app_config shell_config(const app_context& context, bool automation);

}  // namespace quelt
