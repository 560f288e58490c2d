#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that the editing control is upstream's files plus our patch series.

    check-control.py [--built TREE] CONTROL_FOLDER

CONTROL_FOLDER (third_party/qscintilla) holds upstream/, the files of the
upstream source untouched, listed with their SHA-256 in upstream.sha256, and
patches/, the series NNNN-name.patch applied in order. The check fails when

  - a file of upstream/ differs from its listed sum, is missing, or is not listed;
  - patches/ holds anything but numbered patches, or two share a number;
  - a patch has no header saying what it changes and why (a "Description:"
    line with a summary and at least one line of explanation under it);
  - a patch does not apply exactly, in order, to a copy of upstream/ (no fuzz,
    no offset);
  - a file a patch changes or adds carries no "Orvel" marker among the lines
    the patch adds;
  - with --built, the tree the build compiles (TREE) is not exactly the result.

Every problem is printed; the exit status is 1 when there is any."""

import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

PATCH_NAME = re.compile(r"^(\d{4})-[a-z0-9][a-z0-9.-]*\.patch$")
MARKER = "Orvel"


def files_under(root):
    """Relative paths of the files under root, sorted."""
    found = []
    for folder, _, names in os.walk(root):
        for name in names:
            found.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(found)


def sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 16), b""):
            h.update(block)
    return h.hexdigest()


def check_upstream(control, problems):
    upstream = os.path.join(control, "upstream")
    listed = {}
    with open(os.path.join(control, "upstream.sha256"), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            m = re.match(r"^([0-9a-f]{64})  (\S.*)$", line.rstrip("\n"))
            if not m:
                problems.append(f"upstream.sha256 line {number} is not '<sha256>  <path>'")
                continue
            listed[m.group(2)] = m.group(1)
    present = files_under(upstream)
    for path in present:
        if path not in listed:
            problems.append(f"upstream/{path} is not an upstream file (not in upstream.sha256)")
        elif sha256(os.path.join(upstream, path)) != listed[path]:
            problems.append(f"upstream/{path} differs from upstream: change it with a patch instead")
    for path in sorted(set(listed) - set(present)):
        problems.append(f"upstream/{path} is missing")


def series(control, problems):
    """The patches in the order they apply."""
    folder = os.path.join(control, "patches")
    patches, numbers = [], {}
    for name in sorted(os.listdir(folder)):
        m = PATCH_NAME.match(name)
        if not m:
            problems.append(f"patches/{name} is not a numbered patch (NNNN-name.patch): the build would skip it")
            continue
        if m.group(1) in numbers:
            problems.append(f"patches/{name} and patches/{numbers[m.group(1)]} share the number {m.group(1)}")
        numbers[m.group(1)] = name
        patches.append(os.path.join(folder, name))
    return patches


def split_patch(text):
    """The header (before the first file's diff) and, per file the patch writes,
    the lines it adds."""
    lines = text.split("\n")
    start = next((i for i, l in enumerate(lines) if l.startswith("diff ") or l.startswith("--- ")), len(lines))
    header = lines[:start]
    if "---" in header:  # a diffstat follows the header, as git writes it
        header = header[:header.index("---")]
    added, target = {}, None
    for i in range(start, len(lines)):
        line = lines[i]
        if line.startswith("+++ "):
            path = line[4:].split("\t")[0]
            target = path[2:] if path.startswith("b/") else path
            added.setdefault(target, [])
        elif line.startswith("+") and target is not None:
            added[target].append(line[1:])
    return header, added


def check_header(name, header, problems):
    at = next((i for i, l in enumerate(header) if l.startswith("Description:")), None)
    if at is None or not header[at][len("Description:"):].strip():
        problems.append(f"{name}: its header has no 'Description:' line saying what it changes")
        return
    explanation = [l for l in header[at + 1:] if l.startswith(" ") and l.strip() not in ("", ".")]
    if not explanation:
        problems.append(f"{name}: its description says nothing under the summary about why")


def apply_series(control, patches, problems):
    """A copy of upstream/ with the series applied, or None where one failed."""
    work = tempfile.mkdtemp(prefix="control-check.")
    tree = os.path.join(work, "tree")
    shutil.copytree(os.path.join(control, "upstream"), tree)
    for patch in patches:
        r = subprocess.run(["patch", "-p1", "--forward", "--fuzz=0", "--no-backup-if-mismatch", "--reject-file=-",
                            "--directory", tree, "--input", patch],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if r.returncode != 0 or re.search(r"offset|fuzz|Hunk", r.stdout):
            problems.append(f"{os.path.basename(patch)} does not apply exactly after the patches before it:\n"
                            + r.stdout.rstrip())
            shutil.rmtree(work)
            return None, None
    return work, tree


def compare_trees(expected, built, problems):
    want, have = files_under(expected), files_under(built)
    for path in sorted(set(want) - set(have)):
        problems.append(f"the built tree lacks {path}")
    for path in sorted(set(have) - set(want)):
        problems.append(f"the built tree has {path}, which is neither upstream nor made by a patch")
    for path in sorted(set(want) & set(have)):
        with open(os.path.join(expected, path), "rb") as a, open(os.path.join(built, path), "rb") as b:
            if a.read() != b.read():
                problems.append(f"the built tree's {path} is not upstream + patches")


def check(control, built=None):
    problems = []
    check_upstream(control, problems)
    patches = series(control, problems)
    for patch in patches:
        name = os.path.basename(patch)
        with open(patch, encoding="utf-8") as f:
            header, added = split_patch(f.read())
        check_header(name, header, problems)
        if not added:
            problems.append(f"{name} changes no file")
        for path, lines in added.items():
            if not any(MARKER in line for line in lines):
                problems.append(f"{name}: the lines it adds to {path} carry no '{MARKER}' marker")
    work, tree = apply_series(control, patches, problems)
    if tree is not None:
        if built is not None:
            compare_trees(tree, built, problems)
        shutil.rmtree(work)
    return problems


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("control", help="the control's folder (third_party/qscintilla)")
    ap.add_argument("--built", help="the tree the build compiles, to compare with upstream + patches")
    args = ap.parse_args()
    problems = check(os.path.abspath(args.control), args.built and os.path.abspath(args.built))
    for p in problems:
        print("check-control:", p)
    if not problems:
        print("check-control: upstream/ is untouched and the build compiles it with the series applied")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
