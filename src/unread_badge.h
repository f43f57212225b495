#pragma once

#include <functional>
#include <string>

#include "shell/plugin.h"

namespace quelt {

// "(3) Quelt Desk" for three unread tickets, the bare name for none.
std::string unread_title(int64_t count);

// The "badge" plugin: set_unread_count {count} puts the interface's unread figure into the main
// window's title and the tray icon's tooltip. `show` runs on the main loop with the new title.
shell::plugin make_badge_plugin(std::function<void(const std::string& title)> show);

}  // namespace quelt
