/*
 * Lists which plugin commands the main window may call and turns the list into the shell's
 * permission table. The rows are plain data grouped by plugin, and `build_permission_table`
 * expands them into one entry per command. The result goes into the application context and from
 * there into the shell configuration. A command without a row gets no entry, so a new plugin
 * command has to be named here as well as registered.
 */
#include "permissions.h"

namespace quelt {

// Each row holds a plugin name, its commands and the URL patterns for all of them. Only `opener`
// has patterns, so it alone is tied to certain kinds of link; a second command added to that row
// would share them.
std::span<const permission_row> main_window_permissions() {
    // Static because the returned span only points at the rows and owns nothing; a local vector
    // would be gone when the function returns.
    static const std::vector<permission_row> rows{
        {"app",
         {"version", "identifier", "bundle_type", "supports_multiple_windows", "register_listener",
          "remove_listener", "shell_version"},
         {}},
        {"event", {"emit", "emit_to", "listen", "unlisten"}, {}},
        // Queries only: nothing here moves, resizes, retitles or closes the window.
        {"window",
         {"get_all_windows",
          "title",
          "theme",
          "scale_factor",
          "inner_position",
          "outer_position",
          "inner_size",
          "outer_size",
          "current_monitor",
          "primary_monitor",
          "cursor_position",
          "is_fullscreen",
          "is_minimized",
          "is_maximized",
          "is_focused",
          "is_decorated",
          "is_resizable",
          "is_maximizable",
          "is_minimizable",
          "is_closable",
          "is_visible",
          "is_enabled",
          "is_always_on_top",
          "internal_toggle_maximize",
          "activity_name",
          "scene_identifier"},
         {}},
        {"webview", {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}, {}},
        {"menu",
         {"append", "prepend", "insert", "remove", "remove_at", "items", "popup", "create_default",
          "is_enabled", "set_enabled", "is_checked", "set_checked", "set_text", "set_icon", "set_accelerator",
          "set_as_app_menu", "set_as_window_menu", "set_as_help_menu_for_nsapp",
          "set_as_windows_menu_for_nsapp"},
         {}},
        {"tray",
         {"get_by_id", "remove_by_id", "set_icon", "set_icon_with_as_template", "set_menu", "set_tooltip",
          "set_title", "set_visible", "set_temp_dir_path", "set_show_menu_on_left_click"},
         {}},
        {"image", {"from_bytes", "from_path", "rgba", "size"}, {}},
        {"path",
         {"resolve", "resolve_directory", "normalize", "basename", "dirname", "extname", "is_absolute"},
         {}},
        {"resources", {"close"}, {}},
        {"opener", {"open_url"}, {"mailto:*", "tel:*", "http://*", "https://*"}},
        {"deep-link", {"get_current"}, {}},
        {"notification",
         {"notify", "show", "batch", "cancel", "get_pending", "get_active", "remove_active",
          "is_permission_granted", "request_permission", "permission_state", "check_permissions",
          "register_action_types", "register_listener", "create_channel", "delete_channel", "list_channels"},
         {}},
        {"updater", {"check", "download", "install", "download_and_install"}, {}},
        {"process", {"exit", "restart"}, {}},
        // Reading only: the lock, sleep and idle state; the interface cannot lock or wake anything.
        {"presence", {"state"}, {}},
        {"push", {"get_token", "request_permission", "take_pending_link"}, {}},
        {"web-auth", {"authenticate"}, {}},
        // The unread figure in the window title and the tray tooltip; nothing else of either.
        {"badge", {"set_unread_count"}, {}},
        // Writes only into the download folder, never over an existing file.
        {"download", {"save"}, {}},
    };
    return rows;
}

// Builds a new table on each call and returns it by value, so changing one result does not affect
// another.
shell::permission_table build_permission_table() {
    shell::permission_table table;
    // The key joins plugin and command in the form "plugin:NAME|COMMAND": the `opener` row gives
    // "plugin:opener|open_url" with its four patterns, and the `event` row gives four entries with
    // an empty list. Every entry is made for the label "main", so a window with another label gets
    // nothing from here. The label has to match the one given to the main window in the context.
    for (const auto& row : main_window_permissions())
        for (const char* command : row.commands)
            table.allow("main", std::string("plugin:") + row.plugin + "|" + command, row.url_patterns);
    return table;
}

}  // namespace quelt
