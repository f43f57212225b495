#pragma once

#include <vector>

#include "shell/plugin.h"

namespace shell {

class application;

// app, event, window, webview, and the listed-but-unimplemented menu, tray, image, path, resources.
std::vector<plugin> make_core_plugins(application& app);

plugin make_window_plugin(application& app);

}  // namespace shell
