#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Logs of 1, 2.2 and 3 GB of 80-byte lines, measured from outside, with Kate beside.

    /usr/bin/python3 bench/big_files_bench.py --orvel build/bin/orvel --logs L1 L2 L3 [--results FILE]

Everything runs under its own Xvfb (no window manager), as in open_bench.py. For
each log, Orvel opens it from its recent files (Ctrl+1): open to idle, peak
memory growth and its ratio to the file size, Ctrl+End to idle, a key at the
end (to the repaint, and its CPU), and Ctrl+S to idle (and at least until the
file has its new size: the flush to disk waits without CPU); beside it, cp of
the same file into the same folder just before (cp, s); the saved file is then
checked to be the log plus the key. Kate (Debian package kate) opens the same
file from its command line in a clean home (its clock starts at launch and
includes its start-up) and is put through the same keys. A program is not run
on a file that would need more than the memory free (three times its size for
Orvel, six for Kate, from what each was seen to take), which is said.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import long_line_bench as lb  # noqa: E402
import open_bench as ob  # noqa: E402

GB = 1000 ** 3


def mem_available():
    with open("/proc/meminfo") as f:
        for line in f:
            if line.startswith("MemAvailable:"):
                return int(line.split()[1]) * 1024
    return 0


def flush(path):
    fd = os.open(path, os.O_RDONLY)
    os.fsync(fd)
    os.close(fd)


def timed_cp(path):
    """cp of the file into its own folder, from a state a save starts from too:
    nothing of this file unwritten, and the memory of a copy just removed free
    (on a virtual machine that hands free memory back to its host, memory long
    free costs much more to take again), and no other writing of the program's
    own in flight (the recovery record of the key just typed). The copy is
    flushed and removed, untimed."""
    copy = path + ".cp"
    os.sync()
    subprocess.run(["cp", path, copy], check=True)
    flush(copy)
    os.remove(copy)
    t0 = time.monotonic()
    subprocess.run(["cp", path, copy], check=True)
    took = time.monotonic() - t0
    flush(copy)
    os.remove(copy)
    return took


def run_kate(scr, disp, scratch, path, timeout):
    size = os.path.getsize(path)
    env = ob.featherpad_env(disp, scratch, prefix="kate-home-")
    scr.drain()
    t0 = time.monotonic()
    # A session bus of its own: Kate talks to itself over it.
    p = ob.start(["dbus-run-session", "--", "kate", "--new", path], env=env, cwd=env["HOME"])
    try:
        pid = None
        deadline = time.monotonic() + 60
        while pid is None and time.monotonic() < deadline:
            out = subprocess.run(["pgrep", "-s", str(p.pid), "-x", "kate"], stdout=subprocess.PIPE, text=True).stdout
            pid = int(out.split()[0]) if out.split() else None
            time.sleep(0.05)
        if pid is None:
            raise RuntimeError("kate did not start")
        w, _ = scr.wait_for_map(pid, 60)
        idle, shown, cpu = ob.wait_idle(pid, w, scr, t0, timeout)

        class P:  # what after_open needs of the process
            pass
        kp = P()
        kp.pid = pid
        r = dict(idle=idle, shown=shown, cpu=cpu, hwm=ob.status_kib(pid, "VmHWM"))
        scr.focus(w)
        time.sleep(0.3)
        r.update(lb.after_open(scr, kp, w, 1, timeout, save=True, before_save=lambda: timed_cp(path),
                               saved=lambda: os.path.getsize(path) != size))
        return r
    finally:
        ob.stop(p)
        shutil.rmtree(env["HOME"], ignore_errors=True)


def saved_as(path, log, size):
    """How the saved file compares with the log plus one "x" at its end."""
    now = os.path.getsize(path)
    if now == size:
        return "unchanged"
    with open(path, "rb") as f, open(log, "rb") as g:
        f.seek(size - 4096)
        g.seek(size - 4096)
        same_tail = f.read() == g.read() + b"x"
    if now == size + 1 and same_tail:
        return "yes"
    return f"{now - size:+d} bytes" + ("" if same_tail else ", other end")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--orvel", required=True)
    ap.add_argument("--logs", nargs="+", required=True)
    ap.add_argument("--timeout", type=float, default=900)
    ap.add_argument("--no-kate", action="store_true")
    ap.add_argument("--results")
    a = ap.parse_args()
    results = {}
    say = ob.say
    with ob.session("orvel-big-files-", a.orvel) as (scratch, disp, scr, orvel):
        say("\nLogs of 80-byte lines under Xvfb (Orvel from Ctrl+1, Kate from launch)")
        say(f"  {'':16} {'open, s':>8} {'MiB/GB':>8} {'B/B':>6} {'Ctrl+End, s':>11} {'key, ms':>9} "
            f"{'key CPU, ms':>11} {'save, s':>8} {'in file':>7} {'cp, s':>6} {'save/cp':>7}  saved")
        for log in a.logs:
            log = os.path.abspath(log)
            size = os.path.getsize(log)
            name = f"{size / GB:.1f} GB"
            for prog in ("Orvel", "Kate"):
                if prog == "Kate" and (a.no_kate or not shutil.which("kate")):
                    continue
                free = mem_available()
                need = size * (3 if prog == "Orvel" else 6)  # what each was seen to take, and a margin
                if need > free:
                    say(f"  {prog + ' ' + name:16} not run: needs about {need / 2**30:.1f} GiB, "
                        f"{free / 2**30:.1f} GiB free")
                    continue
                copy = os.path.join(scratch, "log.txt")
                shutil.copyfile(log, copy)
                ob.log(f"{prog}, {name} ...")
                try:
                    if prog == "Orvel":
                        r = lb.run_orvel(scr, disp, orvel, copy, 1, a.timeout, save=True,
                                         before_save=lambda: timed_cp(copy),
                                         saved=lambda: os.path.getsize(copy) != size)
                        growth = r["growth"] * 2**20
                    else:
                        r = run_kate(scr, disp, scratch, copy, a.timeout)
                        growth = r["hwm"] * 1024
                except RuntimeError as e:
                    say(f"  {prog + ' ' + name:16} failed: {e}")
                    continue
                saved = saved_as(copy, log, size)
                say(f"  {prog + ' ' + name:16} {r['idle']:8.2f} {growth / 2**20 / (size / GB):8.0f} "
                    f"{growth / size:6.2f} {r['end_idle']:11.3f} {r['key_ms'][0]:9.1f} {r['key_cpu_ms'][0]:11.0f} "
                    f"{r['save_idle']:8.2f} {r['save_done']:7.2f} {r['before_save']:6.2f} "
                    f"{r['save_idle'] / r['before_save']:7.2f}  {saved}")
                key = f"big{size // 10**8}.{prog.lower()}"
                results.update({key + "_open_s": r["idle"], key + "_bytes_per_byte": growth / size,
                                key + "_end_s": r["end_idle"], key + "_key_ms": r["key_ms"][0],
                                key + "_save_s": r["save_idle"], key + "_cp_s": r["before_save"],
                                key + "_saved_ok": 1.0 if saved == "yes" else 0.0})
                os.remove(copy)
        say("  (MiB/GB and B/B: peak memory growth per GB and per byte of the file; "
            "Kate's is its whole peak, start-up included; cp: the same file copied into the same folder "
            "just before the save, nothing unwritten before either; in file: until the file had its new size)")
        if a.results:
            ob.write_results(a.results, results)


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    main()
