#pragma once

#include <gtk/gtk.h>

#include "shell/window_registry.h"

namespace quelt {

// Closing never destroys the window: the request is cancelled and the window hidden, so the
// interface keeps running behind the tray.
void hide_on_close(GtkWindow* window);

// Second launch: leave the minimized state, show, take focus. Absent window: nothing.
void restore_main_window(const shell::window_registry& windows);

}  // namespace quelt
