"""Line protocol shared by the session-bus peers.

The peer prints one JSON object per line on stdout: events ({"event": ...}) and replies to
requests ({"id": n, "ok": true, "value": ...} or {"id": n, "ok": false, "error": "..."}).
Requests arrive as JSON lines on stdin: {"id": n, "cmd": "...", "args": {...}}.
A handler returns the value, raises to fail, or returns a callable taking a reply function
when it must answer later (after a D-Bus round trip).
"""
import json
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402


def emit(message):
    sys.stdout.write(json.dumps(message) + "\n")
    sys.stdout.flush()


def session_bus():
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def serve(handlers, loop):
    stdin = GLib.IOChannel.unix_new(sys.stdin.fileno())

    def reply(request_id, ok, payload):
        emit({"id": request_id, "ok": ok, ("value" if ok else "error"): payload})

    def on_line(channel, condition):
        if condition & (GLib.IO_HUP | GLib.IO_ERR):
            loop.quit()
            return False
        status, line, _, _ = channel.read_line()
        if status == GLib.IOStatus.EOF or not line:
            loop.quit()
            return False
        try:
            request = json.loads(line)
        except ValueError as error:
            emit({"event": "bad-request", "error": str(error)})
            return True
        request_id = request.get("id")
        handler = handlers.get(request.get("cmd"))
        if handler is None:
            reply(request_id, False, "unknown command %r" % request.get("cmd"))
            return True
        try:
            value = handler(**(request.get("args") or {}))
        except Exception as error:  # the test gets the text instead of a dead peer
            reply(request_id, False, str(error))
            return True
        if callable(value):
            value(lambda ok, payload: reply(request_id, ok, payload))
        else:
            reply(request_id, True, value)
        return True

    GLib.io_add_watch(stdin, GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, on_line)


def own_name(bus, name, on_owned, loop):
    def acquired(*_):
        on_owned()

    def lost(*_):
        emit({"event": "name-lost", "name": name})
        loop.quit()

    return Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.NONE, acquired, lost)


def unpack(variant):
    return variant.unpack() if variant is not None else None
