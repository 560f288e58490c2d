#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes src/common/CharsetTables.cpp, the single-byte character sets' tables.

Each set's upper half (bytes 0x80 to 0xFF) comes from the mapping that Python's
codecs hold for it (the Unicode Consortium's mapping files); the lower half of
every set is ASCII, which the script checks. A byte a set leaves undefined is
written as 0xFFFF.

    scripts/make-charset-tables.py            rewrites the file
    scripts/make-charset-tables.py --check    fails when the file differs
"""
import codecs
import os
import sys

# In the order of common::Charset after Utf8: the codec and the set's name.
SETS = [("iso8859_%d" % n, "ISO-8859-%d" % n) for n in (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16)]
SETS += [("cp%d" % n, "windows-%d" % n) for n in range(1250, 1259)]
SETS += [("koi8_r", "KOI8-R"), ("koi8_u", "KOI8-U")]

HEADER = """// SPDX-License-Identifier: GPL-3.0-or-later
// The upper halves of the single-byte character sets (written by scripts/make-charset-tables.py; do not edit).
#include "common/CharsetTables.h"

namespace common::tables {

// Bytes 0x80 to 0xFF of each set, in the order of Charset; 0xFFFF where the set
// defines no character. Bytes 0x00 to 0x7F are ASCII in every set. Eight
// values a line, as the tables of the sets print them.
// clang-format off
const char16_t upperHalves[singleByteSets][128] = {
"""


def upper_half(codec):
    out = []
    for b in range(256):
        try:
            c = bytes([b]).decode(codec)
        except UnicodeDecodeError:
            c = None
        if b < 0x80:
            if c is None or ord(c) != b:
                sys.exit("%s: byte %02X is not ASCII" % (codec, b))
            continue
        if c is not None and len(c) != 1:
            sys.exit("%s: byte %02X stands for more than one character" % (codec, b))
        out.append(0xFFFF if c is None else ord(c))
    if len(set(v for v in out if v != 0xFFFF)) != len([v for v in out if v != 0xFFFF]):
        sys.exit("%s: two bytes stand for one character" % codec)
    return out


def render():
    text = HEADER
    for codec, name in SETS:
        values = upper_half(codec)
        text += "    // %s\n    {\n" % name
        for row in range(0, 128, 8):
            text += "        " + " ".join("0x%04X," % v for v in values[row:row + 8]) + "\n"
        text += "    },\n"
    text += "};\n// clang-format on\n\n}  // namespace common::tables\n"
    return text


def main():
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "common", "CharsetTables.cpp")
    text = render()
    if len(sys.argv) > 1 and sys.argv[1] == "--check":
        with open(target, encoding="utf-8") as f:
            if f.read() != text:
                print("src/common/CharsetTables.cpp differs from the character sets' mappings")
                return 1
        print("the tables match the mappings of %d sets" % len(SETS))
        return 0
    with open(target, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
