/*
 * Builds the tray icon's settings from the caller's actions and creates the status item on the
 * given bus.
 */
#include "tray.h"

namespace quelt {

shell::result<std::unique_ptr<tray>> create_tray(GDBusConnection* bus, GdkPixbuf* icon,
                                                 tray_actions actions) {
    // show_main_window is copied for both the click and item 1; quit has one use, so it is moved.
    shell::status_item_settings settings{
        .id = "main",
        .title = "Quelt Desk",
        .icon = icon,
        .activate = actions.show_main_window,
        .menu = {{1, "Open Quelt Desk", actions.show_main_window},
                 {2, "Quit Quelt Desk", std::move(actions.quit)}},
    };
    return tray::create(bus, std::move(settings));
}

}  // namespace quelt
