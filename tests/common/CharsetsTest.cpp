// SPDX-License-Identifier: GPL-3.0-or-later
// The character sets: their names, their characters, and the set chosen for a file's bytes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/Charsets.h"

namespace common {

namespace {

using common::Charset;

// Checks how a file's bytes lead to a character set. Names are matched loosely, each single-byte
// set must map all 256 bytes to distinct characters and back, and UTF-8 is recognised by
// validating the bytes. On top of these, the set named in a page's head is looked up, and the
// final choice prefers valid UTF-8, then the head's set for pages, then Windows-1252.
TEST(CharsetsTest, NamesAsPagesWriteThemFindTheirSet) {
    const struct {
        const char* name;
        std::optional<Charset> set;
    } rows[] = {
        {"windows-1252", Charset::Windows1252},
        {"WINDOWS-1250", Charset::Windows1250},
        {"cp1251", Charset::Windows1251},
        {"x-cp1258", Charset::Windows1258},
        {"ISO-8859-1", Charset::Iso8859_1},
        {"iso_8859-15", Charset::Iso8859_15},
        {"iso8859-2", Charset::Iso8859_2},
        {" latin1 ", Charset::Iso8859_1},
        {"Latin9", Charset::Iso8859_15},
        {"ISO-8859-16", Charset::Iso8859_16},
        {"ISO-8859-11", Charset::Iso8859_11},
        {"koi8-r", Charset::Koi8R},
        {"KOI8U", Charset::Koi8U},
        {"utf-8", Charset::Utf8},
        {"ISO-8859-12", std::nullopt},
        {"shift_jis", std::nullopt},
        {"", std::nullopt},
    };
    // Case, outer blanks and the choice of hyphen, underscore or nothing do not matter, and
    // prefixes such as cp and x-cp are accepted. A name without a set gives no value instead of a
    // default, so the caller can tell the two apart.
    for (const auto& row : rows) EXPECT_EQ(common::charsetNamed(row.name), row.set) << row.name;
    // Every set is found by the name it shows.
    for (const Charset set : common::allCharsets()) EXPECT_EQ(common::charsetNamed(common::charsetName(set)), set);
}

TEST(CharsetsTest, EverySingleByteSetGivesEachByteACharacterOfItsOwn) {
    for (const Charset set : common::allCharsets()) {
        // UTF-8 has no table of one character per byte, so the checks below would make no sense
        // for it.
        if (!common::isSingleByte(set)) continue;
        SCOPED_TRACE(std::string(common::charsetName(set)));
        const auto& chars = common::charsetCharacters(set);
        std::set<char16_t> seen;
        int undefined = 0;
        for (int b = 0; b < 256; ++b) {
            const char16_t c = chars[static_cast<std::size_t>(b)];
            if (b < 0x80) EXPECT_EQ(c, b) << "ASCII below 0x80";
            // Two bytes sharing a character would leave byteOf with two answers, and text read and
            // written again could change its bytes.
            EXPECT_TRUE(seen.insert(c).second) << "byte " << b << " shares its character";
            EXPECT_EQ(common::byteOf(set, c), static_cast<unsigned char>(b)) << b;
            const bool defined = common::definesByte(set, static_cast<unsigned char>(b));
            // A byte the set leaves undefined gets the placeholder undefinedByteBase + b. In
            // Windows-1252 byte 0x81 has no character, so it reads as the base plus 0x81 and
            // byteOf turns that back into 0x81. Defined bytes must stay clear of their
            // placeholder.
            EXPECT_EQ(!defined, c == common::undefinedByteBase + b) << b;
            undefined += defined ? 0 : 1;
        }
        // This character lies above 16 bits. Cut down to char16_t it would be 0xF600, so byteOf
        // has to refuse it before it compares with the 16-bit tables.
        EXPECT_EQ(common::byteOf(set, U'\U0001F600'), std::nullopt);
        // The sets with holes, and how many.
        const int holes = set == Charset::Iso8859_3     ? 7
                          : set == Charset::Iso8859_6   ? 45
                          : set == Charset::Iso8859_7   ? 3
                          : set == Charset::Iso8859_8   ? 36
                          : set == Charset::Iso8859_11  ? 8
                          : set == Charset::Windows1250 ? 5
                          : set == Charset::Windows1251 ? 1
                          : set == Charset::Windows1252 ? 5
                          : set == Charset::Windows1253 ? 17
                          : set == Charset::Windows1254 ? 7
                          : set == Charset::Windows1255 ? 23
                          : set == Charset::Windows1257 ? 12
                          : set == Charset::Windows1258 ? 9
                                                        : 0;
        // A wrong count shows a table entry that was lost or filled in by mistake, which the round
        // trip above would not notice.
        EXPECT_EQ(undefined, holes);
    }
    // A few characters where the sets differ.
    EXPECT_EQ(common::byteOf(Charset::Windows1252, U'\u20AC'), 0x80);
    // The euro sign has a different byte in each set that holds it, 0x80 in Windows-1252 and 0xA4
    // here, and none at all in ISO-8859-1.
    EXPECT_EQ(common::byteOf(Charset::Iso8859_15, U'\u20AC'), 0xA4);
    EXPECT_EQ(common::byteOf(Charset::Iso8859_1, U'\u20AC'), std::nullopt);
    EXPECT_EQ(common::byteOf(Charset::Koi8R, U'\u0416'), 0xF6);  // Ж
    EXPECT_EQ(common::charsetCharacters(Charset::Windows1251)[0xC0], u'\u0410');
}

TEST(CharsetsTest, Utf8ValidationPassesAsciiRunsAndStopsAtTheFirstBadByte) {
    // A bad byte at every place around the eight-byte steps over ASCII.
    for (std::size_t at = 0; at < 20; ++at) {
        // Twenty bytes make two full eight-byte steps and a tail of four, so the loop puts the bad
        // byte inside both steps, on their borders and in the tail.
        std::string s(20, 'a');
        // 0xE9 opens a three-byte sequence, but an "a" or the end of the text follows it.
        s[at] = '\xE9';
        EXPECT_FALSE(common::isValidUtf8(s)) << at;
        // The single bad byte gives way to the two bytes of a valid character, so the text grows
        // to 21 bytes.
        s.replace(at, 1, "\xC3\xA9");
        EXPECT_TRUE(common::isValidUtf8(s)) << at;
    }
    EXPECT_TRUE(common::isValidUtf8(""));
    // The text ends after two bytes of a three-byte character, so the check has to watch the end
    // of the text as well as the byte values.
    EXPECT_FALSE(common::isValidUtf8(std::string(17, 'a') + "\xE2\x82"));
}

TEST(CharsetsTest, APageHeadNamesItsSetInAMetaTag) {
    // The padding fills the searched 4 KiB exactly. With ten blanks fewer, just "<meta char" falls
    // inside the limit, and a tag cut short like that must not count.
    const std::string pad(4096, ' ');
    const struct {
        const char* what;
        std::string page;
        std::optional<Charset> set;
    } rows[] = {
        {"charset, double quotes", "<html><head><meta charset=\"windows-1250\">", Charset::Windows1250},
        {"charset, bare and upper case", "<HEAD><META CHARSET=ISO-8859-2>", Charset::Iso8859_2},
        {"charset, single quotes, closed", "<meta charset='koi8-r'/>", Charset::Koi8R},
        {"http-equiv", "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=iso-8859-15\">",
         Charset::Iso8859_15},
        {"http-equiv, content first", "<meta content='text/html;charset=Windows-1251' http-equiv='content-type'>",
         Charset::Windows1251},
        {"other metas first", "<meta name=\"author\" content=\"charset=koi8-u\"><meta charset=latin1>",
         Charset::Iso8859_1},
        {"the first that names a set decides", "<meta charset=cp1253><meta charset=cp1254>", Charset::Windows1253},
        {"an unknown set", "<meta charset=\"shift_jis\"><meta charset=latin1>", std::nullopt},
        {"UTF-8 is no single-byte set", "<meta charset=utf-8>", std::nullopt},
        {"in a comment", "<!-- <meta charset=koi8-r> --><meta charset=cp1257>", Charset::Windows1257},
        {"not a meta tag", "<metadata charset=koi8-r>", std::nullopt},
        {"past the first 4 KiB", pad + "<meta charset=koi8-r>", std::nullopt},
        {"cut off at 4 KiB", pad.substr(10) + "<meta charset=koi8-r>", std::nullopt},
        {"none", "<html><body>caf\xE9", std::nullopt},
    };
    // The first meta tag that declares a set ends the search, even when its name is unknown or is
    // UTF-8: shift_jis followed by latin1 gives nothing. A meta with name="author" declares no
    // set, whatever its content says, so the search goes on past it.
    for (const auto& row : rows) EXPECT_EQ(common::metaCharset(row.page), row.set) << row.what;
}

TEST(CharsetsTest, TheSetOfAFileFollowsItsBytesThenItsHead) {
    const struct {
        const char* what;
        std::string bytes;
        // Says whether the bytes are a page; a meta tag counts only then.
        bool html;
        Charset set;
    } rows[] = {
        {"valid UTF-8 stays UTF-8 whatever its head says", "<meta charset=latin1>caf\xC3\xA9", true, Charset::Utf8},
        {"ASCII", "<p>plain", true, Charset::Utf8},
        {"a page in the set it names", "<meta charset=iso-8859-2>\xB1", true, Charset::Iso8859_2},
        {"a page that names none", "<p>caf\xE9", true, Charset::Windows1252},
        {"a page that names UTF-8 but is not", "<meta charset=utf-8>caf\xE9", true, Charset::Windows1252},
        {"plain text ignores a meta", "<meta charset=iso-8859-2>\xB1", false, Charset::Windows1252},
        {"plain text in UTF-8", "gr\xC3\xBC\xC3\x9F", false, Charset::Utf8},
    };
    // The bytes come first: a page that claims latin1 but holds valid UTF-8 is UTF-8, and one that
    // claims UTF-8 but holds a lone 0xE9 falls back to Windows-1252.
    for (const auto& row : rows) EXPECT_EQ(common::chooseCharset(row.bytes, row.html), row.set) << row.what;
}

}  // namespace

}  // namespace common
