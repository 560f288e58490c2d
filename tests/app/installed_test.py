#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Orvel and Pathlet as installed programs, run on a real X server.

    installed_test.py --build BUILD_DIR     installs into a prefix with blanks in its path first
    installed_test.py --prefix /usr         checks a copy installed there (the Debian package)

An installed copy keeps "Orvel.ini", "user.dic" and "Pathlet.ini" in the
per-user folder and reads its help file from the data folder; both programs
follow the same rule, also when started through a link in ~/bin. A copy of its
own keeps them beside the programs. Where the per-user folder cannot be used,
each program says so. Permission cases run as the nobody user when the test
runs as root."""

import argparse
import os
import pwd
import shutil
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xsession import (check, close_box, exit_with_checks, ini_values, is_dialog, open_display,  # noqa: E402
                      press, start_xvfb, wait_window, window_pid)

APP_ID = "org.orvel.Orvel"
def run_validators(prefix):
    share = os.path.join(prefix, "share")
    for cmd in (["desktop-file-validate", os.path.join(share, "applications", APP_ID + ".desktop")],
                ["appstreamcli", "validate", "--no-net", os.path.join(share, "metainfo", APP_ID + ".metainfo.xml")]):
        r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        check(r.returncode == 0, " ".join(os.path.basename(c) for c in cmd[:2]) + " passes" +
              ("" if r.returncode == 0 else ":\n" + r.stdout))
    for size in ("16x16", "32x32", "48x48", "256x256"):
        check(os.path.exists(os.path.join(share, "icons/hicolor", size, "apps", APP_ID + ".png")), "icon " + size)
    check(os.path.exists(os.path.join(share, "icons/hicolor/scalable/apps", APP_ID + ".svg")), "scalable icon")
    check(os.path.exists(os.path.join(share, "orvel", "orvel3hlp.htm")), "help file in the data folder")
    for module in ("orvel_browser.so", "pathlet-browser.so", "orvel_ftp.so"):
        check(os.path.exists(os.path.join(prefix, "lib", "orvel", module)), module + " in the module folder")


class Session:
    """Programs started on one X server, each ended on the way out."""

    def __init__(self, disp, tmp):
        self.disp = disp
        self.d = open_display(disp)
        self.tmp = tmp
        self.procs = []

    def env(self, home, xdg=None, user=None):
        e = {k: v for k, v in os.environ.items() if k not in ("QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "WAYLAND_DISPLAY")}
        e.update(DISPLAY=self.disp, HOME=home)
        if xdg is not None:
            e["XDG_CONFIG_HOME"] = xdg
        runtime = os.path.join(home, ".run")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        if user:
            os.chown(runtime, user.pw_uid, user.pw_gid)
        e["XDG_RUNTIME_DIR"] = runtime
        if "ASAN_OPTIONS" in e:
            e["ASAN_OPTIONS"] += ":detect_leaks=0"
        return e

    def start(self, program, env, user=None):
        def drop():
            if user:
                os.setgroups([])
                os.setgid(user.pw_gid)
                os.setuid(user.pw_uid)
        p = subprocess.Popen([program], env=env, cwd=env["HOME"], preexec_fn=drop,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(p)
        return p

    def main_window(self, p, timeout=20):
        return wait_window(self.d, "Orvel", timeout,
                           accept=lambda w: window_pid(self.d, w) == p.pid and not is_dialog(self.d, w))

    def message_box(self, p, title, timeout=20):
        return wait_window(self.d, title, timeout, accept=lambda w: window_pid(self.d, w) == p.pid and is_dialog(self.d, w))

    def end(self, p, w):
        close_box(self.d, w)
        try:
            return p.wait(timeout=15)
        except subprocess.TimeoutExpired:
            return None

    def stop_all(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
                p.wait()


def exe_of(pid):
    try:
        return os.readlink("/proc/%d/exe" % pid)
    except OSError:
        return None


def wait_until(cond, timeout):
    end = time.time() + timeout
    while time.time() < end:
        if cond():
            return True
        time.sleep(0.1)
    return cond()


def help_case(s, bindir, name, program, home, xdg, settings):
    """Start, F1 starts the viewer of `bindir`, which meets the editor in `settings`; end."""
    env = s.env(home, xdg)
    p = s.start(program, env)
    w = s.main_window(p)
    check(w is not None, name + ": the main window comes up")
    if w is None:
        return
    time.sleep(0.5)
    check(ini_values(os.path.join(settings, "Pathlet.ini")).get("HelpFile") == "orvel3hlp.htm",
          name + ": the help file is recorded in " + settings)
    press(s.d, w, "F1")
    # The viewer's process is read while its window is found: a window of
    # that title can be replaced by the toolkit (as its browser part comes up)
    # between one request and the next.
    pids = []
    viewer = wait_window(s.d, "Orvel V3.0", 30, accept=lambda w: pids.append(window_pid(s.d, w)) or pids[-1])
    check(viewer is not None, name + ": F1 brings up the help viewer")
    if viewer is not None:
        pid = pids[-1]
        check(exe_of(pid) == os.path.realpath(os.path.join(bindir, "pathlet")),
              name + ": the viewer is the pathlet beside the editor (%s)" % exe_of(pid))
        check(wait_until(lambda: ini_values(os.path.join(settings, "Pathlet.ini")).get("HANDLE", "0") != "0", 10),
              name + ": the viewer wrote its window into the same Pathlet.ini")
    check(s.end(p, w) == 0, name + ": the close box ends the editor with exit code 0")
    check(ini_values(os.path.join(settings, "Orvel.ini")).get("DefWidth") is not None,
          name + ": the geometry went to the Orvel.ini in " + settings)
    if os.path.realpath(settings) != os.path.realpath(bindir):
        for f in ("Orvel.ini", "Pathlet.ini"):
            check(not os.path.exists(os.path.join(bindir, f)), name + ": no %s beside the program" % f)
    if viewer is not None:
        deadline = time.time() + 10
        while time.time() < deadline and wait_window(s.d, "Orvel V3.0", 0.1):
            time.sleep(0.2)
        check(not wait_window(s.d, "Orvel V3.0", 0.1), name + ": the viewer ends with the editor")


def refused_case(s, program, name, home, xdg, folder, user=None):
    """The settings folder cannot be used: the editor says so and still runs; the viewer says so and ends."""
    env = s.env(home, xdg, user)
    p = s.start(program, env, user)
    box = s.message_box(p, "Orvel")
    check(box is not None, name + ": the editor tells that it cannot use " + folder)
    if box is None:
        return
    press(s.d, box, "Return")
    w = s.main_window(p)
    check(w is not None, name + ": the editor goes on after the message")
    if w is not None:
        check(s.end(p, w) == 0, name + ": ends with exit code 0")
    viewer = s.start(os.path.join(os.path.dirname(program), "pathlet"), env, user)
    box = s.message_box(viewer, "Pathlet")
    check(box is not None, name + ": the viewer tells too")
    if box is not None:
        press(s.d, box, "Return")
        try:
            code = viewer.wait(timeout=15)
        except subprocess.TimeoutExpired:
            code = None
        check(code == 1, name + ": and ends (exit code %r)" % code)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build")
    ap.add_argument("--prefix")
    a = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="orvel-installed-")
    os.chmod(tmp, 0o755)
    xvfb = None
    s = None
    try:
        if a.build:
            prefix = os.path.join(tmp, "a prefix with blanks", "usr")
            r = subprocess.run(["cmake", "--install", a.build, "--prefix", prefix],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            check(r.returncode == 0, "cmake --install into a prefix with blanks" + ("" if r.returncode == 0 else r.stdout))
            if r.returncode:
                return
        else:
            prefix = a.prefix
        run_validators(prefix)
        bindir = os.path.join(prefix, "bin")
        orvel = os.path.join(bindir, "orvel")
        xvfb, disp = start_xvfb()
        s = Session(disp, tmp)

        def home(name):
            h = os.path.join(tmp, name)
            os.makedirs(h)
            return h

        h = home("default")
        help_case(s, bindir, "installed, no XDG_CONFIG_HOME", orvel, h, None, os.path.join(h, ".config", "orvel"))
        h = home("xdg")
        help_case(s, bindir, "installed, XDG_CONFIG_HOME set", orvel, h, os.path.join(h, "my config"),
                  os.path.join(h, "my config", "orvel"))
        h = home("relative")
        help_case(s, bindir, "installed, a relative XDG_CONFIG_HOME is ignored", orvel, h, "rel/cfg",
                  os.path.join(h, ".config", "orvel"))
        h = home("link")
        os.makedirs(os.path.join(h, "bin"))
        for prog in ("orvel", "pathlet"):
            os.symlink(os.path.join(prefix, "bin", prog), os.path.join(h, "bin", prog))
        help_case(s, bindir, "started from a link in ~/bin", os.path.join(h, "bin", "orvel"), h, None,
                  os.path.join(h, ".config", "orvel"))

        # A copy of its own keeps everything beside the programs.
        own = os.path.join(tmp, "own copy")
        os.makedirs(own)
        for f in [os.path.join(prefix, "bin", p) for p in ("orvel", "pathlet")] + \
                 [os.path.join(prefix, "lib", "orvel", m) for m in ("orvel_browser.so", "pathlet-browser.so", "orvel_ftp.so")] + \
                 [os.path.join(prefix, "share", "orvel", "orvel3hlp.htm")]:
            shutil.copy(f, own)
        h = home("own")
        help_case(s, own, "a copy of its own", os.path.join(own, "orvel"), h, None, own)
        check(not os.path.exists(os.path.join(h, ".config", "orvel")), "a copy of its own: no per-user folder made")

        # The per-user folder is a file.
        h = home("file")
        os.makedirs(os.path.join(h, "cfg"))
        open(os.path.join(h, "cfg", "orvel"), "wb").write(b"not a folder")
        refused_case(s, orvel, "a file in the way", h, os.path.join(h, "cfg"), os.path.join(h, "cfg", "orvel"))
        check(open(os.path.join(h, "cfg", "orvel"), "rb").read() == b"not a folder", "the file in the way is untouched")

        # Permission cases as an ordinary user.
        user = pwd.getpwnam("nobody") if os.geteuid() == 0 else None
        def user_home(name):
            hh = home(name)
            if user:
                os.chown(hh, user.pw_uid, user.pw_gid)
            return hh
        h = user_home("unwritable")
        locked = os.path.join(tmp, "locked config")
        os.makedirs(locked)
        os.chmod(locked, 0o555)
        refused_case(s, orvel, "an unwritable XDG_CONFIG_HOME", h, locked, os.path.join(locked, "orvel"), user)
        check(os.listdir(locked) == [], "nothing was written into it")

        # A copy of its own in a folder the user may not write: per-user folder.
        h = user_home("readonly copy")
        os.chmod(own, 0o755)
        for f in os.listdir(own):
            if f.endswith(".ini"):
                os.remove(os.path.join(own, f))
        env = s.env(h, None, user)
        p = s.start(os.path.join(own, "orvel"), env, user)
        w = s.main_window(p)
        check(w is not None, "a copy the user may not write comes up")
        if w is not None:
            time.sleep(0.5)
            check(s.end(p, w) == 0, "and ends with exit code 0")
            check(os.path.exists(os.path.join(h, ".config", "orvel", "Orvel.ini")),
                  "its settings went to the per-user folder")
            check(not os.path.exists(os.path.join(own, "Orvel.ini")), "not beside the programs")
            mode = stat.S_IMODE(os.stat(os.path.join(h, ".config", "orvel")).st_mode)
            check(mode == 0o700, "the per-user folder is private (%o)" % mode)
    finally:
        if s:
            s.stop_all()
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(tmp, ignore_errors=True)


main()
exit_with_checks()
