"""A tray host stand-in: owns org.kde.StatusNotifierWatcher on the session bus, records the items
that register, and lets the test read them and click them (see peer_io for the line protocol)."""
import sys

from peer_io import Gio, GLib, emit, own_name, serve, session_bus, unpack

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
XML = """<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
</interface></node>"""

bus = session_bus()
loop = GLib.MainLoop()
items = []  # registration order; each {"bus", "path", "pid"}


def bus_pid(name):
    reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), None,
                          Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]


def register(sender, service):
    name, path = (sender, service) if service.startswith("/") else (service, "/StatusNotifierItem")
    items[:] = [i for i in items if not (i["bus"] == name and i["path"] == path)]
    item = {"bus": name, "path": path, "pid": bus_pid(name)}
    items.append(item)
    bus.emit_signal(None, "/StatusNotifierWatcher", WATCHER, "StatusNotifierItemRegistered",
                    GLib.Variant("(s)", (name + path,)))
    emit({"event": "registered", "item": item})


def on_method(conn, sender, path, iface, method, params, invocation):
    if method == "RegisterStatusNotifierItem":
        register(sender, params.unpack()[0])
    invocation.return_value(None)


def on_property(conn, sender, path, iface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", [i["bus"] + i["path"] for i in items])
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


def on_owner_changed(conn, sender, path, iface, signal, params):
    name, _, new_owner = params.unpack()
    if new_owner:
        return
    for item in [i for i in items if i["bus"] == name]:
        items.remove(item)
        emit({"event": "unregistered", "item": item})


def pick(item):
    if not items:
        raise RuntimeError("no item is registered")
    return items[item]


def call_item(item, iface, method, params, path=None):
    target = pick(item)

    def start(reply):
        def done(conn, result):
            try:
                value = conn.call_finish(result)
                reply(True, unpack(value))
            except GLib.Error as error:
                reply(False, error.message)

        bus.call(target["bus"], path or target["path"], iface, method, params, None,
                 Gio.DBusCallFlags.NONE, 10000, None, done)

    return start


def item_properties(item=-1):
    target = pick(item)
    reply = bus.call_sync(target["bus"], target["path"], "org.freedesktop.DBus.Properties", "GetAll",
                          GLib.Variant("(s)", (ITEM,)), None, Gio.DBusCallFlags.NONE, 10000, None)
    props = reply.unpack()[0]
    props["IconPixmap"] = [[w, h, len(data)] for w, h, data in props.get("IconPixmap", [])]
    tip = props.get("ToolTip")
    if tip:
        props["ToolTip"] = {"icon": tip[0], "title": tip[2], "text": tip[3]}
    return props


def menu_path(item):
    return item_properties(item)["Menu"]


def menu(item=-1):
    target = pick(item)
    reply = bus.call_sync(target["bus"], menu_path(item), MENU, "GetLayout",
                          GLib.Variant("(iias)", (0, -1, [])), None, Gio.DBusCallFlags.NONE, 10000, None)
    _, (_, _, children) = reply.unpack()
    return [{"id": cid, **props} for cid, props, _ in children]


def menu_event(label=None, id=None, event="clicked", item=-1):
    if id is None:
        matches = [entry["id"] for entry in menu(item) if entry.get("label") == label]
        if not matches:
            raise RuntimeError("no menu entry labelled %r" % label)
        id = matches[0]
    params = GLib.Variant("(isvu)", (id, event, GLib.Variant("i", 0), 0))
    return call_item(item, MENU, "Event", params, path=menu_path(item))


def click(method, x=0, y=0, item=-1):
    return call_item(item, ITEM, method, GLib.Variant("(ii)", (x, y)))


def main():
    info = Gio.DBusNodeInfo.new_for_xml(XML)
    bus.register_object("/StatusNotifierWatcher", info.interfaces[0], on_method, on_property, None)
    bus.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                         "/org/freedesktop/DBus", None, Gio.DBusSignalFlags.NONE, on_owner_changed)
    serve({
        "items": lambda: items,
        "properties": item_properties,
        "menu": menu,
        "menu_event": menu_event,
        "activate": lambda **a: click("Activate", **a),
        "secondary_activate": lambda **a: click("SecondaryActivate", **a),
        "context_menu": lambda **a: click("ContextMenu", **a),
    }, loop)
    own_name(bus, WATCHER, lambda: emit({"event": "ready"}), loop)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
