/*
 * Answers questions about a window, from its title to the position of the pointer, as JSON. A
 * fixed table pairs each command name with a function that takes a `GtkWindow*`, and
 * `make_window_plugin` wraps every row in a command that first turns a label into a window through
 * the application's registry. GTK reports logical units, so positions and sizes are multiplied by
 * the integer scale factor on their way out. These commands are bound to the main thread, where
 * GTK and the registry have to be used.
 */
#include <gtk/gtk.h>

#include "shell/application.h"
#include "shell/core_plugins.h"
#include "shell/unsupported.h"

namespace shell {
namespace {

using window_query = std::function<json(GtkWindow*)>;

// A window that has not been realized has no GDK surface yet. It then yields an empty set of
// flags, so the fullscreen, minimized and always-on-top queries answer false instead of
// dereferencing null.
GdkWindowState state_of(GtkWindow* window) {
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    return surface ? gdk_window_get_state(surface) : GdkWindowState{};
}

int scale_of(GtkWindow* window) { return gtk_widget_get_scale_factor(GTK_WIDGET(window)); }

// `x` and `y` are logical units and the result is in device pixels: a window at (100, 50) on a
// display with scale 2 is reported as (200, 100).
json point(int x, int y, int scale) { return {{"x", x * scale}, {"y", y * scale}}; }
// Scaled like `point`: 1440 by 900 at scale 2 becomes 2880 by 1800. Callers pass logical sizes,
// because a value that is already scaled would be multiplied twice.
json size(int width, int height, int scale) { return {{"width", width * scale}, {"height", height * scale}}; }

// The extents include the frame drawn by the window manager. Without a surface the rectangle stays
// all zero, which `outer_size` uses as its sign to fall back.
GdkRectangle frame_of(GtkWindow* window) {
    GdkRectangle frame{0, 0, 0, 0};
    if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window)))
        gdk_window_get_frame_extents(surface, &frame);
    return frame;
}

json monitor_json(GdkMonitor* monitor) {
    // Both monitor queries can end up with no monitor, and this turns that into a JSON null.
    if (!monitor) return nullptr;
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    // The monitor's own scale is used here, not that of the window asking, since the two can
    // differ on a desktop with mixed displays.
    const int scale = gdk_monitor_get_scale_factor(monitor);
    // The model may be unknown, and a null `char*` must not reach the JSON string constructor.
    const char* model = gdk_monitor_get_model(monitor);
    return {{"name", model ? json(model) : json(nullptr)},
            {"position", point(area.x, area.y, scale)},
            {"size", size(area.width, area.height, scale)},
            {"scaleFactor", scale}};
}

json theme_of(GtkWindow* window) {
    GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(window));
    gboolean prefer_dark = FALSE;
    // `g_object_get` hands out a copy of the string, which `g_autofree` releases on return.
    g_autofree char* theme = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme,
                 nullptr);
    // Either sign is enough: the application preference, or a theme name with the exact,
    // case-sensitive ending "-dark". "Adwaita-dark" gives dark even when the preference is off.
    const bool dark = prefer_dark || (theme && g_str_has_suffix(theme, "-dark"));
    return dark ? "dark" : "light";
}

// The table is built on the first call and shared afterwards. Its names become the command names
// as they stand, so a renamed row also has to be renamed in the permission rows for the main
// window.
const std::vector<std::pair<const char*, window_query>>& queries() {
    static const std::vector<std::pair<const char*, window_query>> table{
        {"title",
         [](GtkWindow* w) -> json {
             const char* t = gtk_window_get_title(w);
             // An untitled window has a null title, which is reported as empty text.
             return t ? t : "";
         }},
        {"theme", theme_of},
        {"scale_factor", [](GtkWindow* w) -> json { return scale_of(w); }},
        {"inner_position",
         [](GtkWindow* w) -> json {
             // The origin of the client area, without the frame. It stays (0, 0) until the window
             // has a surface.
             int x = 0, y = 0;
             if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(w)))
                 gdk_window_get_origin(surface, &x, &y);
             return point(x, y, scale_of(w));
         }},
        {"outer_position",
         [](GtkWindow* w) -> json {
             auto f = frame_of(w);
             return point(f.x, f.y, scale_of(w));
         }},
        {"inner_size",
         [](GtkWindow* w) -> json {
             int width = 0, height = 0;
             // GTK's size leaves out the frame and is available before the window is realized, so
             // no surface check is needed.
             gtk_window_get_size(w, &width, &height);
             return size(width, height, scale_of(w));
         }},
        {"outer_size",
         [](GtkWindow* w) -> json {
             auto f = frame_of(w);
             // Zero width means that `frame_of` found no surface. The client size then stands in
             // for the outer size, so a window not yet realized does not report 0 by 0.
             if (f.width == 0) gtk_window_get_size(w, &f.width, &f.height);
             return size(f.width, f.height, scale_of(w));
         }},
        {"current_monitor",
         [](GtkWindow* w) -> json {
             GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(w));
             // The monitor can only be looked up from a surface, so an unrealized window answers
             // null. Both branches are `json`, as the conditional operator needs one common type.
             return surface ? monitor_json(
                                  gdk_display_get_monitor_at_window(gdk_window_get_display(surface), surface))
                            : json(nullptr);
         }},
        {"primary_monitor",
         [](GtkWindow* w) -> json {
             return monitor_json(gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(w))));
         }},
        {"cursor_position",
         [](GtkWindow* w) -> json {
             GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(w)));
             // A display may have no seat, and a seat may have no pointer device. Either case
             // answers null, which a caller can tell apart from a pointer at (0, 0).
             GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
             if (!pointer) return nullptr;
             int x = 0, y = 0;
             gdk_device_get_position(pointer, nullptr, &x, &y);
             // The pointer position is relative to the screen, not to the window. The window only
             // supplies the display and the scale.
             return point(x, y, scale_of(w));
         }},
        {"is_fullscreen",
         [](GtkWindow* w) -> json { return (state_of(w) & GDK_WINDOW_STATE_FULLSCREEN) != 0; }},
        {"is_minimized",
         [](GtkWindow* w) -> json { return (state_of(w) & GDK_WINDOW_STATE_ICONIFIED) != 0; }},
        {"is_maximized", [](GtkWindow* w) -> json { return gtk_window_is_maximized(w) != FALSE; }},
        {"is_focused", [](GtkWindow* w) -> json { return gtk_window_has_toplevel_focus(w) != FALSE; }},
        {"is_decorated", [](GtkWindow* w) -> json { return gtk_window_get_decorated(w) != FALSE; }},
        {"is_resizable", [](GtkWindow* w) -> json { return gtk_window_get_resizable(w) != FALSE; }},
        {"is_maximizable", [](GtkWindow* w) -> json { return gtk_window_get_resizable(w) != FALSE; }},
        {"is_minimizable",
         [](GtkWindow* w) -> json { return gtk_window_get_type_hint(w) == GDK_WINDOW_TYPE_HINT_NORMAL; }},
        {"is_closable", [](GtkWindow* w) -> json { return gtk_window_get_deletable(w) != FALSE; }},
        {"is_visible", [](GtkWindow* w) -> json { return gtk_widget_get_visible(GTK_WIDGET(w)) != FALSE; }},
        {"is_enabled", [](GtkWindow* w) -> json { return gtk_widget_get_sensitive(GTK_WIDGET(w)) != FALSE; }},
        {"is_always_on_top",
         [](GtkWindow* w) -> json { return (state_of(w) & GDK_WINDOW_STATE_ABOVE) != 0; }},
        {"internal_toggle_maximize",
         [](GtkWindow* w) -> json {
             // The one row that changes the window instead of reading it. The direction comes from
             // the state GTK holds now, and the window manager carries out the request later, so
             // the answer is null and not the new state.
             if (gtk_window_is_maximized(w))
                 gtk_window_unmaximize(w);
             else
                 gtk_window_maximize(w);
             return nullptr;
         }},
    };
    return table;
}

}  // namespace

plugin make_window_plugin(application& app) {
    plugin window{"window", {}};
    // Takes no label and has no argument check, because it lists the whole registry.
    window.commands.emplace("get_all_windows", command{[&app](const command_call&) -> result<json> {
                                                           return json(app.windows().labels());
                                                       },
                                                       {},
                                                       thread_affinity::main});
    for (const auto& [name, query] : queries()) {
        // `app` is captured by reference and must outlive the plugin. `query` is copied into each
        // command, so the handler does not depend on the loop variable.
        window.commands.emplace(
            name,
            command{[&app, query](const command_call& call) -> result<json> {
                        // Without a label the query is about the window that made the call; with
                        // one it may ask about another window.
                        const std::string label = call.args.value("label", call.window_label);
                        const auto* entry = app.windows().find(label);
                        // A label with no registered window gives an error, so the query functions
                        // can rely on a registered entry and do not look it up themselves.
                        if (!entry) return make_error("no window labelled " + label);
                        return query(entry->window);
                    },
                    [](const json& args) -> result<void> {
                        // A missing label is fine, but one that is present must be text: even an
                        // explicit null is refused, since `value` above could not convert it to a
                        // string.
                        if (args.contains("label") && !args["label"].is_string())
                            return make_error("invalid argument label: not text, expected window label");
                        return {};
                    },
                    thread_affinity::main});
    }
    // These two names have no row in the query table, so they are registered apart from it.
    add_unsupported(window, {"activity_name", "scene_identifier"});
    return window;
}

}  // namespace shell
