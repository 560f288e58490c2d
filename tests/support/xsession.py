# SPDX-License-Identifier: GPL-3.0-or-later
"""A private X server and the few X requests the program tests need: finding
top-level windows by title, their owner and type, keys and the close box."""

import os
import subprocess
import sys
import time

from Xlib import X, XK, display, protocol
from Xlib.error import XError
from Xlib.ext import xtest


failures = []


def check(cond, what):
    """One line per check, "ok" or "FAIL"; the failures are kept for the exit code."""
    print(("ok   " if cond else "FAIL ") + what, flush=True)
    if not cond:
        failures.append(what)


def exit_with_checks():
    sys.exit(1 if failures else 0)


def start_xvfb():
    """A new Xvfb on a free display; (process, display name)."""
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    num = b""
    while not num.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        num += chunk
    os.close(r)
    return proc, ":" + num.decode().strip()


def open_display(name):
    return display.Display(name)


def windows_named(d, title):
    """Viewable windows with that title, anywhere in the tree."""
    found = []
    stack = [d.screen().root]
    while stack:
        w = stack.pop()
        try:
            name = w.get_wm_name()
            attrs = w.get_attributes()
            if name == title and attrs.map_state == X.IsViewable:
                found.append(w)
            stack.extend(w.query_tree().children)
        except XError:
            pass
    return found


def wait_window(d, title, timeout=20.0, accept=lambda w: True):
    """The first viewable window with that title that `accept` takes, or None."""
    end = time.time() + timeout
    while time.time() < end:
        for w in windows_named(d, title):
            try:
                if accept(w):
                    return w
            except XError:
                pass
        time.sleep(0.05)
    return None


def window_pid(d, w):
    prop = w.get_full_property(d.intern_atom("_NET_WM_PID"), X.AnyPropertyType)
    return int(prop.value[0]) if prop and len(prop.value) else None


def is_dialog(d, w):
    prop = w.get_full_property(d.intern_atom("_NET_WM_WINDOW_TYPE"), X.AnyPropertyType)
    return bool(prop) and d.intern_atom("_NET_WM_WINDOW_TYPE_DIALOG") in list(prop.value)


def geometry(d, w):
    g = w.get_geometry()
    t = w.translate_coords(d.screen().root, 0, 0)
    return (-t.x, -t.y, g.width, g.height)


def close_box(d, w):
    wm_protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    ev = protocol.event.ClientMessage(window=w, client_type=wm_protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    w.send_event(ev)
    d.flush()


def press(d, w, keysym_name):
    w.set_input_focus(X.RevertToParent, X.CurrentTime)
    d.sync()
    time.sleep(0.2)
    code = d.keysym_to_keycode(XK.string_to_keysym(keysym_name))
    xtest.fake_input(d, X.KeyPress, code)
    xtest.fake_input(d, X.KeyRelease, code)
    d.sync()


def ini_values(path):
    """The keys of an INI file, groups ignored; empty when there is no file."""
    values = {}
    if not os.path.exists(path):
        return values
    for line in open(path, "rb").read().decode("utf-8", "replace").splitlines():
        if "=" in line:
            k, v = line.split("=", 1)
            values[k.strip()] = v.strip()
    return values
