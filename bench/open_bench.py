#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Opening and start-up measured from outside, the way a user meets them.

    /usr/bin/python3 bench/open_bench.py --orvel build/bin/orvel --page10 P10 --page50 P50
                                         [--runs N] [--startup-runs N] [--results FILE]

Everything runs under its own Xvfb (no window manager). Needs python3-xlib,
xvfb and featherpad (bench/run.sh installs them).

Opening (a): Orvel runs from a scratch copy of its program folder whose Orvel.ini
lists the page as recent file 1; once its window is mapped and the program is
idle, Ctrl+1 is pressed (XTEST) and the clock starts. featherpad gets the page on
its command line and the clock starts at its launch. From then on the benchmark
samples, as fast as it can (about every 10 ms), the program's top-level window
contents (GetImage) and its CPU time (/proc/PID/stat, utime + stime):

  idle        the program's CPU time then stays put (at most one 10 ms tick of
              growth) for a whole second; the figure is the moment that second
              began, i.e. the last time the program was seen working.
  shown       the first captured window image whose upper half (menus, toolbar,
              tab or child window title and the first lines of the page) matches
              the image at idle, with at most 2 % of 32-pixel row pieces
              differing so that a blinking caret passes: from then on the user
              sees the page as it stays. The lower half is left out because
              featherpad puts passing notices there (running as root, the size
              limit of its highlighting) that have nothing to do with the page.
  memory      growth of peak resident memory (VmHWM) at idle over the same
              program without a document: for Orvel the same process just before
              Ctrl+1, for featherpad a separate run started without a file.

Start-up (b): from launch to the MapNotify of the program's main window (seen by
the benchmark listening on the root window), no document, median of several runs
on one Xvfb started with -noreset; RssAnon from /proc/PID/status 2 s after the map.
"""

import argparse
import contextlib
import hashlib
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK, display as xdisplay
from Xlib.ext import xtest
from Xlib.error import XError

CLK_TCK = os.sysconf("SC_CLK_TCK")
MiB = 1024 * 1024

children = []  # every process this script starts, ended on the way out


def log(*a):
    print(*a, file=sys.stderr, flush=True)


def start(cmd, **kw):
    # A session of its own, so that whatever the program starts ends with it.
    p = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         start_new_session=True, **kw)
    children.append(p)
    return p


def stop(p, grace=2.0):
    def signal_group(sig):
        try:
            os.killpg(p.pid, sig)
        except ProcessLookupError:
            pass

    if p.poll() is None:
        signal_group(signal.SIGTERM)
        try:
            p.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            signal_group(signal.SIGKILL)
            p.wait(timeout=5)
    signal_group(signal.SIGKILL)  # anything the program left behind in its session
    if p in children:
        children.remove(p)


def stop_all():
    for p in list(reversed(children)):
        try:
            stop(p)
        except Exception:
            pass


# ------------------------------------------------------------------ /proc

def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        rest = f.read().rsplit(")", 1)[1].split()
    return int(rest[11]) + int(rest[12])  # utime, stime


def status_kib(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    raise KeyError(key)


# ------------------------------------------------------------------ X

def start_xvfb():
    r, w = os.pipe()
    p = start(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-noreset", "-nolisten", "tcp"],
              pass_fds=(w,))
    os.close(w)
    ready, _, _ = select.select([r], [], [], 15)
    if not ready:
        raise RuntimeError("Xvfb did not start within 15 s")
    number = os.read(r, 64).decode().strip()
    os.close(r)
    if not number:
        raise RuntimeError("Xvfb gave no display number")
    return p, ":" + number


class Screen:
    def __init__(self, name):
        self.name = name
        self.d = xdisplay.Display(name)
        self.root = self.d.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.d.sync()
        self.pid_atom = self.d.intern_atom("_NET_WM_PID")

    def drain(self):
        while self.d.pending_events():
            self.d.next_event()

    def window_pid(self, w):
        try:
            prop = w.get_full_property(self.pid_atom, X.AnyPropertyType)
        except XError:
            return None
        return int(prop.value[0]) if prop and len(prop.value) else None

    def wait_for_map(self, pid, timeout, proc=None):
        """Waits for a top-level window of pid to be mapped; (window, monotonic time of the event)."""
        end = time.monotonic() + timeout
        fd = self.d.fileno()
        while True:
            while self.d.pending_events():
                ev = self.d.next_event()
                now = time.monotonic()
                if ev.type == X.MapNotify and not ev.override and self.window_pid(ev.window) == pid:
                    geom = ev.window.get_geometry()
                    if geom.width > 10 and geom.height > 10:  # not a toolkit's 1x1 helper
                        return ev.window, now
            if proc is not None and proc.poll() is not None:
                raise RuntimeError(f"process {pid} ended before mapping a window")
            left = end - time.monotonic()
            if left <= 0:
                raise RuntimeError(f"no window of process {pid} mapped within {timeout} s")
            select.select([fd], [], [], min(left, 0.05))

    def capture(self, w):
        g = w.get_geometry()
        return w.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF).data, g.width

    def focus(self, w):
        w.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.d.sync()

    def press_ctrl(self, keysym_name):
        ctrl = self.d.keysym_to_keycode(XK.string_to_keysym("Control_L"))
        key = self.d.keysym_to_keycode(XK.string_to_keysym(keysym_name))
        xtest.fake_input(self.d, X.KeyPress, ctrl)
        xtest.fake_input(self.d, X.KeyPress, key)
        xtest.fake_input(self.d, X.KeyRelease, key)
        xtest.fake_input(self.d, X.KeyRelease, ctrl)
        self.d.sync()


def tiles_differing(a, b, width, tile=32, upper=0.5):
    """Share of tile-wide row pieces (tile pixels by one row) that differ, over the
    upper part of the window only."""
    if len(a) != len(b):
        return 1.0
    step = tile * 4
    row = width * 4
    rows = len(a) // row
    total = differ = 0
    for y in range(0, int(rows * upper) * row, row):
        ra, rb = a[y:y + row], b[y:y + row]
        if ra == rb:
            total += (row + step - 1) // step
            continue
        for x in range(0, row, step):
            total += 1
            if ra[x:x + step] != rb[x:x + step]:
                differ += 1
    return differ / max(total, 1)


FRAMES_DIR = None  # --frames: where to leave the shown and the idle image of each opening


def save_frame(img, width, name):
    if not FRAMES_DIR or not img:
        return
    height = len(img) // (width * 4)
    path = os.path.join(FRAMES_DIR, name)
    subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "bgra:-", "-alpha", "off", path],
                   input=img, timeout=30, check=False)


def wait_idle(pid, window, scr, start_time, timeout, quiet=1.0, keep_frames=True, name=None):
    """Samples window images and CPU time until the process has been idle for `quiet` s.

    Returns (idle time, first-shown time, both relative to start_time, CPU seconds used)."""
    samples = []  # (t, ticks)
    frames = []   # (t, image) whenever the image changed
    last_hash = None
    width = 0
    end = start_time + timeout
    while True:
        t = time.monotonic()
        if keep_frames:
            try:
                img, width = scr.capture(window)
            except XError:
                img = b""
            h = hashlib.blake2b(img, digest_size=16).digest()
            if h != last_hash:
                frames.append((t, img))
                last_hash = h
        ticks = cpu_ticks(pid)
        samples.append((t, ticks))
        # The quiet stretch: the earliest sample from which CPU grew by at most a tick.
        k = len(samples) - 1
        while k > 0 and ticks - samples[k - 1][1] <= 1:
            k -= 1
        if t - samples[k][0] >= quiet and samples[k][0] > start_time:
            idle_at = samples[k][0]
            used = (samples[-1][1] - samples[0][1]) / CLK_TCK
            break
        if t > end:
            raise RuntimeError(f"process {pid} did not become idle within {timeout} s")
        pause = 0.01 - (time.monotonic() - t)
        if pause > 0:
            time.sleep(pause)
    shown = None
    if keep_frames and frames:
        final = frames[-1][1]
        for t, img in frames:
            if t >= start_time and tiles_differing(img, final, width) <= 0.02:
                shown = t - start_time
                if name:
                    save_frame(img, width, f"{name}-shown.png")
                    save_frame(final, width, f"{name}-idle.png")
                break
    return idle_at - start_time, shown, used


# ------------------------------------------------------------------ programs

class Orvel:
    def __init__(self, binary, scratch):
        self.binary = binary
        self.scratch = scratch

    def folder(self, page):
        """A fresh program folder: the program copied (its folder is found through
        symbolic links, so a link would not do) and an Orvel.ini naming the page."""
        f = os.path.join(tempfile.mkdtemp(prefix="orvel-", dir=self.scratch), "program")
        # The whole program folder (the browser module and help files load from
        # beside the program), without the test programs that the build puts there.
        shutil.copytree(os.path.dirname(self.binary), f, symlinks=False,
                        ignore=shutil.ignore_patterns("*_tests", "*_test", "Orvel.ini"))
        if page:
            with open(os.path.join(f, "Orvel.ini"), "wb") as ini:
                ini.write(b"[Files]\r\nFile1 = " + page.encode() + b"\r\n")
        return f

    def env(self, disp):
        e = dict(os.environ, DISPLAY=disp)
        for k in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
            e.pop(k, None)
        e["XDG_RUNTIME_DIR"] = self.scratch
        # Records of unsaved text go to the scratch folder, not the user's state,
        # a fresh one for each start: a run stopped with typed text in it leaves a
        # record, and the next start would ask about it.
        e["XDG_STATE_HOME"] = tempfile.mkdtemp(prefix="state-", dir=self.scratch)
        return e


def featherpad_env(disp, scratch, prefix="fp-home-"):
    """A clean home and XDG folders for a reference editor (featherpad, Kate)."""
    home = tempfile.mkdtemp(prefix=prefix, dir=scratch)
    e = dict(os.environ, DISPLAY=disp, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
             XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
             XDG_RUNTIME_DIR=scratch)
    for k in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
        e.pop(k, None)
    return e


def open_orvel(scr, disp, orvel, page, timeout):
    folder = orvel.folder(page)
    scr.drain()
    p = start([os.path.join(folder, "orvel")], cwd=folder, env=orvel.env(disp))
    try:
        t_launch = time.monotonic()
        w, t_map = scr.wait_for_map(p.pid, 20, p)
        wait_idle(p.pid, w, scr, t_map, 30, keep_frames=False)
        hwm_empty = status_kib(p.pid, "VmHWM")
        scr.focus(w)
        time.sleep(0.3)  # the focus change settles before the key arrives
        t0 = time.monotonic()
        scr.press_ctrl("1")
        idle, shown, used = wait_idle(p.pid, w, scr, t0, 120, name=f"orvel-{os.path.basename(page)}")
        hwm = status_kib(p.pid, "VmHWM")
        g = w.get_geometry()
        return dict(idle=idle, shown=shown, cpu=used, hwm_empty=hwm_empty, hwm=hwm,
                    growth=(hwm - hwm_empty) / 1024, window=f"{g.width}x{g.height}", start=t_map - t_launch)
    finally:
        stop(p)
        shutil.rmtree(os.path.dirname(folder), ignore_errors=True)


def open_featherpad(scr, disp, scratch, page, timeout):
    env = featherpad_env(disp, scratch)
    scr.drain()
    cmd = ["featherpad", "--standalone"] + ([page] if page else [])
    t0 = time.monotonic()
    p = start(cmd, env=env, cwd=env["HOME"])
    try:
        w, t_map = scr.wait_for_map(p.pid, 20, p)
        idle, shown, used = wait_idle(p.pid, w, scr, t0, timeout, keep_frames=bool(page),
                                      name=page and f"featherpad-{os.path.basename(page)}")
        hwm = status_kib(p.pid, "VmHWM")
        g = w.get_geometry()
        return dict(idle=idle, shown=shown, cpu=used, hwm=hwm, window=f"{g.width}x{g.height}", start=t_map - t0)
    finally:
        stop(p)
        shutil.rmtree(env["HOME"], ignore_errors=True)


def say(line=""):
    """A line of a benchmark's table, printed at once."""
    print(line, flush=True)


@contextlib.contextmanager
def session(prefix, orvel_binary):
    """One benchmark run's private scratch folder, X server and Orvel program:
    yields (scratch, display, screen, orvel); everything started is stopped and
    the scratch folder removed on the way out."""
    scratch = tempfile.mkdtemp(prefix=prefix)
    os.chmod(scratch, 0o700)
    try:
        _, disp = start_xvfb()
        yield scratch, disp, Screen(disp), Orvel(os.path.abspath(orvel_binary), scratch)
    finally:
        stop_all()
        shutil.rmtree(scratch, ignore_errors=True)


def write_results(path, results):
    """Adds the "key value" lines that bench/summarise.py reads."""
    with open(path, "a") as f:
        for k, v in sorted(results.items()):
            f.write(f"{k} {v:.6g}\n")


def startup(scr, launchers, runs):
    """Launch to main window mapped, and RssAnon 2 s later, `runs` launches of each
    program, taking turns so that a slow moment of the machine hits both alike."""
    maps = {name: [] for name in launchers}
    anon = {name: [] for name in launchers}
    for _ in range(runs):
        for name, launch in launchers.items():
            cmd, env, cwd, cleanup = launch()
            scr.drain()
            t0 = time.monotonic()
            p = start(cmd, env=env, cwd=cwd)
            try:
                _, t_map = scr.wait_for_map(p.pid, 20, p)
                maps[name].append(t_map - t0)
                time.sleep(2.0)
                anon[name].append(status_kib(p.pid, "RssAnon") / 1024)
            finally:
                stop(p)
                cleanup()
            time.sleep(0.2)
    return maps, anon


# ------------------------------------------------------------------ main

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--orvel", required=True)
    ap.add_argument("--page10", required=True)
    ap.add_argument("--page50", required=True)
    ap.add_argument("--page50-single", help="the 50 MiB page written in windows-1252: Orvel opens it too, "
                    "taking turns with the UTF-8 page")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--startup-runs", type=int, default=7)
    ap.add_argument("--results")
    ap.add_argument("--frames", help="folder for the shown and idle window images (PNG)")
    a = ap.parse_args()
    # The pages go into Orvel.ini and onto featherpad's command line, both read
    # from other folders: a relative path would open nothing there.
    for name in ("page10", "page50", "page50_single"):
        if getattr(a, name):
            setattr(a, name, os.path.abspath(getattr(a, name)))
    global FRAMES_DIR
    FRAMES_DIR = a.frames

    scratch = tempfile.mkdtemp(prefix="orvel-open-bench-")
    os.chmod(scratch, 0o700)
    results = {}
    out = []

    def say(line=""):
        out.append(line)
        print(line, flush=True)

    xvfb = None
    try:
        xvfb, disp = start_xvfb()
        scr = Screen(disp)
        orvel = Orvel(os.path.abspath(a.orvel), scratch)

        # (b) start-up, no document
        def orvel_launch():
            f = orvel.folder(None)
            return ([os.path.join(f, "orvel")], orvel.env(disp), f,
                    lambda: shutil.rmtree(os.path.dirname(f), ignore_errors=True))

        def fp_launch():
            env = featherpad_env(disp, scratch)
            return (["featherpad", "--standalone"], env, env["HOME"],
                    lambda: shutil.rmtree(env["HOME"], ignore_errors=True))

        log("start-up runs ...")
        maps, anon = startup(scr, {"orvel": orvel_launch, "featherpad": fp_launch}, a.startup_runs)
        o_map, o_anon, f_map, f_anon = maps["orvel"], anon["orvel"], maps["featherpad"], anon["featherpad"]

        # featherpad without a document: its memory baseline
        log("featherpad empty ...")
        fp_empty = [open_featherpad(scr, disp, scratch, None, 30)["hwm"] for _ in range(a.runs)]
        fp_empty_hwm = statistics.median(fp_empty)

        # (a) opening
        rows = {}
        single_runs = []
        for label, page in (("10", a.page10), ("50", a.page50)):
            size_mib = os.path.getsize(page) / MiB
            o_runs, f_runs = [], []
            for r in range(a.runs):
                log(f"opening the {label} MiB page, run {r + 1} ...")
                o_runs.append(open_orvel(scr, disp, orvel, page, 120))
                if label == "50" and a.page50_single:
                    single_runs.append(open_orvel(scr, disp, orvel, a.page50_single, 120))
                f_runs.append(open_featherpad(scr, disp, scratch, page, 120))
            for rr in f_runs:
                rr["growth"] = (rr["hwm"] - fp_empty_hwm) / 1024
            rows[label] = (size_mib, o_runs, f_runs)

        med = lambda runs, k: statistics.median([r[k] for r in runs if r[k] is not None]) \
            if any(r[k] is not None for r in runs) else float("nan")

        say(f"\nOpening a page under Xvfb, median of {a.runs} runs (Orvel: from Ctrl+1; featherpad: from launch)")
        say(f"  {'':34} {'Orvel':>10} {'featherpad':>11}")
        for label, (size_mib, o_runs, f_runs) in rows.items():
            say(f"  {label} MiB page")
            say(f"    {'to first screen showing it, s':32} {med(o_runs, 'shown'):10.3f} {med(f_runs, 'shown'):11.3f}")
            say(f"    {'to idle, s':32} {med(o_runs, 'idle'):10.3f} {med(f_runs, 'idle'):11.3f}")
            say(f"    {'CPU time used, s':32} {med(o_runs, 'cpu'):10.2f} {med(f_runs, 'cpu'):11.2f}")
            say(f"    {'peak memory growth, MiB':32} {med(o_runs, 'growth'):10.1f} {med(f_runs, 'growth'):11.1f}")
            say(f"    {'growth / file size':32} {med(o_runs, 'growth') / size_mib:10.2f} "
                f"{med(f_runs, 'growth') / size_mib:11.2f}")
            say(f"    {'window':32} {o_runs[0]['window']:>10} {f_runs[0]['window']:>11}")
            for k in ("shown", "idle", "cpu", "growth"):
                results[f"open{label}.orvel_{k}"] = med(o_runs, k)
                results[f"open{label}.fp_{k}"] = med(f_runs, k)
            results[f"open{label}.size_mib"] = size_mib
            say(f"    {'all runs, idle s (Orvel)':32} " + " ".join(f"{r['idle']:.3f}" for r in o_runs))
            say(f"    {'all runs, idle s (featherpad)':32} " + " ".join(f"{r['idle']:.3f}" for r in f_runs))
        if single_runs:
            u_runs = rows["50"][1]
            say(f"  50 MiB page in windows-1252 beside the same page in UTF-8 (Orvel, taking turns)")
            say(f"    {'':32} {'UTF-8':>10} {'win-1252':>11}")
            for k, what in (("shown", "to first screen, s"), ("idle", "to idle, s"), ("growth", "peak memory growth, MiB")):
                say(f"    {what:32} {med(u_runs, k):10.3f} {med(single_runs, k):11.3f}")
                results[f"open50single.orvel_{k}"] = med(single_runs, k)
        say(f"  featherpad without a document: VmHWM {fp_empty_hwm / 1024:.1f} MiB; "
            f"Orvel before Ctrl+1: VmHWM {statistics.median([r['hwm_empty'] for r in rows['10'][1]]) / 1024:.1f} MiB")

        say(f"\nStart-up to main window mapped, no document, median of {a.startup_runs} runs (Xvfb -noreset)")
        say(f"  {'':34} {'Orvel':>10} {'featherpad':>11}")
        say(f"  {'launch to map, s':34} {statistics.median(o_map):10.3f} {statistics.median(f_map):11.3f}")
        say(f"  {'RssAnon 2 s later, MiB':34} {statistics.median(o_anon):10.1f} {statistics.median(f_anon):11.1f}")
        say(f"  {'all runs, s (Orvel)':34} " + " ".join(f"{x:.3f}" for x in o_map))
        say(f"  {'all runs, s (featherpad)':34} " + " ".join(f"{x:.3f}" for x in f_map))
        results["start.orvel_s"] = statistics.median(o_map)
        results["start.fp_s"] = statistics.median(f_map)
        results["start.orvel_anon_mib"] = statistics.median(o_anon)
        results["start.fp_anon_mib"] = statistics.median(f_anon)

        if a.results:
            write_results(a.results, results)
    finally:
        stop_all()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        main()
    finally:
        stop_all()
