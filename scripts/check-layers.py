#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when a file of a lower folder of src/ reaches into a higher one.

Folders are layered from the bottom up; a file may include headers of its own
folder and of any folder below it, and may forward-declare only types defined
there (or nowhere in src/, such as the toolkit's). Pathlet (viewer) stands
beside the editor and may use only the shared bottom layer. Prints every
offending include and declaration.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sourcescan  # noqa: E402

# Bottom first. A folder not listed here is an error too, so a new folder gets a place.
LAYERS = [
    "common",
    "framework",
    "help",
    "editor",
    "documents",
    "windows",
    "search",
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


def source_files(src):
    """(folder, path) of every source file, folder by folder."""
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        for dirpath, _, files in os.walk(path):
            for name in sorted(files):
                if name.endswith(sourcescan.SOURCE_SUFFIXES):
                    yield folder, os.path.join(dirpath, name)


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def main(root):
    src = os.path.join(root, "src")
    problems = []
    for folder in sorted(os.listdir(src)):
        if os.path.isdir(os.path.join(src, folder)) and folder not in LAYERS and folder not in SEPARATE:
            problems.append(f"src/{folder}: folder has no place in the layers of scripts/check-layers.py")
    files = [(folder, path, read(path)) for folder, path in source_files(src) if folder in LAYERS or folder in SEPARATE]

    # Where each type is defined: a qualified name may be defined in several folders.
    defined = {}
    scanned = {}
    for folder, path, text in files:
        definitions, forwards = sourcescan.declarations(text)
        scanned[path] = forwards
        for name, _ in definitions:
            defined.setdefault(name, set()).add(folder)

    for folder, path, text in files:
        ok = allowed(folder)
        rel = os.path.relpath(path, root)
        for number, line in enumerate(text.splitlines(), 1):
            m = INCLUDE.match(line)
            if m and m.group(1) not in ok:
                problems.append(f"{rel}:{number}: {folder} includes {m.group(1)}: {line.strip()}")
        for name, number in scanned[path]:
            homes = defined.get(name)
            if homes and not homes & ok:
                where = ", ".join(sorted(homes))
                problems.append(f"{rel}:{number}: {folder} declares {name}, a type of {where}")

    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) or declaration(s) point upward or sideways out of order", file=sys.stderr)
        return 1
    print("every include and declaration points down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
