#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program read by a real assistive technology client over AT-SPI.

    screen_reader_test.py PROGRAM_FOLDER

Runs inside a private session bus (the test suite's): the accessibility bus is
started through it and marked enabled, as a screen reader does, before Orvel
starts. Orvel opens a file named on its command line, so that its editor is made
before the toolkit's accessibility bridge is connected; the client must still
read the whole text, hear where the caret is and read the line there after a key.
A message box is met as an alert whose description is its text, and every push
button has a name."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xsession import check, exit_with_checks, open_display, press, start_xvfb, wait_window  # noqa: E402

import gi  # noqa: E402
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

def screen_reader_on():
    subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                    "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled", "<true>"],
                   check=True, stdout=subprocess.DEVNULL)


def walk(acc):
    """Every accessible under acc, acc included."""
    out, stack = [], [acc]
    while stack:
        a = stack.pop()
        out.append(a)
        try:
            stack.extend(a.get_child_at_index(i) for i in range(a.get_child_count()))
        except gi.repository.GLib.GError:
            pass
    return out


def application(pid, timeout=20):
    end = time.time() + timeout
    while time.time() < end:
        desk = Atspi.get_desktop(0)
        for i in range(desk.get_child_count()):
            app = desk.get_child_at_index(i)
            try:
                if app and app.get_process_id() == pid:
                    return app
            except gi.repository.GLib.GError:
                pass
        time.sleep(0.2)
    return None


def find(app, role, timeout=20, accept=lambda a: True):
    end = time.time() + timeout
    while time.time() < end:
        for a in walk(app):
            try:
                if a.get_role_name() == role and accept(a):
                    return a
            except gi.repository.GLib.GError:
                pass
        time.sleep(0.2)
    return None


def wait_for(cond, timeout=10):
    end = time.time() + timeout
    while time.time() < end:
        if cond():
            return True
        time.sleep(0.1)
    return cond()


def main():
    program_folder = sys.argv[1]
    tmp = tempfile.mkdtemp(prefix="orvel-reader-")
    xvfb = None
    procs = []
    try:
        prog = os.path.join(tmp, "program")
        os.mkdir(prog)
        for f in ("orvel", "orvel3hlp.htm"):
            shutil.copy(os.path.join(program_folder, f), prog)
        page = os.path.join(tmp, "a page.txt")
        text = "first line\r\nsecond line caf\u00e9\r\nthird\r\n"
        open(page, "wb").write(text.encode())
        xvfb, disp = start_xvfb()
        d = open_display(disp)
        screen_reader_on()
        Atspi.set_timeout(5000, 5000)
        env = {k: v for k, v in os.environ.items() if k not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY")}
        env.update(DISPLAY=disp, HOME=tmp, XDG_RUNTIME_DIR=tmp)
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] += ":detect_leaks=0"

        p = subprocess.Popen([os.path.join(prog, "orvel")] + page.split(" "), env=env)
        procs.append(p)
        w = wait_window(d, "Orvel")
        check(w is not None, "the main window comes up")
        app = application(p.pid)
        check(app is not None, "the screen reader finds the program")
        if w is None or app is None:
            return
        editor = find(app, "text", accept=lambda a: a.get_text_iface() is not None)
        check(editor is not None, "it finds the editor of the file named on the command line")
        if editor is None:
            return
        t = editor.get_text_iface()
        check(t.get_character_count() == len(text) and t.get_text(0, -1) == text,
              "it reads the whole text: %r" % t.get_text(0, -1))
        check(editor.get_name() == "a page.txt", "the editor is named after its document (%r)" % editor.get_name())
        press(d, w, "End")
        press(d, w, "z")
        check(wait_for(lambda: t.get_text(0, -1) == "first linez\r\n" + text[12:]), "it reads the typed key")
        check(wait_for(lambda: t.get_caret_offset() == 11), "it hears the caret after the key (%d)" % t.get_caret_offset())
        line = t.get_text_at_offset(t.get_caret_offset(), Atspi.TextBoundaryType.LINE_START).content
        check(line == "first linez\r\n", "it reads the line at the caret: %r" % line)
        unnamed = [a for a in walk(app) if a.get_role_name() == "push button" and not a.get_name()]
        check(not unnamed, "every push button has a name (%d without)" % len(unnamed))
        p.kill()
        p.wait()

        # A message box: a file that does not exist, named on the command line.
        missing = os.path.join(tmp, "missing.txt")
        p = subprocess.Popen([os.path.join(prog, "orvel"), missing], env=env)
        procs.append(p)
        app = application(p.pid)
        alert = app and find(app, "alert")
        check(alert is not None, "the message box is met as an alert")
        if alert is not None:
            check(alert.get_name() == "Orvel", "titled Orvel (%r)" % alert.get_name())
            check(alert.get_description() == "Unable to load file\n" + missing,
                  "its description is its text (%r)" % alert.get_description())
    finally:
        for p in procs:
            if p.poll() is None:
                p.kill()
                p.wait()
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(tmp, ignore_errors=True)


main()
exit_with_checks()
