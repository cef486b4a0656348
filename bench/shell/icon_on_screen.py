#!/usr/bin/python3
"""Runs a command that opens an icon and ends once the icon's pixels are on the X screen.

Usage: icon_on_screen.py COMMAND [ARG ...]

The icon is pure magenta (see first_window_vs_display.sh): the command counts as having shown
it once enough magenta pixels are on the screen of $DISPLAY, read from the X server, and stand
in the same place at the next look (a window placed again after it was first drawn is counted
until it has come to rest). The command is then ended; a command that shows nothing within a
minute ends this with 1.
"""
import os
import signal
import subprocess
import sys
import time

from PIL import ImageGrab

SHOWN = 200  # magenta pixels: more than any frame or icon of the desktop has


def icon_place():
    """Where the magenta stands on the screen (its first and last byte), or None."""
    try:
        data = ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).convert("RGB").tobytes()
    except OSError:
        return None
    # Counted in the bytes: fast enough to look every few milliseconds.
    if data.count(b"\xff\x00\xff") < SHOWN:
        return None
    return data.find(b"\xff\x00\xff"), data.rfind(b"\xff\x00\xff")


def main():
    child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True)
    give_up = time.monotonic() + 60
    try:
        last = None
        while True:
            place = icon_place()
            if place is not None and place == last:
                return 0
            last = place
            if child.poll() is not None or time.monotonic() > give_up:
                return 1
            time.sleep(0.002)
    finally:
        try:
            os.killpg(child.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        child.wait()


sys.exit(main())
