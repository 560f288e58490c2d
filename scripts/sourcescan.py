# SPDX-License-Identifier: GPL-3.0-or-later
"""Reading C++ sources for the layer checks: comments and literals taken out,
namespaces followed, type definitions and forward declarations found.

Not a parser: it knows the forms our code uses (a type defined at namespace
scope, `class X;` or `struct X;` alone, `namespace a::b {`), which is what the
checks need.
"""
import re

SOURCE_SUFFIXES = (".h", ".cpp", ".in")

_TOKEN = re.compile(
    r"""
    (?P<namespace>\bnamespace\s+(?P<ns>[A-Za-z_]\w*(?:\s*::\s*[A-Za-z_]\w*)*)?\s*\{)
  | (?P<definition>\b(?:class|struct|union)\s+(?:\[\[[^\]]*\]\]\s*)?(?P<defname>[A-Za-z_]\w*)
        \s*(?:final\s*)?(?::[^;{}()]*)?\{)
  | (?P<enum>\benum\s+(?:class\s+|struct\s+)?(?P<enumname>[A-Za-z_]\w*)\s*(?::\s*[\w:\s]+)?(?P<enumend>[{;]))
  | (?P<forward>\b(?:class|struct|union)\s+(?P<fwdname>[A-Za-z_]\w*)\s*;)
  | (?P<open>\{)
  | (?P<close>\})
    """,
    re.VERBOSE,
)


def strip(text):
    """The text with comments, string and character literals blanked out (line breaks kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(" " * (j - i))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def declarations(text):
    """(definitions, forwards): lists of (qualified name, line) for the types
    defined at namespace scope and the forward declarations made there."""
    code = strip(text)
    # A namespace's name, or None for any other brace and for an anonymous
    # namespace, whose types are the file's own.
    stack = []
    definitions, forwards = [], []

    def scope():
        return None if any(s is None for s in stack) else list(stack)

    def qualified(name):
        names = scope()
        return None if names is None else "::".join(names + [name])

    for m in _TOKEN.finditer(code):
        if m.group("namespace"):
            names = [p.strip() for p in (m.group("ns") or "").split("::") if p.strip()]
            # "namespace a::b {" opens both; one close ends them together.
            stack.append("::".join(names) if names else None)
        elif m.group("definition"):
            q = qualified(m.group("defname"))
            if q:
                definitions.append((q, line_of(code, m.start())))
            stack.append(None)
        elif m.group("enum"):
            q = qualified(m.group("enumname"))
            if m.group("enumend") == "{":
                if q:
                    definitions.append((q, line_of(code, m.start())))
                stack.append(None)
            elif q:
                forwards.append((q, line_of(code, m.start())))
        elif m.group("forward"):
            q = qualified(m.group("fwdname"))
            if q:
                forwards.append((q, line_of(code, m.start())))
        elif m.group("open"):
            stack.append(None)
        elif m.group("close") and stack:
            stack.pop()
    return definitions, forwards


def scoped_declarations(text):
    """Every namespace opened, type defined and type forward-declared at
    namespace scope, in order: (kind, name, scope, line), kind being
    "namespace", "definition" or "forward", scope the list of the enclosing
    namespaces' names ("" for an anonymous one), outermost first. For a
    namespace, name is what the opening names ("" when anonymous)."""
    code = strip(text)
    # A namespace's name ("" when anonymous), or None for any other brace.
    stack = []
    found = []

    def scope():
        return None if any(s is None for s in stack) else list(stack)

    for m in _TOKEN.finditer(code):
        line = line_of(code, m.start())
        if m.group("namespace"):
            names = [p.strip() for p in (m.group("ns") or "").split("::") if p.strip()]
            where = scope()
            if where is not None:
                found.append(("namespace", "::".join(names), where, line))
            stack.append("::".join(names))
        elif m.group("definition"):
            where = scope()
            if where is not None:
                found.append(("definition", m.group("defname"), where, line))
            stack.append(None)
        elif m.group("enum"):
            where = scope()
            if where is not None:
                kind = "definition" if m.group("enumend") == "{" else "forward"
                found.append((kind, m.group("enumname"), where, line))
            if m.group("enumend") == "{":
                stack.append(None)
        elif m.group("forward"):
            where = scope()
            if where is not None:
                found.append(("forward", m.group("fwdname"), where, line))
        elif m.group("open"):
            stack.append(None)
        elif m.group("close") and stack:
            stack.pop()
    return found
