"""A session screensaver stand-in: owns org.freedesktop.ScreenSaver, answers GetActive, and on request
emits ActiveChanged, either as the owner of the name or from another connection that does not own it
(see peer_io for the line protocol)."""
from peer_io import Gio, GLib, emit, own_name, serve, session_bus

NAME = "org.freedesktop.ScreenSaver"
PATH = "/org/freedesktop/ScreenSaver"
XML = """<node><interface name="org.freedesktop.ScreenSaver">
  <method name="GetActive"><arg type="b" direction="out"/></method>
  <signal name="ActiveChanged"><arg type="b"/></signal>
</interface></node>"""

bus = session_bus()
loop = GLib.MainLoop()
state = {"active": False}


def on_method(conn, sender, path, iface, method, params, invocation):
    if method == "GetActive":
        invocation.return_value(GLib.Variant("(b)", (state["active"],)))
    else:
        invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


def active(value):
    state["active"] = bool(value)
    bus.emit_signal(None, PATH, NAME, "ActiveChanged", GLib.Variant("(b)", (state["active"],)))
    bus.flush_sync(None)
    return state["active"]


def impostor(value):
    """The same signal from a connection that does not own the screensaver's name."""
    other = Gio.DBusConnection.new_for_address_sync(
        Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None),
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    other.emit_signal(None, PATH, NAME, "ActiveChanged", GLib.Variant("(b)", (bool(value),)))
    other.flush_sync(None)
    other.close_sync(None)
    return other.get_unique_name()


info = Gio.DBusNodeInfo.new_for_xml(XML)
bus.register_object(PATH, info.interfaces[0], on_method, None, None)
serve({"active": active, "impostor": impostor}, loop)
own_name(bus, NAME, lambda: emit({"event": "ready"}), loop)
loop.run()
