#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Orvel's opening time of given pages, measured as bench/open_bench.py measures
it (Xvfb, recent file 1 opened with Ctrl+1, the clock stopping when the program
has gone idle), for setting the link and target scan against it.

    /usr/bin/python3 bench/authoring/open_times.py --orvel build/bin/orvel [--runs N] PAGE...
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
    ap.add_argument("--orvel", required=True)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("pages", nargs="+")
    a = ap.parse_args()
    scratch = tempfile.mkdtemp(prefix="orvel-open-times-")
    os.chmod(scratch, 0o700)
    try:
        _, disp = ob.start_xvfb()
        scr = ob.Screen(disp)
        orvel = ob.Orvel(os.path.abspath(a.orvel), scratch)
        for page in a.pages:
            runs = [ob.open_orvel(scr, disp, orvel, os.path.abspath(page), 120) for _ in range(a.runs)]
            idle = statistics.median(r["idle"] for r in runs)
            print(f"open {os.path.basename(page)}: to idle {idle * 1000:.0f} ms (median of {a.runs}: "
                  + " ".join(f"{r['idle'] * 1000:.0f}" for r in runs) + ")", flush=True)
    finally:
        ob.stop_all()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
