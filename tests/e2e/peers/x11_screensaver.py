"""Starts (`on`) or ends (`off`) the X server's screen saver, as its idle timeout or new input would."""
import sys

from Xlib import X, display

dpy = display.Display()
dpy.force_screen_saver(X.ScreenSaverActive if sys.argv[1] == "on" else X.ScreenSaverReset)
dpy.sync()
