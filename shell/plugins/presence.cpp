/*
 * Follows screen lock, system sleep and X11 idleness through callbacks and keeps them as three
 * flags that windows hear about. start() subscribes to the screensavers, asks for their present
 * state, connects to the system bus asynchronously and installs an X event filter. Each callback
 * that reports a state ends in a setter, which ignores repeats, stores the flag and emits the
 * event through announce(). The flags have no lock, so the `state` command is bound to the main
 * thread. Callbacks hold a bare pointer to the watcher, whose destructor detaches them.
 */
#include "shell/plugins/presence.h"

#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkx.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/gobject_ptr.h"
#include "shell/plugins/guarded.h"

namespace shell {
namespace {

// `name` serves as bus name, signal sender and interface name alike, so an entry fits only a
// service that uses one string for all three.
struct screensaver_service {
    const char* name;
    const char* path;
};

constexpr screensaver_service k_screensavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
};
constexpr const char* k_logind = "org.freedesktop.login1";

// Seconds since the last input on the X display, or nothing off X11 or without the extension.
std::optional<double> x11_idle_seconds() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return std::nullopt;
    Display* x = gdk_x11_display_get_xdisplay(display);
    int event_base = 0, error_base = 0;
    if (!XScreenSaverQueryExtension(x, &event_base, &error_base)) return std::nullopt;
    std::unique_ptr<XScreenSaverInfo, int (*)(void*)> info(XScreenSaverAllocInfo(), XFree);
    if (!info || !XScreenSaverQueryInfo(x, DefaultRootWindow(x), info.get())) return std::nullopt;
    // `idle` is in milliseconds: 1500 becomes 1.5.
    return static_cast<double>(info->idle) / 1000.0;
}

// The X server's own screen saver, which starts after its idle timeout: its start and end are the
// idle signal on X11. Nothing off X11 or without the extension.
std::optional<int> x11_screensaver_events() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return std::nullopt;
    Display* x = gdk_x11_display_get_xdisplay(display);
    int event_base = 0, error_base = 0;
    if (!XScreenSaverQueryExtension(x, &event_base, &error_base)) return std::nullopt;
    XScreenSaverSelectInput(x, DefaultRootWindow(x), ScreenSaverNotifyMask);
    // No reply is awaited here, so without the flush the request could sit in Xlib's buffer.
    XFlush(x);
    // The server assigns extension event numbers at run time; the filter adds this base to
    // ScreenSaverNotify to recognise the events.
    return event_base;
}

class presence_watcher {
public:
    presence_watcher(app_handle& app, GDBusConnection* session)
        : m_app(app),
          m_session(gobject_ptr<GDBusConnection>::share(session)),
          m_cancel(gobject_ptr<GCancellable>::adopt(g_cancellable_new())) {}

    // Pending asynchronous calls still complete after the cancel, possibly once this object is
    // gone; their callbacks therefore look at the result before they touch the pointer.
    ~presence_watcher() {
        if (m_x11_event_base) gdk_window_remove_filter(nullptr, on_x11_event, this);
        g_cancellable_cancel(m_cancel.get());
        for (guint id : m_session_signals) g_dbus_connection_signal_unsubscribe(m_session.get(), id);
        if (m_system && m_sleep_signal) g_dbus_connection_signal_unsubscribe(m_system.get(), m_sleep_signal);
    }

    // Registered callbacks keep this object's address, so it must not be copied.
    presence_watcher(const presence_watcher&) = delete;
    presence_watcher& operator=(const presence_watcher&) = delete;

    // Call once. Subscribing comes before asking, so a lock that starts between the two is not
    // missed.
    void start() {
        if (m_session) {
            for (const auto& saver : k_screensavers) {
                // Matching on the well-known name: only the screensaver itself can say the screen locked.
                m_session_signals.push_back(g_dbus_connection_signal_subscribe(
                    m_session.get(), saver.name, saver.name, "ActiveChanged", saver.path, nullptr,
                    G_DBUS_SIGNAL_FLAGS_NONE, on_active_changed, this, nullptr));
                ask_screensaver(saver);
            }
        }
        g_bus_get(G_BUS_TYPE_SYSTEM, m_cancel.get(), on_system_bus, this);
        if (auto base = x11_screensaver_events()) {
            // Stored before the filter is added, because on_x11_event dereferences it unchecked.
            m_x11_event_base = *base;
            gdk_window_add_filter(nullptr, on_x11_event, this);
        }
    }

    json state() const {
        const auto idle = x11_idle_seconds();
        return {{"screenLocked", m_locked},
                {"sleeping", m_sleeping},
                {"idle", m_idle},
                {"idleSeconds", idle ? json(*idle) : json(nullptr)}};
    }

private:
    // The lock may already be on when the program starts; no screensaver running is no lock.
    void ask_screensaver(const screensaver_service& saver) {
        // NO_AUTO_START keeps the question from launching a screensaver; its absence then arrives
        // as an error, as does a reply of another type than (b).
        g_dbus_connection_call(m_session.get(), saver.name, saver.path, saver.name, "GetActive", nullptr,
                               G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, m_cancel.get(),
                               on_get_active, this);
    }

    static void on_get_active(GObject* bus, GAsyncResult* res, gpointer self) {
        g_autoptr(GError) error = nullptr;
        g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), res, &error);
        if (!reply) return;  // cancelled, or no such screensaver: nothing to learn
        gboolean active = FALSE;
        g_variant_get(reply, "(b)", &active);
        // A false answer changes nothing: with two services asked, one that is unlocked must not
        // clear a lock the other reported.
        if (active) static_cast<presence_watcher*>(self)->set_locked(true);
    }

    static void on_active_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                  GVariant* params, gpointer self) {
        // g_variant_get needs a matching type, and signal parameters arrive unchecked, unlike the
        // typed reply above.
        if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(b)"))) return;
        gboolean active = FALSE;
        g_variant_get(params, "(b)", &active);
        static_cast<presence_watcher*>(self)->set_locked(active);
    }

    static void on_system_bus(GObject*, GAsyncResult* res, gpointer data) {
        g_autoptr(GError) error = nullptr;
        GDBusConnection* bus = g_bus_get_finish(res, &error);
        if (!bus) {
            if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
                g_message("presence: no system bus (%s); system sleep is not followed", error->message);
            return;
        }
        // After a cancellation `data` may be dangling, so it is used only once a connection is in
        // hand.
        auto* self = static_cast<presence_watcher*>(data);
        self->m_system = gobject_ptr<GDBusConnection>::adopt(bus);
        self->m_sleep_signal = g_dbus_connection_signal_subscribe(
            bus, k_logind, "org.freedesktop.login1.Manager", "PrepareForSleep", "/org/freedesktop/login1",
            nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_prepare_for_sleep, self, nullptr);
    }

    static void on_prepare_for_sleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                     GVariant* params, gpointer self) {
        if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(b)"))) return;
        // logind sends true before the system sleeps and false after it wakes.
        gboolean going = FALSE;
        g_variant_get(params, "(b)", &going);
        static_cast<presence_watcher*>(self)->set_sleeping(going);
    }

    static GdkFilterReturn on_x11_event(GdkXEvent* native, GdkEvent*, gpointer data) {
        auto* self = static_cast<presence_watcher*>(data);
        const auto* event = static_cast<const XEvent*>(native);
        if (event->type == *self->m_x11_event_base + ScreenSaverNotify) {
            const auto* saver = reinterpret_cast<const XScreenSaverNotifyEvent*>(event);
            // The extension has other states, such as cycling, that do not change idleness.
            if (saver->state == ScreenSaverOn || saver->state == ScreenSaverOff)
                self->set_idle(saver->state == ScreenSaverOn);
        }
        // The event is only observed; GDK goes on handling it.
        return GDK_FILTER_CONTINUE;
    }

    void set_idle(bool idle) {
        if (idle == m_idle) return;
        m_idle = idle;
        announce(idle ? "idle" : "active");
    }

    void set_locked(bool locked) {
        // If both services report the same lock, the second report stops here and windows get one
        // event.
        if (locked == m_locked) return;
        m_locked = locked;
        announce(locked ? "locked" : "unlocked");
    }

    void set_sleeping(bool sleeping) {
        if (sleeping == m_sleeping) return;
        m_sleeping = sleeping;
        announce(sleeping ? "sleep" : "resume");
    }

    // Setters store the new flag first, because the payload carries all three flags and not just
    // the changed one.
    void announce(const char* cause) {
        m_app.emit(
            presence_event,
            {{"screenLocked", m_locked}, {"sleeping", m_sleeping}, {"idle", m_idle}, {"cause", cause}});
    }

    // Held by reference: the application must outlive the watcher.
    app_handle& m_app;
    gobject_ptr<GDBusConnection> m_session;
    gobject_ptr<GDBusConnection> m_system;
    gobject_ptr<GCancellable> m_cancel;
    std::vector<guint> m_session_signals;
    guint m_sleep_signal = 0;
    std::optional<int> m_x11_event_base;
    bool m_locked = false;
    bool m_sleeping = false;
    bool m_idle = false;
};

}  // namespace

plugin make_presence_plugin(app_handle& app, GDBusConnection* session_bus) {
    // The handler's copy of this pointer keeps the watcher, and so its subscriptions, alive after
    // this function returns.
    auto watcher = std::make_shared<presence_watcher>(app, session_bus);
    watcher->start();
    plugin p{"presence", {}};
    p.commands.emplace(
        "state",
        command{plugins::guarded("plugin:presence|state",
                                 [watcher](const command_call&) -> result<json> { return watcher->state(); }),
                {},
                thread_affinity::main});
    return p;
}

}  // namespace shell
