#!/usr/bin/env python3
"""Gives keysyms a key of their own on the X server of $DISPLAY, for as long as it runs.

xdotool types a keysym outside the layout by mapping it to a spare key code for the one stroke
and restoring the map right after; a client that reads the key after the restore (the map change
and the key race) sees the spare key's empty keysym and loses the character. A keysym mapped
before the client starts is typed by xdotool through that key, with no map change at all.

Usage: map_keysym.py <keysym> [<keysym> ...]   (keysyms as numbers, e.g. 0x101F600)
Prints "<keysym> <keycode>" for each.
"""

import ctypes
import ctypes.util
import sys


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    name = ctypes.util.find_library("X11")
    if not name:
        print("map_keysym: libX11 not found", file=sys.stderr)
        return 1
    x11 = ctypes.CDLL(name)
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
    x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    display = x11.XOpenDisplay(None)
    if not display:
        print("map_keysym: cannot open the display", file=sys.stderr)
        return 1
    low, high = ctypes.c_int(), ctypes.c_int()
    x11.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
    per = ctypes.c_int()
    count = high.value - low.value + 1
    table = x11.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per))
    spare = [low.value + i for i in range(count)
             if all(table[i * per.value + j] == 0 for j in range(per.value))]
    x11.XFree(table)
    # Key codes from the top down: the low spare codes are the ones xdotool borrows for strokes.
    spare.reverse()
    keysyms = [int(a, 0) for a in argv[1:]]
    if len(spare) < len(keysyms):
        print("map_keysym: not enough spare key codes", file=sys.stderr)
        return 1
    for keysym, code in zip(keysyms, spare):
        # The same keysym with and without Shift, so no modifier state loses it.
        syms = (ctypes.c_ulong * 2)(keysym, keysym)
        x11.XChangeKeyboardMapping(display, code, 2, syms, 1)
        print(f"{keysym:#x} {code}")
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
