#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A preview following its page, from outside: from Save to the preview showing the new text.

    /usr/bin/python3 bench/site/live_preview_bench.py --orvel build/bin/orvel --page P100
                                                      [--runs N] [--results FILE]

Everything runs under its own Xvfb (no window manager), with the helpers of
bench/open_bench.py and bench/large_page_bench.py. Orvel starts from a fresh
program folder whose Orvel.ini lists a copy of the page as recent file 1 and
makes the main window 1200 x 900. Driven by keys alone (XTEST), as a user
without a mouse: Ctrl+1 opens the page; File > View > View As Web opens its
preview; Windows > Tile Virtically puts page and preview side by side; Ctrl+1
again brings the page's window forward. Which half of the window is the
preview's is found from a first save, which also warms the engine up.

  save       each run: Ctrl+Home and a key that changes the first line of the
             page (a letter typed before "<!DOCTYPE", then taken away with
             Delete, in turn); once the editor has repainted, Ctrl+S, and the
             clock starts. A connection of the benchmark's own watches the
             window's repaints (DAMAGE) and captures the preview's half after
             each; when nothing has changed there for a second, the last image
             is the page with its new text. The figure is the repaint after
             which the preview's half first showed exactly that image. Live
             Preview is unchecked, so only the save reloads it. Target: median
             at most 300 ms.
  pause      Site > Live Preview checked, then one key and no save: the same
             measure from the key (the program waits for a second's pause in
             typing first, so this is about a second more than a save). Info.
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import open_bench as ob  # noqa: E402
import large_page_bench as lp  # noqa: E402

from Xlib import X, XK  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

QUIET = 1.0      # seconds without a change in the preview that end a measurement
TIMEOUT = 30.0


def key(scr, name, ctrl=False, alt=False):
    """Presses and releases one key, with Ctrl or Alt held; the monotonic time it was sent."""
    mods = [n for n, on in (("Control_L", ctrl), ("Alt_L", alt)) if on]
    codes = [scr.d.keysym_to_keycode(XK.string_to_keysym(m)) for m in mods]
    k = scr.d.keysym_to_keycode(XK.string_to_keysym(name))
    for c in codes:
        xtest.fake_input(scr.d, X.KeyPress, c)
    xtest.fake_input(scr.d, X.KeyPress, k)
    xtest.fake_input(scr.d, X.KeyRelease, k)
    for c in reversed(codes):
        xtest.fake_input(scr.d, X.KeyRelease, c)
    scr.d.sync()
    return time.monotonic()


def keys(scr, names, pause=0.15):
    for n in names:
        key(scr, n)
        time.sleep(pause)


def alt_alone(scr):
    """Alt pressed and released alone: the menu bar takes the keyboard."""
    c = scr.d.keysym_to_keycode(XK.string_to_keysym("Alt_L"))
    xtest.fake_input(scr.d, X.KeyPress, c)
    xtest.fake_input(scr.d, X.KeyRelease, c)
    scr.d.sync()
    time.sleep(0.2)


def half(img, width, right):
    """The left or right half of each row of a BGRA image."""
    row = width * 4
    mid = (width // 2) * 4
    out = bytearray()
    for y in range(0, len(img), row):
        out += img[y + mid:y + row] if right else img[y:y + mid]
    return bytes(out)


def main_window(scr, pid):
    """The program's mapped top-level window: a web view added to a shown window
    makes the toolkit create it anew, under another id."""
    for w in scr.root.query_tree().children:
        try:
            if scr.window_pid(w) != pid or w.get_attributes().map_state != X.IsViewable:
                continue
            g = w.get_geometry()
        except Exception:
            continue
        if g.width > 100 and g.height > 100:
            return w
    raise RuntimeError("the program has no main window mapped")


def follow_window(s, disp):
    w = main_window(s.scr, s.p.pid)
    if w.id != s.w.id:
        s.watch.close()
        s.w = w
        s.watch = lp.Watch(disp, w.id)
    s.scr.focus(w)
    time.sleep(0.2)


def settle(s, seconds=1.5):
    """Lets the program and its engine finish what they do."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        s.watch.pump(0.05)


def measure(s, right, act):
    """Runs act() (which returns the moment the clock starts); the seconds from then
    to the repaint after which the preview's half first showed what it shows once
    it has stayed unchanged for QUIET seconds."""
    s.watch.pump(0)
    s.watch.repaints.clear()
    img, width = s.watch.capture()
    before = half(img, width, right)
    t0 = act()
    frames = []  # (repaint time, half image) whenever the half changed
    last = before
    seen = 0
    changed_at = None
    end = t0 + TIMEOUT
    while time.monotonic() < end:
        s.watch.pump(0.005)
        if len(s.watch.repaints) > seen:
            seen = len(s.watch.repaints)
            t = s.watch.repaints[-1]
            img, width = s.watch.capture()
            h = half(img, width, right)
            if h != last:
                frames.append((t, h))
                last = h
                changed_at = time.monotonic()
        if changed_at is not None and time.monotonic() - changed_at >= QUIET:
            break
    if not frames:
        raise RuntimeError("the preview did not change within %.0f s" % TIMEOUT)
    final = frames[-1][1]
    for t, h in frames:
        if h == final:
            return max(t - t0, 0.0), len(frames)
    raise AssertionError("unreachable")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--orvel", required=True)
    ap.add_argument("--page", required=True, help="a page of about 100 KB")
    ap.add_argument("--runs", type=int, default=9)
    ap.add_argument("--results", help="append the figures here, one per line")
    ap.add_argument("--frames", help="leave the window before and after the first measured save here")
    a = ap.parse_args()
    ob.FRAMES_DIR = a.frames

    xvfb, disp = ob.start_xvfb()
    scratch = tempfile.mkdtemp(prefix="orvel-live-")
    os.chmod(scratch, 0o700)
    s = None
    try:
        scr = ob.Screen(disp)
        site = os.path.join(scratch, "site")
        os.mkdir(site)
        page = os.path.join(site, "page.htm")
        shutil.copy(a.page, page)
        size = os.path.getsize(page)
        orvel = ob.Orvel(os.path.abspath(a.orvel), scratch)
        real_folder = orvel.folder
        # The main window large enough for page and preview side by side.
        def folder(p):
            f = real_folder(p)
            with open(os.path.join(f, "Orvel.ini"), "ab") as ini:
                ini.write(b"[Window]\r\nDefX = 20\r\nDefY = 20\r\nDefWidth = 1200\r\nDefHeight = 900\r\n")
            return f
        orvel.folder = folder
        s = lp.Session(scr, disp, orvel, page)

        key(scr, "1", ctrl=True)
        s.idle(time.monotonic())
        # File > View > View As Web.
        alt_alone(scr)
        keys(scr, ["Return"] + ["Down"] * 7 + ["Right", "Return"])
        time.sleep(3.0)
        follow_window(s, disp)
        # Windows > Tile Virtically, then the page's window forward.
        alt_alone(scr)
        keys(scr, ["Right"] * 5 + ["Return", "Return"])
        settle(s)
        key(scr, "1", ctrl=True)
        settle(s)
        key(scr, "Home", ctrl=True)
        time.sleep(0.3)

        # Which half changes on a save is the preview's.
        img, width = s.watch.capture()
        key(scr, "z")
        time.sleep(0.5)
        img, width = s.watch.capture()
        key(scr, "s", ctrl=True)
        settle(s, 3.0)
        after, _ = s.watch.capture()
        left = ob.tiles_differing(half(img, width, False), half(after, width, False), width // 2, upper=1.0)
        right = ob.tiles_differing(half(img, width, True), half(after, width, True), width - width // 2, upper=1.0)
        preview_right = right > left
        if max(left, right) == 0:
            raise RuntimeError("a save changed nothing on screen: no preview to measure")

        saves = []
        typed = True  # the page starts with the letter from the first save
        for n in range(a.runs):
            key(scr, "Home", ctrl=True)
            key(scr, "Delete" if typed else "z")
            typed = not typed
            time.sleep(0.4)  # the editor repaints before the clock starts
            if n == 0:
                img, width = s.watch.capture()
                ob.save_frame(img, width, "live-before-save.png")
            t, frames = measure(s, preview_right, lambda: key(scr, "s", ctrl=True))
            if n == 0:
                img, width = s.watch.capture()
                ob.save_frame(img, width, "live-after-save.png")
            saves.append(t)
            ob.log(f"save {n + 1}: {t * 1000:.0f} ms ({frames} changes seen)")

        # Site > Live Preview (the last item: Up from the first wraps to it).
        alt_alone(scr)
        keys(scr, ["Right"] * 4 + ["Return", "Up", "Return"])
        settle(s)
        pauses = []
        for n in range(3):
            key(scr, "Home", ctrl=True)
            time.sleep(0.3)
            name = "Delete" if typed else "z"
            typed = not typed
            t, _ = measure(s, preview_right, lambda: key(scr, name))
            pauses.append(t)
            ob.log(f"pause {n + 1}: {t * 1000:.0f} ms")

        med = statistics.median(saves)
        lines = [
            f"live preview: Save to new text shown, {size // 1024} KB page: median {med * 1000:.0f} ms, "
            f"min {min(saves) * 1000:.0f}, max {max(saves) * 1000:.0f} (target <= 300 ms) "
            f"{'PASS' if med <= 0.300 else 'MISS'}",
            f"live preview: key to new text shown with Live Preview checked (1 s pause first): median "
            f"{statistics.median(pauses) * 1000:.0f} ms (info)",
        ]
        for line in lines:
            print(line, flush=True)
        if a.results:
            with open(a.results, "a") as f:
                f.write("\n".join(lines) + "\n")
    finally:
        if s:
            s.close()
        ob.stop_all()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
