#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when an include points from a lower folder of src/ to a higher one.

Folders are layered from the bottom up; a file may include headers of its own
folder and of any folder below it. Pathlet (viewer) stands beside the editor and
may include only the shared bottom layer. Prints every offending include.
"""
import os
import re
import sys

# Bottom first. A folder not listed here is an error too, so a new folder gets a place.
LAYERS = [
    "common",
    "framework",
    "help",
    "editor",
    "documents",
    "recovery",
    "preview",
    "authoring",
    "typing",
    "styles",
    "frames",
    "spell",
    "ftp",
    "site",
    "app",
]
# Folders that are not part of the editor's stack, with what they may include.
SEPARATE = {"viewer": {"common", "viewer"}}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"')


def allowed(folder):
    if folder in SEPARATE:
        return SEPARATE[folder]
    return set(LAYERS[: LAYERS.index(folder) + 1])


def main(root):
    src = os.path.join(root, "src")
    problems = []
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        if folder not in LAYERS and folder not in SEPARATE:
            problems.append(f"src/{folder}: folder has no place in the layers of scripts/check-layers.py")
            continue
        ok = allowed(folder)
        for dirpath, _, files in os.walk(path):
            for name in files:
                if not name.endswith((".h", ".cpp", ".in")):
                    continue
                file = os.path.join(dirpath, name)
                with open(file, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and m.group(1) not in ok:
                            rel = os.path.relpath(file, root)
                            problems.append(f"{rel}:{number}: {folder} includes {m.group(1)}: {line.strip()}")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) point upward or sideways out of order", file=sys.stderr)
        return 1
    print("every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
