#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when the editing control's messages are used outside the two places
that may send them: the control's own layer (src/editor) and the Document's
own source files (src/documents/Document.h and Document.cpp). Every other part
of the program works on a document through the Document's operations.

A use is a message or notification name (SCI_..., SCN_...) or a raw
SendScintilla call in code; comments and string literals do not count. The
control's source under third_party is not part of src/. Prints every use found.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sourcescan  # noqa: E402

ALLOWED_FOLDERS = {"editor"}
ALLOWED_FILES = {"documents/Document.h", "documents/Document.cpp"}

USE = re.compile(r"\b(SCI_[A-Z0-9_]+|SCN_[A-Z0-9_]+|SendScintilla)\b")


def main(root):
    src = os.path.join(root, "src")
    problems = []
    for dirpath, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(sourcescan.SOURCE_SUFFIXES):
                continue
            path = os.path.join(dirpath, name)
            inside = os.path.relpath(path, src).replace(os.sep, "/")
            if inside.split("/")[0] in ALLOWED_FOLDERS or inside in ALLOWED_FILES:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                code = sourcescan.strip(f.read())
            for number, line in enumerate(code.splitlines(), 1):
                for m in USE.finditer(line):
                    problems.append(f"src/{inside}:{number}: {m.group(1)} outside the editor and the Document")
    for p in sorted(problems):
        print(p)
    if problems:
        print(f"{len(problems)} use(s) of the control's messages outside src/editor and Document", file=sys.stderr)
        return 1
    print("the control's messages are sent only by the editor and the Document")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
