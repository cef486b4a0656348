#!/usr/bin/python3
"""Runs a command that opens an icon and ends once the icon's pixels are on the X screen.

Usage: icon_on_screen.py COMMAND [ARG ...]

The icon is pure magenta (see first_window_vs_display.sh): the command counts as having shown
it once that many magenta pixels are on the screen of $DISPLAY, read from the X server. The
command is then ended; a command that shows nothing within a minute ends this with 1.
"""
import os
import signal
import subprocess
import sys
import time

from PIL import ImageGrab

SHOWN = 200  # magenta pixels: more than any frame or icon of the desktop has


def icon_shown():
    try:
        screen = ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).convert("RGB")
    except OSError:
        return False
    # Counted in the bytes: fast enough to look every few milliseconds.
    return screen.tobytes().count(b"\xff\x00\xff") >= SHOWN

def main():
    child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True)
    give_up = time.monotonic() + 60
    try:
        while not icon_shown():
            if child.poll() is not None or time.monotonic() > give_up:
                return 1
            time.sleep(0.002)
        return 0
    finally:
        try:
            os.killpg(child.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        child.wait()


sys.exit(main())
