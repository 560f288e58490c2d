#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up and opening of two builds of Orvel side by side under Xvfb, measured as
bench/open_bench.py measures them: one build without recovery records, one with.

    /usr/bin/python3 bench/recovery/open_compare.py --before OLD/bin/orvel --after NEW/bin/orvel \\
        --page10 p10.htm --page50 p50.htm [--runs 3] [--startup-runs 7]

The two take turns at every step, so that a slow moment of the machine weighs on
both alike. Prints a table; nothing here runs in the test suite.
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import open_bench as ob  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--before", required=True)
    ap.add_argument("--after", required=True)
    ap.add_argument("--page10", required=True)
    ap.add_argument("--page50", required=True)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--startup-runs", type=int, default=7)
    a = ap.parse_args()

    scratch = tempfile.mkdtemp(prefix="orvel-open-compare-")
    os.chmod(scratch, 0o700)
    xvfb = None
    try:
        xvfb, disp = ob.start_xvfb()
        scr = ob.Screen(disp)
        builds = {"before": ob.Orvel(os.path.abspath(a.before), scratch),
                  "after": ob.Orvel(os.path.abspath(a.after), scratch)}

        def launcher(orvel):
            def launch():
                f = orvel.folder(None)
                return ([os.path.join(f, "orvel")], orvel.env(disp), f,
                        lambda: shutil.rmtree(os.path.dirname(f), ignore_errors=True))
            return launch

        ob.log("start-up runs ...")
        maps, anon = ob.startup(scr, {k: launcher(v) for k, v in builds.items()}, a.startup_runs)
        opened = {(k, p): [] for k in builds for p in ("10", "50")}
        for page, path in (("10", a.page10), ("50", a.page50)):
            for _ in range(a.runs):
                for k, orvel in builds.items():
                    ob.log(f"opening {page} MiB, {k} ...")
                    opened[(k, page)].append(ob.open_orvel(scr, disp, orvel, path, 120))

        med = statistics.median
        print(f"\nStart-up (launch to mapped main window), median of {a.startup_runs}, and opening "
              f"(Ctrl+1 to idle / first screen, peak memory growth), median of {a.runs}")
        print(f"  {'':40} {'before':>10} {'after':>10}")
        print(f"  {'start-up, s':40} {med(maps['before']):10.3f} {med(maps['after']):10.3f}")
        print(f"  {'RssAnon 2 s after start, MiB':40} {med(anon['before']):10.1f} {med(anon['after']):10.1f}")
        for page in ("10", "50"):
            for key, label, fmt in (("idle", "to idle, s", "{:10.3f}"), ("shown", "to first screen, s", "{:10.3f}"),
                                    ("growth", "peak memory growth, MiB", "{:10.1f}")):
                vals = [med([r[key] for r in opened[(k, page)] if r[key] is not None] or [float("nan")])
                        for k in ("before", "after")]
                print(f"  {page + ' MiB page, ' + label:40} " + " ".join(fmt.format(v) for v in vals))
    finally:
        ob.stop_all()
        if xvfb:
            ob.stop(xvfb)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
