/*
 * Hides the main window when it is closed and brings it back on request.
 */
#include "main_window.h"

namespace quelt {

void hide_on_close(GtkWindow* window) {
    g_signal_connect(window, "delete-event",
                     G_CALLBACK(+[](GtkWidget* widget, GdkEvent*, gpointer) -> gboolean {
                         gtk_widget_hide(widget);
                         // TRUE stops GTK's default handler, which would destroy the window and
                         // leave its registry entry dangling.
                         return TRUE;
                     }),
                     nullptr);
}

void restore_main_window(const shell::window_registry& windows) {
    windows.with("main", [](const shell::window_entry& entry) {
        gtk_window_deiconify(entry.window);
        gtk_widget_show(GTK_WIDGET(entry.window));
        // Comes last, since it asks for focus on a window that is showing by then.
        gtk_window_present(entry.window);
    });
}

}  // namespace quelt
