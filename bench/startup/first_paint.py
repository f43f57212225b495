"""Waits until a process's top-level window is shown with something painted in it (more than one
colour). Prints "shown NS" when the window is first viewable and "painted NS" then, NS being
CLOCK_MONOTONIC nanoseconds. Usage: first_paint.py TIMEOUT_S;
prints "ready" once connected to the display, then reads the PID to watch from stdin (so the
display connection is not part of the measured time)."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e", "peers"))
from x11_window import windows_of  # noqa: E402
from Xlib import X, display  # noqa: E402


def painted(entry):
    win = entry["window"]
    image = win.get_image(0, 0, entry["width"], entry["height"], X.ZPixmap, 0xFFFFFFFF)
    data = image.data
    return data.count(data[:4]) * 4 != len(data)


def main(argv):
    timeout = float(argv[1])
    dpy = display.Display()
    print("ready", flush=True)
    pid = int(sys.stdin.readline())
    deadline = time.monotonic() + timeout
    seen = False
    while time.monotonic() < deadline:
        shown = [w for w in windows_of(dpy, pid)[0] if w["viewable"]]
        if shown and not seen:
            seen = True
            print("shown", time.monotonic_ns(), flush=True)
        try:
            if shown and painted(shown[0]):
                print("painted", time.monotonic_ns(), flush=True)
                return 0
        except Exception:  # the window can change size or vanish between the two requests
            pass
        time.sleep(0.005)
    print("timeout", flush=True)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
