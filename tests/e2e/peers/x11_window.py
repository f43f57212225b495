"""Looks at and closes the top-level windows of one process on the X display, as a window manager
would: `state PID` prints them as JSON; `close PID` sends each the WM_DELETE_WINDOW request that a
title-bar close button sends."""
import json
import sys

from Xlib import X, Xatom, display, error
from Xlib.protocol import event


def focused_toplevel(dpy):
    """The id of the root's child that holds the keyboard focus (the focus may sit on a descendant)."""
    win = dpy.get_input_focus().focus
    root = dpy.screen().root
    while not isinstance(win, int) and win.id != root.id:
        parent = win.query_tree().parent
        if parent.id == root.id:
            return win.id
        win = parent
    return None


def windows_of(dpy, pid):
    net_pid = dpy.intern_atom("_NET_WM_PID")
    protocols = dpy.intern_atom("WM_PROTOCOLS")
    delete = dpy.intern_atom("WM_DELETE_WINDOW")
    net_name = dpy.intern_atom("_NET_WM_NAME")
    utf8 = dpy.intern_atom("UTF8_STRING")
    leader = dpy.intern_atom("WM_CLIENT_LEADER")
    found = []
    focus = focused_toplevel(dpy)
    for win in dpy.screen().root.query_tree().children:
        try:
            owner = win.get_full_property(net_pid, Xatom.CARDINAL)
            if not owner or owner.value[0] != pid:
                continue
            attrs = win.get_attributes()
            if attrs.override_redirect:
                continue
            leads = win.get_full_property(leader, Xatom.WINDOW)
            if leads and leads.value[0] == win.id:
                continue  # the toolkit's hidden group leader, never shown
            wm_protocols = win.get_full_property(protocols, Xatom.ATOM)
            if not wm_protocols or delete not in wm_protocols.value:
                continue
            name = win.get_full_property(net_name, utf8)
            title = name.value.decode("utf-8", "replace") if name else (win.get_wm_name() or "")
            geometry = win.get_geometry()
            found.append({"id": win.id, "title": title, "mapped": attrs.map_state != X.IsUnmapped,
                          "viewable": attrs.map_state == X.IsViewable,
                          "focused": focus == win.id,
                          "width": geometry.width, "height": geometry.height, "window": win})
        except error.BadWindow:
            continue  # vanished while we looked
    return found, protocols, delete


def main(argv):
    if len(argv) != 3 or argv[1] not in ("state", "close"):
        sys.stderr.write("usage: x11_window.py state|close PID\n")
        return 2
    dpy = display.Display()
    found, protocols, delete = windows_of(dpy, int(argv[2]))
    if argv[1] == "close":
        for entry in found:
            message = event.ClientMessage(window=entry["window"], client_type=protocols,
                                          data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            entry["window"].send_event(message, event_mask=X.NoEventMask)
        dpy.sync()
    print(json.dumps([{k: v for k, v in entry.items() if k != "window"} for entry in found]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
