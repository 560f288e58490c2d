#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the benchmark summary with the targets, from the "key value" lines that
colouring_bench and open_bench.py leave in one results file.

    /usr/bin/python3 bench/summarise.py RESULTS_FILE
"""

import math
import sys


def main():
    r = {}
    with open(sys.argv[1]) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2:
                r[parts[0]] = float(parts[1])

    def get(k):
        return r.get(k, float("nan"))

    rows = []  # (figure, value text, target text, verdict)

    def check(name, value, target, ok, fmt="{:.2f}"):
        verdict = "n/a" if value is None or (isinstance(value, float) and math.isnan(value)) else (
            "PASS" if ok else "MISS")
        rows.append((name, fmt.format(value) if verdict != "n/a" else "-", target, verdict))

    def info(name, value, fmt="{:.2f}"):
        rows.append((name, fmt.format(value) if not math.isnan(value) else "-", "", "info"))

    # Colouring
    ratio = min(get("colour.ratio"), get("colour.ratio_nokw"))
    info("colouring, ours, MiB/s (50 MiB page)", get("colour.ours_mibs"), "{:.1f}")
    info("colouring, control's HTML lexer, MiB/s", get("colour.builtin_mibs"), "{:.1f}")
    info("colouring, bare state machine, MiB/s", get("colour.machine_mibs"), "{:.1f}")
    check("colouring speed, ours / control's lexer", ratio, ">= 3x", ratio >= 3, "{:.2f}x")

    # Per keystroke
    for size, key in (("1 MiB", "small"), ("50 MiB", "large")):
        b, lim = get(f"keys.{key}_bytes_max"), get(f"keys.{key}_limit")
        check(f"bytes styled per key press, {size} page", b, f"<= {lim:.0f} (line 10 + screen)", b <= lim, "{:.0f}")
    same = get("keys.small_bytes_max") == get("keys.large_bytes_max") and \
        get("keys.small_bytes_mean") == get("keys.large_bytes_mean")
    check("the same bytes at 1 MiB and 50 MiB", 1.0 if same else 0.0, "equal", same,
          "equal" if same else "differ")
    rows.append(("key press on line 10, ms (1 / 50 MiB)",
                 f"{get('keys.small_ms'):.1f} / {get('keys.large_ms'):.1f}", "", "info"))
    rows.append(("key press on the last line, ms (1 / 50 MiB)",
                 f"{get('keys.small_end_ms'):.1f} / {get('keys.large_end_ms'):.1f}", "", "info"))
    rows.append(("Left arrow on the last line, ms (1 / 50 MiB)",
                 f"{get('keys.small_end_left_ms'):.1f} / {get('keys.large_end_left_ms'):.1f}", "", "info"))
    rows.append(("with a screen reader: key on line 10 / last line / Left, ms (50 MiB)",
                 f"{get('keys.reader_ms'):.1f} / {get('keys.reader_end_ms'):.1f} / {get('keys.reader_end_left_ms'):.1f}",
                 "", "info"))
    for place, key in (("50 MiB page, line 10", "line10"), ("50 MiB page, last line", "end"),
                       ("20 MiB in one line, at its end", "oneline")):
        off, on = get(f"aids.{key}_off_ms"), get(f"aids.{key}_on_ms")
        check(f"key with the typing aids on / off, {place} ({on:.2f} / {off:.2f} ms)", on / off, "<= 1.10",
              on / off <= 1.10, "{:.3f}")
    rows.append(("readEditorFile 50 MiB, s (one append: s)",
                 f"{get('load.large_readfile_s'):.2f} ({get('load.large_oneappend_s'):.2f})", "", "info"))

    # In the background
    info("background colouring of 50 MiB in the control, s", get("background.fill_s"), "{:.3f}")
    info("longest idle step as the colouring measures it, ms", get("background.longest_step_ms"), "{:.2f}")

    # Opening
    for size in ("10", "50"):
        o, f = get(f"open{size}.orvel_idle"), get(f"open{size}.fp_idle")
        rows.append((f"open {size} MiB: to first screen, s (featherpad)",
                     f"{get(f'open{size}.orvel_shown'):.3f} ({get(f'open{size}.fp_shown'):.3f})", "", "info"))
        check(f"open {size} MiB: to idle, s (featherpad {f:.3f})", o, f"<= {f / 2:.3f} (half)", o <= f / 2, "{:.3f}")
        g, mib = get(f"open{size}.orvel_growth"), get(f"open{size}.size_mib")
        check(f"open {size} MiB: peak memory growth, MiB (fp {get(f'open{size}.fp_growth'):.0f})", g,
              f"<= {3 * mib:.0f} (3x file)", g <= 3 * mib, "{:.1f}")

    # The large page, from outside
    for key, label, target in (("end_open", "Ctrl+End right after the open, ms", 120),
                               ("home_open", "then Ctrl+Home, ms", 120),
                               ("end_idle", "Ctrl+End once coloured, ms", 50),
                               ("home_idle", "then Ctrl+Home, ms", 50)):
        v = get(f"large.{key}_ms")
        check(label, v, f"<= {target}", v <= target, "{:.1f}")
    v = get("large.ping_longest_ms")
    check("longest background step (ping answer), ms", v, "< 8", v < 8, "{:.1f}")
    info("open 50 MiB to whole page coloured, s", get("large.coloured_s"), "{:.3f}")
    v = get("large.pagedown_wait_ms")
    check("PageDown held: longest pause, a key waiting, ms", v, "< 16", v < 16, "{:.1f}")
    info("PageDown held: longest pause between repaints, ms", get("large.pagedown_gap_ms"), "{:.1f}")
    v = get("large.pagedown_colouring_wait_ms")
    check("PageDown held while colouring: longest pause, ms", v, "< 16", v < 16, "{:.1f}")
    info("PageDown held: CPU per page, ms", get("large.pagedown_cpu_ms"), "{:.2f}")
    o200, o50 = get("open200.idle_s"), get("open200.idle50_s")
    check(f"open 200 MiB: to idle, s (50 MiB {o50:.3f})", o200, f"<= {4.4 * o50:.3f} (4.4x)", o200 <= 4.4 * o50,
          "{:.3f}")
    g, mib = get("open200.growth"), get("open200.size_mib")
    check("open 200 MiB: peak memory growth, MiB", g, f"<= {3 * mib:.0f} (3x file)", g <= 3 * mib, "{:.1f}")

    # A page in a single-byte set beside the same page in UTF-8: within 10%
    if "single.colour_1252_mibs" in r:
        for what, utf8, single, rate in (
                ("colouring, MiB/s", "single.colour_utf8_mibs", "single.colour_1252_mibs", True),
                ("readEditorFile 50 MiB, s", "single.load_utf8_s", "single.load_1252_s", False),
                ("key press on line 10, ms", "single.key_utf8_ms", "single.key_1252_ms", False),
                ("key press on the last line, ms", "single.key_end_utf8_ms", "single.key_end_1252_ms", False),
                ("Left arrow on the last line, ms", "single.left_utf8_ms", "single.left_1252_ms", False)):
            u, w = get(utf8), get(single)
            ok = w >= 0.9 * u if rate else w <= 1.1 * u
            check(f"windows-1252 page: {what} (UTF-8 {u:.3f})", w,
                  f"{'>=' if rate else '<='} {(0.9 if rate else 1.1) * u:.3f} (10%)", ok, "{:.3f}")
    if "open50single.orvel_idle" in r:
        u, w = get("open50.orvel_idle"), get("open50single.orvel_idle")
        check(f"windows-1252 page: open 50 MiB to idle, s (UTF-8 {u:.3f})", w, f"<= {1.1 * u:.3f} (10%)",
              w <= 1.1 * u, "{:.3f}")

    # Start-up
    o, f = get("start.orvel_s"), get("start.fp_s")
    check(f"start-up to window mapped, s (featherpad {f:.3f})", o, f"<= {f:.3f}", o <= f, "{:.3f}")
    a, fa = get("start.orvel_anon_mib"), get("start.fp_anon_mib")
    check(f"RssAnon 2 s after start, MiB (featherpad {fa:.1f})", a, "<= 15.0", a <= 15.0, "{:.1f}")

    w0 = max(len(x[0]) for x in rows)
    w1 = max(len(x[1]) for x in rows)
    w2 = max(len(x[2]) for x in rows)
    print("\nSummary")
    print(f"  {'figure':{w0}}  {'value':>{w1}}  {'target':{w2}}  result")
    for name, value, target, verdict in rows:
        print(f"  {name:{w0}}  {value:>{w1}}  {target:{w2}}  {verdict}")
    misses = sum(1 for x in rows if x[3] == "MISS")
    print(f"\n  {misses} target(s) missed" if misses else "\n  every target met")


if __name__ == "__main__":
    main()
