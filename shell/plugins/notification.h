#pragma once

#include <string>

#include "shell/plugin.h"

namespace shell {

struct notification_settings {
    std::string app_name;
    std::string icon_path;  // an icon theme name or an absolute file path
};

// Desktop notifications through org.freedesktop.Notifications on the session bus.
plugin make_notification_plugin(notification_settings);

}  // namespace shell
