/*
 * Gathers the build settings, embedded files and permissions into one `app_context`, then derives
 * the shell's configuration from it. In a test build, environment variables may replace some of
 * the built-in strings. `build_context` throws when the start page is absent or an icon cannot be
 * decoded, so such a build stops at start-up. `shell_config` copies most values but points at the
 * context's interface files, which ties the lifetime of the two together.
 */
#include "context.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>
#include <stdexcept>

#include "assets.h"
#include "build_settings.h"
#include "permissions.h"
#include "shell/brotli.h"
#include "shell/plugins/notification_script.h"
#include "version.h"

namespace quelt {
namespace {

constexpr const char* k_identifier = "io.quelt.queltdesk";

// Test builds only: lets the end-to-end harness point one binary at a service on a free port.
std::string test_override(const char* variable, std::string built_in) {
    // Outside test builds the environment is not even read, so a variable set on a user's machine
    // has no effect.
    if (!build::test_build) return built_in;
    const char* value = std::getenv(variable);
    // A variable that is set but empty counts as unset.
    return value && *value ? std::string(value) : built_in;
}

shell::gobject_ptr<GdkPixbuf> decode_icon(const shell::embedded_file& file) {
    auto bytes = shell::brotli_decode(file.compressed, file.raw_size);
    if (!bytes) throw std::runtime_error("icon " + std::string(file.key) + ": " + bytes.error_message());
    // The loader is tied to PNG, so data in another image format fails. It is null when no PNG
    // support is available, which the check below covers.
    g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    const bool written =
        loader && gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes->data()),
                                          bytes->size(), nullptr);
    // Closing tells the loader that no more data follows, and a truncated image may only show up
    // here. It has to happen before the pixbuf is taken.
    if (!written || !gdk_pixbuf_loader_close(loader, nullptr))
        throw std::runtime_error("icon " + std::string(file.key) + " is not a readable PNG");
    // The loader owns this pixbuf and is released on return, so the result needs a reference of
    // its own.
    return shell::gobject_ptr<GdkPixbuf>::share(gdk_pixbuf_loader_get_pixbuf(loader));
}

}  // namespace

app_context build_context() {
    app_context context{
        .identity = {"Quelt Desk", test_override("QUELT_VERSION", built_version()), k_identifier, ""},
        .main_window = {"main", "Quelt Desk", "/", 1440, 900, 900, 600},
        .deep_link_schemes = {k_identifier},
        .updater_endpoints = {test_override("QUELT_UPDATER_ENDPOINT", build::updater_endpoint)},
        .updater_public_key = test_override("QUELT_UPDATER_PUBKEY", build::updater_public_key),
        .auth_url = test_override("QUELT_AUTH_URL", build::auth_url),
        .app_id = test_override("QUELT_APP_ID", build::app_id),
        .test_build = build::test_build,
        .developer_tools = build::developer_tools,
        .ui = shell::embedded_asset_source(generated::ui_files()),
        .icons = shell::embedded_asset_source(generated::icon_files()),
        .window_icons = {},
        .permissions = build_permission_table(),
    };
    // Checked here so that a build without its start page fails at once and does not open an empty
    // window.
    if (!context.ui.find("/index.html"))
        throw std::runtime_error("the embedded interface has no /index.html");
    // Largest first: the default window icon, which the tray also shows.
    for (const char* key : {"/128x128.png", "/128x128@2x.png", "/32x32.png"})
        if (const auto* file = context.icons.find(key)) context.window_icons.push_back(decode_icon(*file));
    return context;
}

shell::app_config shell_config(const app_context& context, bool automation) {
    shell::app_config config;
    config.identity = context.identity;
    config.windows = {context.main_window};
    // A pointer, not a copy: `context` must stay alive and in place for as long as the
    // configuration is used.
    config.assets = &context.ui;
    config.lookup.no_fallback_prefixes = {"/_app/immutable/"};
    config.permissions = context.permissions;
    config.web.data_directory = std::string(g_get_user_data_dir()) + "/" + context.identity.identifier;
    config.web.developer_extras = context.developer_tools;
    config.web.automation_allowed = context.test_build;
    // Asking for automation is not enough by itself; in a build that is not a test build this
    // stays false.
    config.web.controlled_by_automation = context.test_build && automation;
    config.web.mock_capture_devices = context.test_build;
    config.web.page_globals = {
        {"__QUELT_CONFIG__", {{"authUrl", context.auth_url}, {"appId", context.app_id}}}};
    config.web.page_scripts = {shell::notification_user_script()};
    config.icons = context.window_icons;
    return config;
}

}  // namespace quelt
