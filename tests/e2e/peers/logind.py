"""A logind stand-in on the bus the host takes as its system bus: owns org.freedesktop.login1 and on
request emits the manager's PrepareForSleep (see peer_io for the line protocol)."""
from peer_io import Gio, GLib, emit, own_name, serve

NAME = "org.freedesktop.login1"
PATH = "/org/freedesktop/login1"
IFACE = "org.freedesktop.login1.Manager"
XML = """<node><interface name="org.freedesktop.login1.Manager">
  <signal name="PrepareForSleep"><arg type="b"/></signal>
</interface></node>"""

bus = Gio.bus_get_sync(Gio.BusType.SYSTEM, None)
loop = GLib.MainLoop()


def prepare_for_sleep(value):
    bus.emit_signal(None, PATH, IFACE, "PrepareForSleep", GLib.Variant("(b)", (bool(value),)))
    bus.flush_sync(None)
    return bool(value)


info = Gio.DBusNodeInfo.new_for_xml(XML)
bus.register_object(PATH, info.interfaces[0], None, None, None)
serve({"prepare_for_sleep": prepare_for_sleep}, loop)
own_name(bus, NAME, lambda: emit({"event": "ready"}), loop)
loop.run()
