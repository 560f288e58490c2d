#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real orvel program on a real X server opening and saving a file of a
gibibyte: the progress window comes after half a second and not before, the
main window keeps repainting and answering the window manager's pings
meanwhile, Cancel during the open opens nothing, Cancel during the save leaves
the old file as it was and the document modified; without Cancel both finish.

To give Cancel time to land, the program runs on one processor beside busy
loops there, so that each of its threads gets a small share of it."""

import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xsession import check, close_box, exit_with_checks, start_xvfb, wait_window, windows_named  # noqa: E402
from Xlib import X, XK, display, protocol  # noqa: E402
from Xlib.ext import damage, xtest  # noqa: E402

ORVEL = sys.argv[1]
SIZE = 1 << 30
SKIPPED = 77
BUSY_LOOPS = 32


def mem_available():
    with open("/proc/meminfo") as f:
        for line in f:
            if line.startswith("MemAvailable:"):
                return int(line.split()[1]) * 1024
    return 0


def log_block():
    # Lines of 64 bytes: a mebibyte holds them whole.
    filler = b" a line of the server log, with its line end ........"
    block = b"".join(b"%010d%s\n" % (i, filler) for i in range(16384))
    assert len(block) == 1 << 20
    return block


def write_log(path):
    block = log_block()
    with open(path, "wb") as f:
        for _ in range(SIZE // len(block)):
            f.write(block)


def is_log_and(path, tail):
    """Whether the file holds the log of write_log and then `tail`."""
    block = log_block()
    with open(path, "rb") as f:
        for _ in range(SIZE // len(block)):
            if f.read(len(block)) != block:
                return False
        return f.read() == tail


def rss(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    return 0


class Watch:
    """The main window seen through a connection of its own: its repaints
    (DAMAGE) and the toolkit's answers to pings, which it sends to the root."""

    def __init__(self, name, window_id):
        self.d = display.Display(name)
        self.d.damage_query_version()
        self.w = self.d.create_resource_object("window", window_id)
        self.dmg = self.w.damage_create(damage.DamageReportNonEmpty)
        self.d.screen().root.change_attributes(event_mask=X.StructureNotifyMask | X.SubstructureNotifyMask)
        self.protocols = self.d.intern_atom("WM_PROTOCOLS")
        self.ping_atom = self.d.intern_atom("_NET_WM_PING")
        self.d.sync()

    def events(self, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if not self.d.pending_events():
                select.select([self.d.fileno()], [], [], max(0.0, end - time.monotonic()))
            while self.d.pending_events():
                yield self.d.next_event()

    def answers_ping(self, number, timeout=5.0):
        ev = protocol.event.ClientMessage(window=self.w, client_type=self.protocols,
                                          data=(32, [self.ping_atom, number, self.w.id, 0, 0]))
        self.w.send_event(ev, event_mask=0)
        self.d.flush()
        for e in self.events(timeout):
            if e.type == X.ClientMessage and e.client_type == self.protocols:
                fmt, data = e.data
                if data[0] == self.ping_atom and data[1] == number:
                    return True
        return False

    def repaints(self, timeout=5.0):
        """Asks the window to draw itself again (an expose) and waits for the drawing."""
        self.d.damage_subtract(self.dmg, 0, 0)
        self.w.clear_area(0, 0, 0, 0, exposures=True)
        self.d.flush()
        for e in self.events(timeout):
            if type(e).__name__ == "DamageNotify":
                return True
        return False


def press(d, w, key, ctrl=False):
    w.set_input_focus(X.RevertToParent, X.CurrentTime)
    d.sync()
    time.sleep(0.1)
    control = d.keysym_to_keycode(XK.string_to_keysym("Control_L"))
    code = d.keysym_to_keycode(XK.string_to_keysym(key))
    if ctrl:
        xtest.fake_input(d, X.KeyPress, control)
    xtest.fake_input(d, X.KeyPress, code)
    xtest.fake_input(d, X.KeyRelease, code)
    if ctrl:
        xtest.fake_input(d, X.KeyRelease, control)
    d.sync()


def gone(d, title, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if not windows_named(d, title):
            return True
        time.sleep(0.05)
    return False


def wait_for(what, timeout, step=0.05):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if what():
            return True
        time.sleep(step)
    return False


class BusyLoops:
    """Busy loops on one processor while it lives."""

    def __init__(self, cpu):
        self.procs = [subprocess.Popen([sys.executable, "-c", "while True: pass"],
                                       preexec_fn=lambda: os.sched_setaffinity(0, {cpu}))
                      for _ in range(BUSY_LOOPS)]

    def stop(self):
        for p in self.procs:
            p.kill()
        for p in self.procs:
            p.wait()


def long_work(d, watch, main, key, title, started_what, ping):
    """Presses Ctrl+key, waits for the progress window titled `title`, checks
    it came after half a second, that the main window repaints and answers
    pings meanwhile, then presses Return on its Cancel."""
    t0 = time.monotonic()
    press(d, main, key, ctrl=True)
    box = wait_window(d, title, timeout=30)
    shown = time.monotonic() - t0
    check(box is not None, f"{started_what}: the progress window \"{title}\" appears")
    if box is None:
        return False
    check(shown >= 0.5, f"{started_what}: it comes after half a second, not before (after {shown:.2f} s)")
    check(watch.answers_ping(ping), f"{started_what}: the main window answers a ping meanwhile")
    check(watch.repaints(), f"{started_what}: the main window repaints meanwhile")
    press(d, box, "Return")
    check(gone(d, title, 30), f"{started_what}: Cancel ends it and the window goes")
    return True


def main():
    if mem_available() < 8 * SIZE or shutil.disk_usage(tempfile.gettempdir()).free < 4 * SIZE:
        print("skipped: needs 8 GiB of memory and 4 GiB of disk free")
        sys.exit(SKIPPED)
    xvfb, disp = start_xvfb()
    tmp = tempfile.mkdtemp(prefix="orvel-long-work-")
    procs = []
    busy = None
    try:
        prog = os.path.join(tmp, "prog")
        os.mkdir(prog)
        shutil.copy(ORVEL, os.path.join(prog, "orvel"))
        site = os.path.join(tmp, "logs")
        os.mkdir(site)
        log = os.path.join(site, "server.log")
        write_log(log)
        with open(os.path.join(prog, "Orvel.ini"), "wb") as ini:
            ini.write(b"[Files]\r\nFile1 = " + log.encode() + b"\r\n")
        env = dict(os.environ, DISPLAY=disp, XDG_CACHE_HOME=os.path.join(tmp, "cache"),
                   XDG_STATE_HOME=os.path.join(tmp, "state"))
        env.pop("QT_QPA_PLATFORM", None)
        cpu = max(os.sched_getaffinity(0))
        d = display.Display(disp)
        p = subprocess.Popen([os.path.join(prog, "orvel")], env=env, cwd=prog,
                             preexec_fn=lambda: os.sched_setaffinity(0, {cpu}))
        procs.append(p)
        main_window = wait_window(d, "Orvel")
        check(main_window is not None, "main window titled Orvel is mapped")
        if main_window is None:
            return
        time.sleep(1.0)
        watch = Watch(disp, main_window.id)
        before = rss(p.pid)

        # Open, cancelled: nothing opens.
        busy = BusyLoops(cpu)
        if long_work(d, watch, main_window, "1", "Opening File", "open", 1):
            busy.stop()
            busy = None
            time.sleep(0.5)
            check(rss(p.pid) < before + SIZE // 4, "a cancelled open keeps nothing of the file (%d MiB more)"
                  % ((rss(p.pid) - before) >> 20))
            check(watch.repaints(), "the main window repaints after the cancelled open")
        if busy:
            busy.stop()
            busy = None

        # Open to the end.
        press(d, main_window, "1", ctrl=True)
        check(wait_for(lambda: rss(p.pid) > before + SIZE * 9 // 10, 60), "the open without Cancel loads the file")
        check(gone(d, "Opening File", 60), "and its progress window goes")
        time.sleep(1.0)
        press(d, main_window, "End", ctrl=True)
        press(d, main_window, "x")
        time.sleep(1.0)
        inode = os.stat(log).st_ino

        # Save, cancelled: the old file as it was, the document still modified.
        busy = BusyLoops(cpu)
        if long_work(d, watch, main_window, "s", "Saving File", "save", 2):
            busy.stop()
            busy = None
            st = os.stat(log)
            check(st.st_size == SIZE and st.st_ino == inode, "a cancelled save leaves the old file where it was")
            check(is_log_and(log, b""), "with its old bytes")
            check(sorted(os.listdir(site)) == ["server.log"], "and nothing beside it: %r" % os.listdir(site))
            close_box(d, main_window)
            question = wait_window(d, "Orvel v 3", timeout=15)
            check(question is not None, "the document is still modified: closing asks to save")
            if question is not None:
                press(d, question, "Escape")
                check(gone(d, "Orvel v 3", 15), "Cancel keeps the program open")
        if busy:
            busy.stop()
            busy = None

        # Save to the end.
        press(d, main_window, "s", ctrl=True)
        check(wait_for(lambda: os.path.getsize(log) == SIZE + 1, 60), "the save without Cancel writes the file")
        check(is_log_and(log, b"x"), "the saved file is the log and the key")
        check(gone(d, "Saving File", 30), "and its progress window goes")
        time.sleep(0.5)
        close_box(d, main_window)
        check(p.wait(timeout=30) == 0, "the close box ends the program, nothing unsaved")
    finally:
        if busy:
            busy.stop()
        for p in procs:
            if p.poll() is None:
                p.kill()
                p.wait()
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(tmp, ignore_errors=True)
    exit_with_checks()


if __name__ == "__main__":
    main()
