// SPDX-License-Identifier: GPL-3.0-or-later
// Document bytes counted and read in UTF-16 as the editing control counts characters.
#include <gtest/gtest.h>

#include <string>

#include "editor/Utf16Text.h"

namespace editor {

TEST(Utf16Text, CharactersAndStrayBytesCountAsTheControlCountsThem) {
    // Some literals are split in two because a hex escape takes in every hex digit after it: the b
    // after \xFF would become part of the number.
    const struct {
        const char* name;
        // The row with a NUL gives its length, since a bare literal would end there.
        std::string bytes;
        std::u16string text;  // what assistive technology reads; its length is the count
    } rows[] = {
        {"ASCII with a NUL and CR LF", std::string("a\0b\r\n", 5), std::u16string(u"a\0b\r\n", 5)},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u00E9\u20AC\U0001F600"},
        {"a byte that starts nothing",
         "a\xFF"
         "b",
         u"a\uFFFDb"},
        {"a lone trail byte", "\x80", u"\uFFFD"},
        {"a sequence cut short",
         "\xE2\x82"
         "a",
         u"\uFFFD\uFFFDa"},
        {"overlong forms", "\xC0\xAF\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"non-characters are characters", "\xEF\xBF\xBE\xF0\x9F\xBF\xBF", u"\uFFFE\U0001FFFF"},
        {"a four-byte lead at the very end", "x\xF0\x9F", u"x\uFFFD\uFFFD"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(utf16::text(r.bytes), r.text);
        // Counted in 16-bit units, so the row of two, three and four byte characters has 1 + 1 + 2
        // = 4 units for its 9 bytes.
        EXPECT_EQ(utf16::unitsOf(r.bytes), r.text.size());
    }
}

TEST(Utf16Text, BytesForAnOffsetStopBeforeACharacterTheyWouldSplit) {
    const std::string s = "a\xC3\xA9\xF0\x9F\x98\x80z";  // a é 😀 z: units 0 1 2-3 4
    EXPECT_EQ(utf16::bytesFor(s, 0), 0u);
    EXPECT_EQ(utf16::bytesFor(s, 1), 1u);
    EXPECT_EQ(utf16::bytesFor(s, 2), 3u);
    // Three units end between the halves of the emoji, so the answer falls back to its first byte,
    // the same as for two units.
    EXPECT_EQ(utf16::bytesFor(s, 3), 3u) << "inside the surrogate pair";
    EXPECT_EQ(utf16::bytesFor(s, 4), 7u);
    EXPECT_EQ(utf16::bytesFor(s, 5), 8u);
    // An offset past the end gives the whole length in bytes.
    EXPECT_EQ(utf16::bytesFor(s, 99), 8u);
}

}  // namespace editor
