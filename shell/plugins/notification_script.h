#pragma once

#include <string>

namespace shell {

// Page script, to run after the bridge script and before any page script: replaces the web view's
// Notification with one that shows notifications through `plugin:notification|…`.
std::string notification_user_script();

}  // namespace shell
