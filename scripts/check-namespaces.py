#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when a folder's code declares a type outside the folder's namespace.

The code of src/X lives in namespace X (nested namespaces inside it are fine);
the tests of src/X, in tests/X, live there too, and the shared test helpers of
tests/support in namespace testsupport. A type is neither defined nor
forward-declared outside that namespace, not even in an anonymous namespace at
file level, and a folder opens no other namespace: what it uses of another
folder it gets by including that folder's header. Forward declarations of the
toolkit's types (any name defined nowhere in src/ or tests/) stay where the
toolkit has them. Prints every offending declaration.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sourcescan  # noqa: E402

# Test folders that are not named after a source folder, with their namespace.
TEST_NAMESPACES = {"support": "testsupport"}


def units(root):
    """(namespace, path) of every source file of src/ and tests/."""
    for top in ("src", "tests"):
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            continue
        for folder in sorted(os.listdir(base)):
            path = os.path.join(base, folder)
            if not os.path.isdir(path):
                continue
            namespace = TEST_NAMESPACES.get(folder, folder) if top == "tests" else folder
            for dirpath, dirs, files in os.walk(path):
                dirs.sort()
                for name in sorted(files):
                    if name.endswith(sourcescan.SOURCE_SUFFIXES):
                        yield namespace, os.path.join(dirpath, name)


def inside(scope, namespace):
    """Whether the namespaces of `scope` (outermost first) lie in `namespace`."""
    parts = "::".join(scope).split("::") if scope else []
    return bool(parts) and parts[0] == namespace


def main(root):
    scanned = []
    ours = set()
    for namespace, path in units(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            found = sourcescan.scoped_declarations(f.read())
        scanned.append((namespace, path, found))
        ours.update(name for kind, name, _, _ in found if kind == "definition")

    problems = []
    for namespace, path, found in scanned:
        rel = os.path.relpath(path, root)
        for kind, name, scope, line in found:
            where = "::".join(s or "(anonymous)" for s in scope) or "the global namespace"
            if kind == "namespace":
                opened = scope + [name]
                if not scope and name and not inside(opened, namespace):
                    problems.append(f"{rel}:{line}: opens namespace {name} outside namespace {namespace}")
                elif not scope and not name:
                    problems.append(f"{rel}:{line}: an anonymous namespace outside namespace {namespace}")
            elif inside(scope, namespace):
                continue
            elif kind == "definition":
                problems.append(f"{rel}:{line}: defines {name} in {where}, outside namespace {namespace}")
            elif scope or name in ours:
                problems.append(f"{rel}:{line}: declares {name} in {where}, outside namespace {namespace}")

    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} declaration(s) outside their folder's namespace", file=sys.stderr)
        return 1
    print("every folder declares its types in its own namespace")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
