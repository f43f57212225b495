#pragma once

#include <gio/gio.h>

#include "shell/plugin.h"

namespace shell {

inline constexpr const char* presence_event = "presence://changed";

// What the desktop says about the person at it. The screen lock comes from the session's screensaver
// (ActiveChanged of org.freedesktop.ScreenSaver or org.gnome.ScreenSaver), system sleep from logind's
// PrepareForSleep on the system bus, each only when sent by the owner of that name, and idleness from
// the X server's screen saver starting and ending (its idle timeout). Every change reaches every
// window as `presence://changed` {screenLocked, sleeping, idle, cause} with cause one of "locked",
// "unlocked", "sleep", "resume", "idle", "active". `plugin:presence|state` answers {screenLocked,
// sleeping, idle, idleSeconds}, the last the time since the last input on X11 (null elsewhere).
plugin make_presence_plugin(app_handle& app, GDBusConnection* session_bus);

}  // namespace shell
