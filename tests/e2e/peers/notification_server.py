"""A notification daemon stand-in: owns org.freedesktop.Notifications, answers Notify with fresh ids
and records every notification as a JSON line, on stdout and in the file given as the first argument."""
import json
import sys

from peer_io import Gio, GLib, emit, own_name, serve, session_bus

IFACE = "org.freedesktop.Notifications"
XML = """<node><interface name="org.freedesktop.Notifications">
  <method name="Notify">
    <arg name="app_name" type="s" direction="in"/><arg name="replaces_id" type="u" direction="in"/>
    <arg name="app_icon" type="s" direction="in"/><arg name="summary" type="s" direction="in"/>
    <arg name="body" type="s" direction="in"/><arg name="actions" type="as" direction="in"/>
    <arg name="hints" type="a{sv}" direction="in"/><arg name="expire_timeout" type="i" direction="in"/>
    <arg name="id" type="u" direction="out"/>
  </method>
  <method name="CloseNotification"><arg name="id" type="u" direction="in"/></method>
  <method name="GetCapabilities"><arg name="capabilities" type="as" direction="out"/></method>
  <method name="GetServerInformation">
    <arg name="name" type="s" direction="out"/><arg name="vendor" type="s" direction="out"/>
    <arg name="version" type="s" direction="out"/><arg name="spec_version" type="s" direction="out"/>
  </method>
  <signal name="NotificationClosed"><arg name="id" type="u"/><arg name="reason" type="u"/></signal>
  <signal name="ActionInvoked"><arg name="id" type="u"/><arg name="action_key" type="s"/></signal>
</interface></node>"""

bus = session_bus()
loop = GLib.MainLoop()
log_path = sys.argv[1] if len(sys.argv) > 1 else None
received = []
next_id = [1]


def plain(value):
    # Hints hold variants of any type; keep what JSON can carry and describe the rest.
    try:
        json.dumps(value)
        return value
    except TypeError:
        return repr(value)


def record(entry):
    received.append(entry)
    if log_path:
        with open(log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")
    emit({"event": "notified", "notification": entry})


def on_method(conn, sender, path, iface, method, params, invocation):
    if method == "Notify":
        app_name, replaces_id, icon, summary, body, actions, hints, timeout = params.unpack()
        nid = replaces_id or next_id[0]
        if not replaces_id:
            next_id[0] += 1
        record({"id": nid, "app_name": app_name, "replaces_id": replaces_id, "app_icon": icon,
                "summary": summary, "body": body, "actions": actions,
                "hints": {k: plain(v) for k, v in hints.items()}, "expire_timeout": timeout})
        invocation.return_value(GLib.Variant("(u)", (nid,)))
    elif method == "CloseNotification":
        nid = params.unpack()[0]
        emit({"event": "closed", "id": nid})
        conn.emit_signal(None, "/org/freedesktop/Notifications", IFACE, "NotificationClosed",
                         GLib.Variant("(uu)", (nid, 3)))
        invocation.return_value(None)
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["body", "actions"],)))
    else:
        invocation.return_value(GLib.Variant("(ssss)", ("quelt-test-notifications", "quelt", "1.0", "1.2")))


def main():
    info = Gio.DBusNodeInfo.new_for_xml(XML)
    bus.register_object("/org/freedesktop/Notifications", info.interfaces[0], on_method, None, None)
    serve({"notifications": lambda: received}, loop)
    own_name(bus, IFACE, lambda: emit({"event": "ready"}), loop)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
