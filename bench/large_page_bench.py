#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A large page from outside, the way a user meets it: jumping to its end and back,
PageDown held, how long the program keeps the user waiting while it colours the
rest of the page in the background, and a 200 MiB page opened beside the 50 MiB one.

    /usr/bin/python3 bench/large_page_bench.py --orvel build/bin/orvel --page50 P50 --page200 P200
                                               [--runs N] [--results FILE] [--frames DIR]

Everything runs under its own Xvfb (no window manager), as bench/open_bench.py does,
whose helpers this uses. The page is opened as recent file 1 with Ctrl+1. A second
connection to the display watches the program's window: every repaint (DAMAGE
events), images of it (GetImage) and answers to pings (_NET_WM_PING, which the
toolkit answers from its event loop, so an answer waits for whatever the program
is doing).

  reference   one opening first: the window at the top of the page once the
              program is idle, and after Ctrl+End once it is idle again. A screen
              "shows" one of these when at most 2 % of its 32-pixel row pieces
              differ (the caret blinks); the colours of the tags alone differ in
              far more.
  jumps       the page opens; the moment the window shows its top, Ctrl+End; when
              it shows the coloured end, Ctrl+Home; both timed from the key press
              to the repaint that showed the reference (right after the open, the
              rest of the page is still being coloured). Once the program is idle,
              the same again.
  coloured    the open to idle (CPU time then stays put for a second, as in
              open_bench.py): after the first screen the only work left is the
              background colouring, so this is when the whole page is coloured.
  responsive  the page opens; from the moment it shows, a ping is sent as soon as
              the last one is answered, for 3 s, and the CPU time of the main
              thread (/proc/PID/task/PID/schedstat) is read every 10 ms. While the
              background colouring runs the main thread is busy more than half the
              time; the longest answer to a ping sent then is the longest stretch
              the program kept the user waiting (one idle step and whatever the
              toolkit does between two).
  PageDown    at the top of the page, once idle (and again from the moment the
              first screen shows, while the rest is coloured), PageDown is pressed and released
              every 10 ms for 5 s (a fast key repeat: keys arrive faster than
              frames): the longest pause between two repaints while a key was
              waiting, i.e. the longest wait from a key to the next repaint (a
              pause with no key sent says nothing about the program), the plain
              pauses between repaints beside it, and CPU time per page.
  200 MiB     opening to idle and peak memory growth (as in open_bench.py) for the
              200 MiB page and the 50 MiB page in turn.
"""

import argparse
import os
import select
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import open_bench as ob  # noqa: E402

from Xlib import X, XK, display as xdisplay  # noqa: E402
from Xlib.ext import damage, xtest  # noqa: E402
from Xlib.protocol import event as xevent  # noqa: E402

MATCH = 0.02  # share of row pieces that may differ from a reference image


class Watch:
    """The program's window seen through a connection of its own."""

    def __init__(self, disp, window_id):
        self.d = xdisplay.Display(disp)
        if not self.d.has_extension("DAMAGE"):
            raise RuntimeError("the X server has no DAMAGE extension")
        self.d.damage_query_version()  # the extension serves a client only after this
        self.w = self.d.create_resource_object("window", window_id)
        self.damage = self.w.damage_create(damage.DamageReportRawRectangles)
        # The toolkit sends its answer to a ping to the root window with these masks.
        self.d.screen().root.change_attributes(event_mask=X.StructureNotifyMask)
        self.protocols = self.d.intern_atom("WM_PROTOCOLS")
        self.ping_atom = self.d.intern_atom("_NET_WM_PING")
        self.d.sync()
        self.repaints = []  # monotonic times the repaints were seen
        self.answers = {}   # ping number -> monotonic time of its answer
        self.sent = {}      # ping number -> monotonic time it was sent
        self.count = 0

    def pump(self, timeout):
        """Takes in the events that arrive within timeout seconds (returns at the first)."""
        fd = self.d.fileno()
        if not self.d.pending_events():
            select.select([fd], [], [], max(timeout, 0))
        while self.d.pending_events():
            ev = self.d.next_event()
            now = time.monotonic()
            if ev.type == X.ClientMessage and ev.client_type == self.protocols:
                fmt, data = ev.data
                if fmt == 32 and data[0] == self.ping_atom:
                    self.answers.setdefault(int(data[1]), now)
            elif ev.__class__.__name__ == "DamageNotify":
                self.repaints.append(now)

    def ping(self):
        self.count += 1
        ev = xevent.ClientMessage(window=self.w, client_type=self.protocols,
                                  data=(32, [self.ping_atom, self.count, self.w.id, 0, 0]))
        self.sent[self.count] = time.monotonic()
        self.w.send_event(ev, event_mask=0)
        self.d.flush()
        return self.count

    def capture(self):
        g = self.w.get_geometry()
        return self.w.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF).data, g.width

    def close(self):
        try:
            self.d.damage_destroy(self.damage)
            self.d.close()
        except Exception:
            pass


def shows(img, width, ref):
    return ob.tiles_differing(img, ref, width, upper=1.0) <= MATCH


def wait_for_image(watch, ref, t_from, timeout):
    """Captures the window after each repaint until it shows ref; the seconds from
    t_from to the repaint after which it did."""
    end = t_from + timeout
    seen = 0
    closest = (2.0, b"", 0)
    while time.monotonic() < end:
        watch.pump(0.005)
        if len(watch.repaints) > seen:
            seen = len(watch.repaints)
            t_repaint = watch.repaints[-1]
            img, width = watch.capture()
            differ = ob.tiles_differing(img, ref, width, upper=1.0)
            if differ <= MATCH:
                return max(t_repaint - t_from, 0.0)
            closest = min(closest, (differ, img, width))
    ob.save_frame(closest[1], closest[2], "large-unmatched.png")
    raise RuntimeError(f"the window did not show the expected screen within {timeout} s "
                       f"(closest: {closest[0] * 100:.1f} % of row pieces differ)")


def press(scr, keysym_name, ctrl=False):
    key = scr.d.keysym_to_keycode(XK.string_to_keysym(keysym_name))
    c = scr.d.keysym_to_keycode(XK.string_to_keysym("Control_L"))
    if ctrl:
        xtest.fake_input(scr.d, X.KeyPress, c)
    xtest.fake_input(scr.d, X.KeyPress, key)
    xtest.fake_input(scr.d, X.KeyRelease, key)
    if ctrl:
        xtest.fake_input(scr.d, X.KeyRelease, c)
    scr.d.sync()
    return time.monotonic()


class Session:
    """One Orvel from a fresh program folder with the page as recent file 1, idle
    and focused, ready for Ctrl+1."""

    def __init__(self, scr, disp, orvel, page):
        self.scr = scr
        self.folder = orvel.folder(page)
        scr.drain()
        self.p = ob.start([os.path.join(self.folder, "orvel")], cwd=self.folder, env=orvel.env(disp))
        self.w, t_map = scr.wait_for_map(self.p.pid, 20, self.p)
        ob.wait_idle(self.p.pid, self.w, scr, t_map, 30, keep_frames=False)
        self.hwm_empty = ob.status_kib(self.p.pid, "VmHWM")
        scr.focus(self.w)
        time.sleep(0.3)
        self.watch = Watch(disp, self.w.id)

    def idle(self, t_from, timeout=120):
        """Seconds from t_from to idle, and the CPU seconds used meanwhile."""
        idle, _, used = ob.wait_idle(self.p.pid, self.w, self.scr, t_from, timeout, keep_frames=False)
        return idle, used

    def cpu(self):
        return ob.cpu_ticks(self.p.pid) / ob.CLK_TCK

    def close(self):
        self.watch.close()
        ob.stop(self.p)
        shutil.rmtree(os.path.dirname(self.folder), ignore_errors=True)


def references(scr, disp, orvel, page):
    s = Session(scr, disp, orvel, page)
    try:
        t0 = press(scr, "1", ctrl=True)
        s.idle(t0)
        top, width = s.watch.capture()
        t1 = press(scr, "End", ctrl=True)
        s.idle(t1)
        end, _ = s.watch.capture()
        if shows(end, width, top):
            raise RuntimeError("the end of the page looks like its top: no reference")
        ob.save_frame(top, width, "large-top.png")
        ob.save_frame(end, width, "large-end.png")
        return top, end
    finally:
        s.close()


def jumps(scr, disp, orvel, page, top, end):
    s = Session(scr, disp, orvel, page)
    try:
        cpu0 = s.cpu()
        t_open = press(scr, "1", ctrl=True)
        shown = wait_for_image(s.watch, top, t_open, 60)
        r = dict(shown=shown)
        t = press(scr, "End", ctrl=True)
        r["end_open"] = wait_for_image(s.watch, end, t, 10)
        t = press(scr, "Home", ctrl=True)
        r["home_open"] = wait_for_image(s.watch, top, t, 10)
        r["coloured"], _ = s.idle(t_open)
        r["cpu"] = s.cpu() - cpu0
        r["growth"] = (ob.status_kib(s.p.pid, "VmHWM") - s.hwm_empty) / 1024
        t = press(scr, "End", ctrl=True)
        r["end_idle"] = wait_for_image(s.watch, end, t, 10)
        t = press(scr, "Home", ctrl=True)
        r["home_idle"] = wait_for_image(s.watch, top, t, 10)
        return r
    finally:
        s.close()


def main_thread_ns(pid):
    """CPU time of the program's main thread in nanoseconds."""
    with open(f"/proc/{pid}/task/{pid}/schedstat") as f:
        return int(f.read().split()[0])


def responsive(scr, disp, orvel, page, top, seconds=3.0):
    s = Session(scr, disp, orvel, page)
    try:
        t_open = press(scr, "1", ctrl=True)
        shown = wait_for_image(s.watch, top, t_open, 60)
        w = s.watch
        t_shown = time.monotonic()
        end = t_shown + seconds
        waits = []  # (sent, seconds to the answer)
        busy = [(t_shown, main_thread_ns(s.p.pid))]
        while time.monotonic() < end:
            n = w.ping()
            while n not in w.answers:
                w.pump(1.0)
                if time.monotonic() > end + 5:
                    raise RuntimeError("a ping went unanswered for 5 s")
            waits.append((w.sent[n], w.answers[n] - w.sent[n]))
            if w.answers[n] - busy[-1][0] >= 0.01:
                busy.append((w.answers[n], main_thread_ns(s.p.pid)))
        # The colouring runs while the main thread is busy more than half the time
        # (answering pings alone keeps it well below that).
        until = t_shown
        for (t0, n0), (t1, n1) in zip(busy, busy[2:]):
            if (n1 - n0) / 1e9 > 0.5 * (t1 - t0):
                until = t1
        during = [x for t, x in waits if t <= until] or [0.0]
        return dict(longest=max(during), busy=until - t_shown, coloured=shown + until - t_shown,
                    longest_any=max(x for _, x in waits), median=statistics.median(x for _, x in waits),
                    pings=len(waits))
    finally:
        s.close()


def page_down(scr, disp, orvel, page, top=None, seconds=5.0, interval=0.01):
    """PageDown from the top once idle, or with `top`, from the moment the window
    shows it (while the rest is being coloured)."""
    s = Session(scr, disp, orvel, page)
    try:
        t_open = press(scr, "1", ctrl=True)
        if top is None:
            s.idle(t_open)
        else:
            wait_for_image(s.watch, top, t_open, 60)
        w = s.watch
        w.pump(0)
        w.repaints.clear()
        cpu0 = s.cpu()
        keys = []
        late = 0.0
        t_first = time.monotonic()
        while len(keys) * interval < seconds:
            due = t_first + len(keys) * interval
            while time.monotonic() < due:
                w.pump(due - time.monotonic())
            keys.append(press(scr, "Next"))
            late = max(late, keys[-1] - due)
        t_last = keys[-1]
        stop = time.monotonic() + 0.5
        while time.monotonic() < stop:
            w.pump(stop - time.monotonic())
        _, _ = s.idle(t_last)
        cpu = s.cpu() - cpu0
        reps = [t for t in w.repaints if t >= t_first]
        # The pauses while keys kept coming: from the first key on, between
        # repaints, up to the first repaint after the last key.
        marks = [t_first] + [t for t in reps if t <= t_last] + [t for t in reps if t > t_last][:1]
        gaps = [b - a for a, b in zip(marks, marks[1:])]
        inside = marks[1:-1]
        waits = []
        j = 0
        for k in keys:
            while j < len(reps) and reps[j] < k:
                j += 1
            if j < len(reps):
                waits.append(reps[j] - k)
        return dict(longest_gap=max(gaps), median_gap=statistics.median(gaps), repaints=len(inside), late=late,
                    key_wait_max=max(waits), key_wait_median=statistics.median(waits),
                    cpu_per_page_ms=cpu / len(keys) * 1000, keys=len(keys))
    finally:
        s.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--orvel", required=True)
    ap.add_argument("--page50", required=True)
    ap.add_argument("--page200", required=True)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--results")
    ap.add_argument("--frames")
    a = ap.parse_args()
    ob.FRAMES_DIR = a.frames
    if a.frames:
        os.makedirs(a.frames, exist_ok=True)

    results = {}
    say = ob.say
    with ob.session("orvel-large-bench-", a.orvel) as (scratch, disp, scr, orvel):
        page = a.page50
        ob.log("references ...")
        top, end = references(scr, disp, orvel, page)
        J, R, P, PS, O50, O200 = [], [], [], [], [], []
        for r in range(a.runs):
            ob.log(f"run {r + 1}: jumps ...")
            J.append(jumps(scr, disp, orvel, page, top, end))
            ob.log(f"run {r + 1}: responsiveness ...")
            R.append(responsive(scr, disp, orvel, page, top))
            ob.log(f"run {r + 1}: PageDown ...")
            P.append(page_down(scr, disp, orvel, page))
            PS.append(page_down(scr, disp, orvel, page, top))
            ob.log(f"run {r + 1}: opening 50 and 200 MiB ...")
            O50.append(ob.open_orvel(scr, disp, orvel, a.page50, 120))
            O200.append(ob.open_orvel(scr, disp, orvel, a.page200, 300))

        def med(runs, k):
            return statistics.median([x[k] for x in runs])

        ms = 1000
        say(f"\nThe 50 MiB page under Xvfb, median of {a.runs} runs (from outside: key press to repaint)")
        say(f"  {'to first screen after Ctrl+1, s':48} {med(J, 'shown'):9.3f}")
        say(f"  {'Ctrl+End right after it shows, ms':48} {med(J, 'end_open') * ms:9.1f}")
        say(f"  {'then Ctrl+Home, ms':48} {med(J, 'home_open') * ms:9.1f}")
        say(f"  {'Ctrl+End once idle, ms':48} {med(J, 'end_idle') * ms:9.1f}")
        say(f"  {'then Ctrl+Home, ms':48} {med(J, 'home_idle') * ms:9.1f}")
        say(f"  {'open to whole page coloured (idle), s':48} {med(J, 'coloured'):9.3f}")
        say(f"  {'CPU time of the open and colouring, s':48} {med(J, 'cpu'):9.2f}")
        say(f"  {'longest answer to a ping while colouring, ms':48} {med(R, 'longest') * ms:9.1f}")
        say(f"  {'  main thread busy after the first screen, s':48} {med(R, 'busy'):9.3f}")
        say(f"  {'  so whole page coloured after the open, s':48} {med(R, 'coloured'):9.3f}")
        say(f"  {'  longest / median answer in all 3 s, ms':48} {med(R, 'longest_any') * ms:5.1f} / "
            f"{med(R, 'median') * ms:.2f}")
        say(f"  {'PageDown every 10 ms for 5 s: longest pause':48} {med(P, 'key_wait_max') * ms:9.1f}")
        say(f"  {'  while a key waited (key to next repaint), ms':48} {med(P, 'key_wait_median') * ms:9.1f}"
            " median")
        say(f"  {'  longest / median pause between repaints, ms':48} {med(P, 'longest_gap') * ms:5.1f} / "
            f"{med(P, 'median_gap') * ms:.1f}")
        say(f"  {'  (the benchmark sent a key late by up to, ms)':48} {med(P, 'late') * ms:9.1f}")
        say(f"  {'  CPU time per page, ms':48} {med(P, 'cpu_per_page_ms'):9.2f}")
        say("  PageDown the same from the first screen, while colouring:")
        say(f"  {'  longest pause while a key waited, ms':48} {med(PS, 'key_wait_max') * ms:9.1f}")
        for label, runs in (("jumps: all runs, Ctrl+End right after open, ms", [x["end_open"] * ms for x in J]),
                            ("ping: all runs, longest, ms", [x["longest"] * ms for x in R]),
                            ("PageDown: all runs, longest wait, ms", [x["key_wait_max"] * ms for x in P]),
                            ("PageDown: all runs, longest pause, ms", [x["longest_gap"] * ms for x in P])):
            say(f"  {label:48} " + " ".join(f"{v:.1f}" for v in runs))
        for k in ("end_open", "home_open", "end_idle", "home_idle"):
            results[f"large.{k}_ms"] = med(J, k) * ms
        results["large.shown_s"] = med(J, "shown")
        results["large.coloured_s"] = med(J, "coloured")
        results["large.ping_longest_ms"] = med(R, "longest") * ms
        results["large.busy_s"] = med(R, "busy")
        results["large.pagedown_gap_ms"] = med(P, "longest_gap") * ms
        results["large.pagedown_wait_ms"] = med(P, "key_wait_max") * ms
        results["large.pagedown_cpu_ms"] = med(P, "cpu_per_page_ms")
        results["large.pagedown_colouring_wait_ms"] = med(PS, "key_wait_max") * ms

        s50 = os.path.getsize(a.page50) / ob.MiB
        s200 = os.path.getsize(a.page200) / ob.MiB
        say(f"\nOpening, median of {a.runs} runs (from Ctrl+1)      {'50 MiB':>9} {'200 MiB':>9}  ratio")
        for k, label, f in (("shown", "to first screen, s", "{:9.3f}"), ("idle", "to idle, s", "{:9.3f}"),
                            ("cpu", "CPU time, s", "{:9.2f}"), ("growth", "peak memory growth, MiB", "{:9.1f}")):
            v50, v200 = med(O50, k), med(O200, k)
            say(f"  {label:46} " + f.format(v50) + " " + f.format(v200) + f"  {v200 / v50:5.2f}")
        say(f"  {'growth / file size':46} {med(O50, 'growth') / s50:9.2f} {med(O200, 'growth') / s200:9.2f}")
        results["open200.idle_s"] = med(O200, "idle")
        results["open200.idle50_s"] = med(O50, "idle")
        results["open200.shown_s"] = med(O200, "shown")
        results["open200.growth"] = med(O200, "growth")
        results["open200.size_mib"] = s200

        if a.results:
            ob.write_results(a.results, results)


if __name__ == "__main__":
    try:
        main()
    finally:
        ob.stop_all()
