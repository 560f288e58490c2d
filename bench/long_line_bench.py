#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A page in one long line against the same page in lines, measured from outside.

    /usr/bin/python3 bench/long_line_bench.py --orvel build/bin/orvel --lines P20.htm --one P20one.htm
                                              [--keys 20] [--aids N] [--results FILE]

Everything runs under its own Xvfb (no window manager), as in open_bench.py.
For each page Orvel opens it from its recent files (Ctrl+1) and the figures are:

  open to idle     from Ctrl+1 until the program's CPU time stays put for a second
  first screen     the first window image that matches the one at idle (upper half)
  memory           growth of peak resident memory (VmHWM) over the program before Ctrl+1
  Ctrl+End         from the key until idle
  keys             20 presses of "x" at the end, one at a time: from each press to the
                   first repaint of the window after it (X DAMAGE), and the CPU time the
                   program spends on it until it is idle again

featherpad opens the same files from its command line as the reference (its clock
starts at launch and includes its start-up, about 0.1 s); it opens a page with such
a line read-only, so it has no key figures.

With --aids N the page in one line is also opened N times with the typing aids
(Edit > Typing Aids) all off and N times with all three on, taking turns, and the
keys at its end compared: the median over all keys of each.
"""

import argparse
import os
import select
import shutil
import signal
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import open_bench as ob  # noqa: E402
from Xlib import X, XK  # noqa: E402
from Xlib.ext import damage, xtest  # noqa: E402

MiB = 1024 * 1024


def press(scr, keysym_name, ctrl=False):
    d = scr.d
    key = d.keysym_to_keycode(XK.string_to_keysym(keysym_name))
    ctl = d.keysym_to_keycode(XK.string_to_keysym("Control_L"))
    if ctrl:
        xtest.fake_input(d, X.KeyPress, ctl)
    xtest.fake_input(d, X.KeyPress, key)
    xtest.fake_input(d, X.KeyRelease, key)
    if ctrl:
        xtest.fake_input(d, X.KeyRelease, ctl)
    d.sync()


class Repaints:
    """Reports when the window is next painted, through the DAMAGE extension."""

    def __init__(self, scr, window):
        self.scr = scr
        scr.d.damage_query_version()  # the extension answers nothing else before
        self.dmg = window.damage_create(damage.DamageReportNonEmpty)
        scr.d.sync()

    def arm(self):
        self.scr.d.damage_subtract(self.dmg)
        self.scr.d.sync()
        while self.scr.d.pending_events():
            self.scr.d.next_event()

    def wait(self, timeout):
        d = self.scr.d
        end = time.monotonic() + timeout
        while True:
            while d.pending_events():
                ev = d.next_event()
                if type(ev).__name__ == "DamageNotify":
                    return time.monotonic()
            left = end - time.monotonic()
            if left <= 0:
                return None
            select.select([d.fileno()], [], [], min(left, 0.05))


def after_open(scr, p, w, keys, timeout, save=False, before_save=None, saved=None):
    """Ctrl+End, then `keys` presses of "x" one at a time, then (with save) Ctrl+S:
    the time to idle of each, each key's latency to the window's repaint and its CPU.
    before_save (if given) runs just before Ctrl+S; what it returns is kept as r["before_save"].
    saved (if given) tells when the file holds the save; the save lasts at least until then
    (a flush to disk waits without CPU, which the idle test alone would not count)."""
    r = {}
    t0 = time.monotonic()
    press(scr, "End", ctrl=True)
    r["end_idle"], _, r["end_cpu"] = ob.wait_idle(p.pid, w, scr, t0, timeout, keep_frames=False)
    rep = Repaints(scr, w)
    lat, cpus = [], []
    for _ in range(keys):
        rep.arm()
        ticks = ob.cpu_ticks(p.pid)
        t0 = time.monotonic()
        press(scr, "x")
        t1 = rep.wait(timeout)
        lat.append((t1 - t0) * 1000 if t1 else float("nan"))
        # Idle again (a tenth of a second without CPU) before the next key.
        ob.wait_idle(p.pid, w, scr, time.monotonic(), timeout, quiet=0.1, keep_frames=False)
        cpus.append((ob.cpu_ticks(p.pid) - ticks) / ob.CLK_TCK * 1000)
    r["key_ms"] = lat
    r["key_cpu_ms"] = cpus
    if save:
        if before_save:
            r["before_save"] = before_save()
        t0 = time.monotonic()
        press(scr, "s", ctrl=True)
        done = 0.0
        if saved:
            while not saved() and time.monotonic() - t0 < timeout:
                time.sleep(0.005)
            done = time.monotonic() - t0
        r["save_idle"], _, r["save_cpu"] = ob.wait_idle(p.pid, w, scr, t0, timeout, keep_frames=False)
        r["save_idle"] = max(r["save_idle"], done)
        r["save_done"] = done
    r["hwm_end"] = ob.status_kib(p.pid, "VmHWM")
    return r


def aids_settings(on):
    """The typing aids' part of Orvel.ini: all three on, or all off."""
    v = b"1" if on else b"0"
    return b"[Typing]\r\nCloseTags = " + v + b"\r\nMatchingTag = " + v + b"\r\nOfferNames = " + v + b"\r\n"


def run_orvel(scr, disp, orvel, page, keys, timeout, save=False, settings=b"", before_save=None, saved=None):
    """Orvel opening the page from Ctrl+1, then after_open(); `settings` goes at
    the end of its Orvel.ini."""
    folder = orvel.folder(page)
    if settings:
        with open(os.path.join(folder, "Orvel.ini"), "ab") as ini:
            ini.write(settings)
    scr.drain()
    p = ob.start([os.path.join(folder, "orvel")], cwd=folder, env=orvel.env(disp))
    try:
        w, t_map = scr.wait_for_map(p.pid, 20, p)
        ob.wait_idle(p.pid, w, scr, t_map, 30, keep_frames=False)
        hwm_empty = ob.status_kib(p.pid, "VmHWM")
        scr.focus(w)
        time.sleep(0.3)
        t0 = time.monotonic()
        scr.press_ctrl("1")
        idle, shown, cpu = ob.wait_idle(p.pid, w, scr, t0, timeout)
        hwm = ob.status_kib(p.pid, "VmHWM")
        r = dict(idle=idle, shown=shown, cpu=cpu, growth=(hwm - hwm_empty) / 1024, hwm_empty=hwm_empty)
        r.update(after_open(scr, p, w, keys, timeout, save, before_save, saved))
        return r
    finally:
        ob.stop(p)
        shutil.rmtree(os.path.dirname(folder), ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--orvel", required=True)
    ap.add_argument("--lines", required=True, help="the page in lines")
    ap.add_argument("--one", required=True, help="the same page in one line")
    ap.add_argument("--keys", type=int, default=20)
    ap.add_argument("--aids", type=int, default=0, help="openings of the page in one line per typing-aid setting")
    ap.add_argument("--timeout", type=float, default=600)
    ap.add_argument("--results")
    a = ap.parse_args()
    results = {}
    say = ob.say
    with ob.session("orvel-long-line-", a.orvel) as (scratch, disp, scr, orvel):
        rows = {}
        for label, page in (("lines", os.path.abspath(a.lines)), ("one", os.path.abspath(a.one))):
            ob.log(f"Orvel, the page {label} ...")
            o = run_orvel(scr, disp, orvel, page, a.keys, a.timeout)
            ob.log(f"featherpad, the page {label} ...")
            f = ob.open_featherpad(scr, disp, scratch, page, a.timeout)
            rows[label] = (os.path.getsize(page) / MiB, o, f)
        say(f"\nA page in lines against the same page in one line, Xvfb, Orvel opening from Ctrl+1")
        say(f"  {'':44} {'in lines':>12} {'one line':>12} {'ratio':>7}")

        def row(name, key, fmt="{:12.3f}"):
            v = [key(rows[k]) for k in ("lines", "one")]
            ratio = v[1] / v[0] if v[0] else float("nan")
            say(f"  {name:44} " + " ".join(fmt.format(x) for x in v) + f" {ratio:7.1f}")
            return v

        row("page size, MiB", lambda r: r[0], "{:12.1f}")
        v = row("Orvel: open to idle, s", lambda r: r[1]["idle"])
        results["longline.open_lines_s"], results["longline.open_one_s"] = v
        row("Orvel: to first screen, s", lambda r: r[1]["shown"] or float("nan"))
        row("Orvel: CPU to open, s", lambda r: r[1]["cpu"])
        v = row("Orvel: peak memory growth, MiB", lambda r: r[1]["growth"], "{:12.1f}")
        results["longline.mem_lines_mib"], results["longline.mem_one_mib"] = v
        v = row("Orvel: Ctrl+End to idle, s", lambda r: r[1]["end_idle"])
        results["longline.end_lines_s"], results["longline.end_one_s"] = v
        v = row(f"Orvel: key at the end to repaint, median ms", lambda r: statistics.median(r[1]["key_ms"]), "{:12.1f}")
        results["longline.key_lines_ms"], results["longline.key_one_ms"] = v
        row("Orvel: the same, slowest key, ms", lambda r: max(r[1]["key_ms"]), "{:12.1f}")
        v = row("Orvel: CPU per key, median ms", lambda r: statistics.median(r[1]["key_cpu_ms"]), "{:12.1f}")
        results["longline.keycpu_lines_ms"], results["longline.keycpu_one_ms"] = v
        row(f"Orvel: CPU for all {a.keys} keys, s", lambda r: sum(r[1]["key_cpu_ms"]) / 1000, "{:12.2f}")
        v = row("featherpad: open to idle (from launch), s", lambda r: r[2]["idle"])
        results["longline.fp_lines_s"], results["longline.fp_one_s"] = v
        row("featherpad: peak memory, MiB", lambda r: r[2]["hwm"] / 1024, "{:12.1f}")
        say("  keys, ms (one line): " + " ".join(f"{x:.0f}" for x in rows["one"][1]["key_ms"]))
        if a.aids:
            keys = {False: [], True: []}
            for n in range(a.aids):
                for on in (False, True) if n % 2 == 0 else (True, False):
                    ob.log(f"Orvel, the page in one line, typing aids {'on' if on else 'off'} ({n + 1}/{a.aids}) ...")
                    o = run_orvel(scr, disp, orvel, os.path.abspath(a.one), a.keys, a.timeout,
                                  settings=aids_settings(on))
                    keys[on] += o["key_ms"]
            say(f"\nThe page in one line with the typing aids off and all three on, {a.aids} openings each")
            say(f"  {'':44} {'off':>12} {'on':>12} {'on/off':>7}")
            off, on = statistics.median(keys[False]), statistics.median(keys[True])
            say(f"  {'key at the end to repaint, median ms':44} {off:12.2f} {on:12.2f} {on / off:7.3f}")
            results["longline.aids_off_key_ms"] = statistics.median(keys[False])
            results["longline.aids_on_key_ms"] = statistics.median(keys[True])
        if a.results:
            ob.write_results(a.results, results)


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    main()
