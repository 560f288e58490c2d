#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The control's check (scripts/check-control.py) on a small control folder:
the folder as it should be passes, and each way of breaking a rule is named."""

import hashlib
import importlib.machinery
import os
import shutil
import sys
import tempfile
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
# The checker's file name has a hyphen, so it is loaded by path.
_loader = importlib.machinery.SourceFileLoader(
    "check_control", os.path.join(HERE, "..", "..", "scripts", "check-control.py"))
check_control = types.ModuleType(_loader.name)
_loader.exec_module(check_control)

UPSTREAM = {
    "LICENSE": "The licence.\n",
    "src/a.cpp": "".join(f"int a{i}() {{ return {i}; }}\n" for i in range(12)),
    "src/b.h": "#pragma once\nint b();\n",
}

PATCH = """Description: a5 returns fifty
 Because the program needs fifty there.
Author: Orvel developers
---
 src/a.cpp | 3 ++-
 1 file changed, 2 insertions(+), 1 deletion(-)

diff --git a/src/a.cpp b/src/a.cpp
--- a/src/a.cpp
+++ b/src/a.cpp
@@ -4,5 +4,6 @@
 int a3() { return 3; }
 int a4() { return 4; }
-int a5() { return 5; }
+// Orvel: fifty, not five.
+int a5() { return 50; }
 int a6() { return 6; }
 int a7() { return 7; }
"""

NEW_FILE_PATCH = """Description: A file of our own
 It holds what the program adds.
---
diff --git a/src/ours.h b/src/ours.h
new file mode 100644
--- /dev/null
+++ b/src/ours.h
@@ -0,0 +1,2 @@
+// Orvel: our own header.
+int ours();
"""


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8") as f:
        return f.read()


def build_tree(control):
    """What the build compiles: upstream with the series applied by hand."""
    tree = os.path.join(control, "..", "built")
    shutil.copytree(os.path.join(control, "upstream"), tree)
    write(tree, "src/a.cpp", read(tree, "src/a.cpp").replace("int a5() { return 5; }\n",
                                                             "// Orvel: fifty, not five.\nint a5() { return 50; }\n"))
    write(tree, "src/ours.h", "// Orvel: our own header.\nint ours();\n")
    return tree


def make_control(root):
    control = os.path.join(root, "control")
    for path, text in UPSTREAM.items():
        write(control, "upstream/" + path, text)
    sums = "".join(f"{hashlib.sha256(text.encode()).hexdigest()}  {path}\n" for path, text in sorted(UPSTREAM.items()))
    write(control, "upstream.sha256", sums)
    write(control, "patches/0001-a5-returns-fifty.patch", PATCH)
    write(control, "patches/0002-a-file-of-our-own.patch", NEW_FILE_PATCH)
    return control


def edit(control, path, old, new):
    text = read(control, path)
    assert old in text, (path, old)
    write(control, path, text.replace(old, new))


def upstream_changed_and_listed(control):
    """upstream/ replaced by a newer version whose sums were listed again, but
    the lines a patch changes moved: the patch must be brought up to date."""
    edit(control, "upstream/src/a.cpp", "int a0() { return 0; }\n", "int a0() { return 0; }\nint n() { return 1; }\n")
    text = read(control, "upstream/src/a.cpp")
    edit(control, "upstream.sha256", hashlib.sha256(UPSTREAM["src/a.cpp"].encode()).hexdigest(),
         hashlib.sha256(text.encode()).hexdigest())


# Each way to break a rule: what is done to a good control folder (and its
# built tree), and what the check must say.
BREAKS = [
    ("an upstream file edited in place",
     lambda c, t: edit(c, "upstream/src/b.h", "int b();", "int b(int);"),
     "upstream/src/b.h differs from upstream"),
    ("a file added to upstream/",
     lambda c, t: write(c, "upstream/src/extra.cpp", "int x;\n"),
     "upstream/src/extra.cpp is not an upstream file"),
    ("an upstream file removed",
     lambda c, t: os.remove(os.path.join(c, "upstream/LICENSE")),
     "upstream/LICENSE is missing"),
    ("a patch the build would skip for its name",
     lambda c, t: write(c, "patches/fix-b.patch", NEW_FILE_PATCH),
     "patches/fix-b.patch is not a numbered patch"),
    ("two patches with one number",
     lambda c, t: os.rename(os.path.join(c, "patches/0002-a-file-of-our-own.patch"),
                            os.path.join(c, "patches/0001-a-file-of-our-own.patch")),
     "share the number 0001"),
    ("a patch without a description",
     lambda c, t: edit(c, "patches/0001-a5-returns-fifty.patch", "Description: a5 returns fifty\n", "Subject: a5\n"),
     "has no 'Description:' line"),
    ("a description that does not say why",
     lambda c, t: edit(c, "patches/0001-a5-returns-fifty.patch", " Because the program needs fifty there.\n", ""),
     "says nothing under the summary about why"),
    ("a changed line without the marker",
     lambda c, t: edit(c, "patches/0001-a5-returns-fifty.patch", "+// Orvel: fifty, not five.\n", "+// fifty.\n"),
     "the lines it adds to src/a.cpp carry no 'Orvel' marker"),
    ("a patch that applies only at an offset",
     lambda c, t: upstream_changed_and_listed(c),
     "0001-a5-returns-fifty.patch does not apply exactly"),
    ("a patch whose context is gone",
     lambda c, t: edit(c, "patches/0001-a5-returns-fifty.patch", " int a4() { return 4; }\n",
                       " int a4() { return 44; }\n"),
     "0001-a5-returns-fifty.patch does not apply exactly"),
    ("the built tree edited",
     lambda c, t: edit(t, "src/a.cpp", "return 50;", "return 51;"),
     "the built tree's src/a.cpp is not upstream + patches"),
    ("a file in the built tree from neither",
     lambda c, t: write(t, "src/stray.cpp", "int s;\n"),
     "the built tree has src/stray.cpp"),
    ("a file the series makes missing from the built tree",
     lambda c, t: os.remove(os.path.join(t, "src/ours.h")),
     "the built tree lacks src/ours.h"),
]


class CheckControlTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="check-control-test.")
        self.control = make_control(self.root)
        self.built = build_tree(self.control)

    def tearDown(self):
        shutil.rmtree(self.root)

    def test_upstream_plus_series_passes(self):
        self.assertEqual(check_control.check(self.control, self.built), [])

    def test_each_break_is_named(self):
        for what, breaking, expected in BREAKS:
            with self.subTest(what):
                shutil.rmtree(self.root)
                os.makedirs(self.root)
                self.control = make_control(self.root)
                self.built = build_tree(self.control)
                breaking(self.control, self.built)
                problems = check_control.check(self.control, self.built)
                self.assertTrue(any(expected in p for p in problems),
                                f"{what}: expected a problem with {expected!r}, got {problems}")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:])
