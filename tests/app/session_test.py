#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs the real orvel program on a real X server and drives it like a user:
the window's first placement, closing with the close box, the save question
with Cancel and Yes, the exit code and the geometry written on the way out."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xsession import (check, close_box, exit_with_checks, geometry, ini_values, press,  # noqa: E402
                      start_xvfb, wait_window)
from Xlib import display  # noqa: E402

ORVEL = sys.argv[1]
def main():
    xvfb, disp = start_xvfb()
    tmp = tempfile.mkdtemp(prefix="orvel-session-")
    procs = []
    try:
        prog = os.path.join(tmp, "prog")
        os.mkdir(prog)
        shutil.copy(ORVEL, os.path.join(prog, "orvel"))
        ini = os.path.join(prog, "Orvel.ini")
        # A cache folder of its own: copies left by the user's own cut-off saves
        # would otherwise be reported at start; likewise records of unsaved text
        # in a state folder of its own.
        env = dict(os.environ, DISPLAY=disp, XDG_CACHE_HOME=os.path.join(tmp, "cache"),
                   XDG_STATE_HOME=os.path.join(tmp, "state"))
        env.pop("QT_QPA_PLATFORM", None)
        if "ASAN_OPTIONS" in env:
            # On a real X server the platform plugins leak small blocks from
            # libraries that are unloaded at exit, out of reach of suppressions;
            # memory errors are still caught, leaks are checked by the unit tests.
            env["ASAN_OPTIONS"] += ":detect_leaks=0"
        d = display.Display(disp)

        # First run: no settings, centred 600 x 300, closed with the close box.
        p = subprocess.Popen([os.path.join(prog, "orvel")], env=env)
        procs.append(p)
        w = wait_window(d, "Orvel")
        check(w is not None, "main window titled Orvel is mapped")
        if w is None:
            return
        time.sleep(0.3)
        x, y, width, height = geometry(d, w)
        check((width, height) == (600, 300), "opens 600 x 300 without settings (got %dx%d)" % (width, height))
        check((x, y) == ((1280 - 600) // 2, (1024 - 300) // 2), "opens centred (got %d,%d)" % (x, y))
        close_box(d, w)
        check(p.wait(timeout=15) == 0, "close box ends the program with exit code 0")
        v = ini_values(ini)
        check((v.get("DefX"), v.get("DefY"), v.get("DefWidth"), v.get("DefHeight")) == (str(x), str(y), "600", "300"),
              "geometry stored on the way out: %r" % v)

        # Second run: a file named in pieces on the command line, one key typed,
        # the close box with Cancel, then with Yes (saves).
        site = os.path.join(tmp, "my site")
        os.mkdir(site)
        page = os.path.join(site, "a page.htm")
        open(page, "wb").write(b"<P>old</P>\r\n")
        p = subprocess.Popen([os.path.join(prog, "orvel")] + page.split(" "), env=env)
        procs.append(p)
        w = wait_window(d, "Orvel")
        check(w is not None, "second run maps its window")
        if w is None:
            return
        time.sleep(0.5)
        check(geometry(d, w) == (x, y, 600, 300), "second run opens where the first one closed: %r" % (geometry(d, w),))
        press(d, w, "z")
        time.sleep(0.3)
        close_box(d, w)
        box = wait_window(d, "Orvel v 3", timeout=10)
        check(box is not None, "modified document: the save question appears")
        if box is None:
            return
        press(d, box, "Escape")
        time.sleep(0.5)
        check(p.poll() is None, "Cancel keeps the program running")
        check(open(page, "rb").read() == b"<P>old</P>\r\n", "Cancel leaves the file alone")
        close_box(d, w)
        box = wait_window(d, "Orvel v 3", timeout=10)
        check(box is not None, "the question comes again")
        if box is None:
            return
        press(d, box, "Return")
        check(p.wait(timeout=15) == 0, "Yes saves and ends with exit code 0")
        check(open(page, "rb").read() == b"z<P>old</P>\r\n", "the typed key was saved: %r" % open(page, "rb").read())
        v = ini_values(ini)
        check(v.get("File1") == page, "the file is the newest recent entry")

        # Third run through a symbolic link in another folder: the settings still
        # live beside the real program file.
        links = os.path.join(tmp, "links")
        os.mkdir(links)
        os.symlink(os.path.join(prog, "orvel"), os.path.join(links, "orvel"))
        os.remove(ini)
        p = subprocess.Popen([os.path.join(links, "orvel")], env=env)
        procs.append(p)
        w = wait_window(d, "Orvel")
        check(w is not None, "started through a symbolic link")
        if w is None:
            return
        close_box(d, w)
        check(p.wait(timeout=15) == 0, "ends with exit code 0")
        check(os.path.exists(ini) and not os.path.exists(os.path.join(links, "Orvel.ini")),
              "settings written beside the real program file")

        # Fourth run: pieces that look like the toolkit's own options still belong
        # to the file name, and a relative name is remembered as an absolute one.
        odd = os.path.join(site, "a -reverse b.txt")
        open(odd, "wb").write(b"odd\r\n")
        p = subprocess.Popen([os.path.join(prog, "orvel"), "a", "-reverse", "b.txt"], env=env, cwd=site)
        procs.append(p)
        w = wait_window(d, "Orvel")
        check(w is not None, "started with a name that holds -reverse")
        if w is None:
            return
        time.sleep(0.3)
        close_box(d, w)
        check(p.wait(timeout=15) == 0, "ends with exit code 0")
        check(ini_values(ini).get("File1") == odd, "the whole name opened, as an absolute one: %r" % ini_values(ini).get("File1"))
    finally:
        for p in procs:
            if p.poll() is None:
                p.kill()
                p.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(tmp, ignore_errors=True)


main()
exit_with_checks()
