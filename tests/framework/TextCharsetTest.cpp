// SPDX-License-Identifier: GPL-3.0-or-later
// The character sets dialog boxes show a document's bytes in: which bytes are UTF-8, and both sets' round trips.
#include <gtest/gtest.h>

#include <string>

#include "common/QtText.h"

namespace framework {

namespace {

TEST(TextCharsetTest, ValidUtf8IsToldFromEverythingElse) {
    const struct {
        const char* what;
        std::string bytes;
        bool valid;
    } rows[] = {
        {"empty", "", true},
        {"ASCII with a NUL", std::string("a\0b", 3), true},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"the last character", "\xF4\x8F\xBF\xBF", true},
        {"a Latin-1 letter", "caf\xE9", false},
        {"a lone continuation byte", "\x80", false},
        {"cut short at the end", "\xE2\x82", false},
        {"an overlong slash", "\xC0\xAF", false},
        {"an overlong three-byte form", "\xE0\x80\xAF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"a five-byte lead", "\xF8\x88\x80\x80\x80", false},
    };
    for (const auto& row : rows) EXPECT_EQ(common::qttext::isValidUtf8(row.bytes), row.valid) << row.what;
}

TEST(TextCharsetTest, EachSetGivesBackWhatItShows) {
    std::string every;
    for (int b = 0; b < 256; ++b) every.push_back(static_cast<char>(b));
    const common::qttext::TextCharset& latin1 = common::qttext::TextCharset::latin1();
    EXPECT_EQ(latin1.toBytes(latin1.toText(every)), every);
    // A character the set lacks is written as a page in it would hold it.
    EXPECT_EQ(latin1.toBytes(QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80")),
              "caf\xE9 &#8364; &#128512;");

    const common::qttext::TextCharset& utf8 = common::qttext::TextCharset::utf8();
    const std::string text = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
    EXPECT_EQ(utf8.toText(text), QString::fromUtf8(text.c_str()));
    EXPECT_EQ(utf8.toBytes(utf8.toText(text)), text);
}

}  // namespace

}  // namespace framework
