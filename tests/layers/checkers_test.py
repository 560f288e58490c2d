#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The layer check, the control-message check and the namespace check on small
trees: each planted violation fails its check, naming the file and line; what
is allowed passes."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
LAYERS = os.path.join(ROOT, "scripts", "check-layers.py")
MESSAGES = os.path.join(ROOT, "scripts", "check-control-messages.py")
NAMESPACES = os.path.join(ROOT, "scripts", "check-namespaces.py")

# A small tree every case starts from: a type in each of four layers, and
# Pathlet's folder.
BASE = {
    "src/common/Low.h": "#pragma once\nstruct Low {};\n",
    "src/editor/Editor.h": '#pragma once\n#include "common/Low.h"\nclass EditorControl {\n};\n',
    "src/documents/Document.h": '#pragma once\n#include "editor/Editor.h"\nclass Document : public Low {};\n',
    "src/spell/SpellChecker.h": "#pragma once\nnamespace spell {\nclass SpellChecker final {};\n}\n",
    "src/viewer/Viewer.h": '#pragma once\n#include "common/Low.h"\n',
}


# The same for the namespace check: each folder's types in its namespace, a
# nested one, a file's own helpers, a toolkit type, and tests of two kinds.
NAMESPACED_BASE = {
    "src/common/Low.h": "#pragma once\nclass QWidget;\nnamespace common {\nstruct Low {};\n}\n",
    "src/common/Paths.h": "#pragma once\nnamespace common::paths {\nstruct Part {};\n}\n",
    "src/editor/Editor.cpp": '#include "common/Low.h"\nnamespace editor {\nnamespace {\nstruct Local {};\n}\n}\n',
    "src/documents/Document.h": "#pragma once\nnamespace documents {\nclass Document {\n    struct Part {};\n};\n}\n",
    "tests/documents/DocumentTest.cpp": "namespace documents {\nnamespace {\nstruct Fixture {};\n}\n}\n",
    "tests/support/TempFolder.h": "#pragma once\nnamespace testsupport {\nclass TempFolder {};\n}\n",
}


def run(checker, files, base=None):
    with tempfile.TemporaryDirectory() as root:
        for path, text in {**(BASE if base is None else base), **files}.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, checker, root], capture_output=True, text=True)
        return done.returncode, done.stdout


class LayerCheck(unittest.TestCase):
    def test_cases(self):
        cases = [
            # name, planted files, expected failure line (None: passes)
            ("the tree as it is", {}, None),
            ("an include of a higher folder",
             {"src/editor/Up.h": '#include "common/Low.h"\n#include "documents/Document.h"\n'},
             "src/editor/Up.h:2: editor includes documents"),
            ("a forward declaration of a higher folder's type",
             {"src/editor/Up.h": "#pragma once\nclass Document;\n"},
             "src/editor/Up.h:2: editor declares Document, a type of documents"),
            ("the same in the type's own namespace, in a source file",
             {"src/documents/Up.cpp": "// uses the checker\nnamespace spell {\nclass SpellChecker;\n}\n"},
             "src/documents/Up.cpp:3: documents declares spell::SpellChecker, a type of spell"),
            ("a nested namespace",
             {"src/spell/Deep.h": "namespace spell::words {\nstruct Store {};\n}\n",
              "src/common/Up.h": "namespace spell::words {\nstruct Store;\n}\n"},
             "src/common/Up.h:2: common declares spell::words::Store, a type of spell"),
            ("Pathlet declaring an editor type",
             {"src/viewer/Up.h": "class EditorControl;\n"},
             "src/viewer/Up.h:1: viewer declares EditorControl, a type of editor"),
            ("a folder without a layer", {"src/extra/A.h": "struct A {};\n"},
             "src/extra: folder has no place in the layers"),
            ("a lower folder's type, declared higher up",
             {"src/spell/Down.h": "class Document;\nclass EditorControl;\nstruct Low;\n"}, None),
            ("a name that is another namespace's, and a toolkit type",
             {"src/editor/Other.h": "class QWidget;\nnamespace editor {\nclass SpellChecker;\n}\n"}, None),
            ("a type a higher source file keeps to itself",
             {"src/spell/Local.cpp": "namespace {\nstruct Hidden {};\n}\n",
              "src/editor/Hidden.h": "struct Hidden;\n"}, None),
            ("declarations in comments and strings, and a member type",
             {"src/editor/Quiet.h": '// class Document;\n/* class Document; */\nconst char* s = "class Document;";\n'
                                    "class Outer {\n    class Document;\n};\n"}, None),
        ]
        for name, files, failure in cases:
            with self.subTest(name):
                code, out = run(LAYERS, files)
                if failure is None:
                    self.assertEqual(code, 0, out)
                else:
                    self.assertEqual(code, 1, out)
                    self.assertIn(failure, out)


class ControlMessageCheck(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("messages in the control's layer and the Document's files",
             {"src/editor/Setup.cpp": "void f(C& c) { c.send(SCI_SETLEXER); c.SendScintilla(SCI_GETLENGTH); }\n",
              "src/documents/Document.cpp": "long n = send(Sci::SCI_GETLENGTH);\n",
              "src/documents/Document.h": '#pragma once\n#include "editor/Editor.h"\nclass Document {};\n'}, None),
            ("a message in another file of the documents",
             {"src/documents/Documents.cpp": "\nvoid f() { ed.send(QsciScintillaBase::SCI_SETSAVEPOINT); }\n"},
             "src/documents/Documents.cpp:2: SCI_SETSAVEPOINT outside the editor and the Document"),
            ("a message in the program's start-up",
             {"src/app/Startup.cpp": "int x = SCI_GETLENGTH;\n"},
             "src/app/Startup.cpp:1: SCI_GETLENGTH outside"),
            ("a notification followed elsewhere",
             {"src/recovery/Follow.cpp": "connect(&c, &Sci::SCN_MODIFIED, f);\n"},
             "src/recovery/Follow.cpp:1: SCN_MODIFIED outside"),
            ("a raw message call elsewhere",
             {"src/spell/Raw.cpp": "long n = c.SendScintilla(2006);\n"},
             "src/spell/Raw.cpp:1: SendScintilla outside"),
            ("names in comments and strings only",
             {"src/authoring/Talk.cpp": '// as SCI_REPLACESEL does\nconst char* s = "SCN_MODIFIED";\n'}, None),
        ]
        for name, files, failure in cases:
            with self.subTest(name):
                code, out = run(MESSAGES, files)
                if failure is None:
                    self.assertEqual(code, 0, out)
                else:
                    self.assertEqual(code, 1, out)
                    self.assertIn(failure, out)


class NamespaceCheck(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("the tree as it is", {}, None),
            ("a type in the global namespace",
             {"src/editor/Editor.h": "#pragma once\nclass EditorControl {};\n"},
             "src/editor/Editor.h:2: defines EditorControl in the global namespace, outside namespace editor"),
            ("a type in another folder's namespace",
             {"src/styles/Extra.h": "namespace styles {\n}\nnamespace common {\nstruct Extra {};\n}\n"},
             "src/styles/Extra.h:3: opens namespace common outside namespace styles"),
            ("a forward declaration in another folder's namespace",
             {"src/styles/Use.h": "#pragma once\nnamespace documents {\nclass Document;\n}\n"},
             "src/styles/Use.h:2: opens namespace documents outside namespace styles"),
            ("a project type forward-declared in the global namespace",
             {"src/spell/Use.h": "#pragma once\nclass QWidget;\nclass Document;\n"},
             "src/spell/Use.h:3: declares Document in the global namespace, outside namespace spell"),
            ("a file's helpers in an anonymous namespace outside the folder's",
             {"src/spell/Local.cpp": "namespace {\nstruct Hidden {};\n}\n"},
             "src/spell/Local.cpp:1: an anonymous namespace outside namespace spell"),
            ("a namespace whose name only begins with the folder's",
             {"src/common/More.h": "namespace commonx {\nstruct More {};\n}\n"},
             "src/common/More.h:1: opens namespace commonx outside namespace common"),
            ("a test's type outside the namespace of what it tests",
             {"tests/documents/DocumentsTest.cpp": "#include <gtest/gtest.h>\nclass DocumentsTest {};\n"},
             "tests/documents/DocumentsTest.cpp:2: defines DocumentsTest in the global namespace, outside namespace documents"),
            ("a shared test helper outside the helpers' namespace",
             {"tests/support/Fixture.h": "namespace documents {\nstruct Fixture {};\n}\n"},
             "tests/support/Fixture.h:1: opens namespace documents outside namespace testsupport"),
            ("declarations in comments and strings, and an enum in its namespace",
             {"src/spell/Quiet.h": '// namespace common { struct A {}; }\nconst char* s = "class Document;";\n'
                                   "namespace spell {\nenum class Mode { A };\n}\n"}, None),
        ]
        for name, files, failure in cases:
            with self.subTest(name):
                code, out = run(NAMESPACES, files, NAMESPACED_BASE)
                if failure is None:
                    self.assertEqual(code, 0, out)
                else:
                    self.assertEqual(code, 1, out)
                    self.assertIn(failure, out)


if __name__ == "__main__":
    unittest.main()
