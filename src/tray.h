#pragma once

#include <functional>
#include <memory>

#include "shell/status_item.h"

namespace quelt {

using tray = shell::status_item;

struct tray_actions {
    std::function<void()> show_main_window;
    std::function<void()> quit;
};

// The program's tray icon "main": a primary click shows the window; its menu holds "Open Quelt Desk"
// and "Quit Quelt Desk". With no tray host on the bus it logs once and still succeeds.
shell::result<std::unique_ptr<tray>> create_tray(GDBusConnection* bus, GdkPixbuf* icon /*nullable*/,
                                                 tray_actions actions);

}  // namespace quelt
