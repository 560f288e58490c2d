// SPDX-License-Identifier: GPL-3.0-or-later
// The editing control in its single-byte mode: bytes of a set drawn, measured and copied as the characters they
// stand for, exactly as the same characters in UTF-8.
#include <gtest/gtest.h>

#include <Qsci/qscibytecharsets.h>
#include <Qsci/qscitextwidths.h>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <string>
#include <vector>

#include "common/Charsets.h"
#include "editor/Editor.h"
#include "editor/EditorSetup.h"
#include "editor/EditorText.h"
#include "framework/Settings.h"

namespace editor {

using framework::EditorSettings;

namespace {

using Sci = QsciScintillaBase;
using common::Charset;

void fill(EditorControl& c, const std::string& bytes) {
    c.send(Sci::SCI_CLEARALL);
    c.sendPointer(Sci::SCI_APPENDTEXT, bytes.size(), bytes.data());
}

QImage shown(EditorControl& c) {
    c.resize(640, 120);
    return c.grab().toImage();
}

class SingleByteSetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor::setupEditor(utf8, look);
        editor::setupEditor(bytes, look);
    }
    EditorSettings look;
    EditorControl utf8{nullptr, 1};
    EditorControl bytes{nullptr, 2};
};

}  // namespace

// The screen shows what a UTF-8 document of the same characters shows: glyphs
// in the same places, a byte the set leaves undefined as its value (as a byte
// of no character in UTF-8), a control character as its name.
TEST_F(SingleByteSetsTest, BytesLookLikeTheSameCharactersInUtf8) {
    const struct {
        Charset set;
        std::string bytes;
        std::string utf8;
    } rows[] = {
        {Charset::Windows1252, "caf\xE9 \x80 \x93quoted\x94 \x85 na\xEFve",
         "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\xA6 na\xC3\xAFve"},
        {Charset::Windows1252, "hole \x81 here", "hole \x81 here"},
        {Charset::Iso8859_1, "control \x85 next", "control \xC2\x85 next"},
        {Charset::Iso8859_2,
         "\xB1\xE6\xEA \xA3\xF3"
         "d\xBC",
         "\xC4\x85\xC4\x87\xC4\x99 \xC5\x81\xC3\xB3\x64\xC5\xBA"},
        {Charset::Koi8R, "\xF0\xD2\xC9\xD7\xC5\xD4", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {Charset::Windows1253, "\xE1\xE2\xE3 \xC1", "\xCE\xB1\xCE\xB2\xCE\xB3 \xCE\x91"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(common::charsetName(row.set)) + ": " + row.utf8);
        bytes.setCharset(row.set);
        EXPECT_EQ(bytes.send(Sci::SCI_GETCODEPAGE), 0);
        EXPECT_EQ(bytes.send(Sci::SCI_STYLEGETCHARACTERSET, Sci::STYLE_DEFAULT),
                  bytes.send(Sci::SCI_STYLEGETCHARACTERSET, 0));
        fill(bytes, row.bytes);
        fill(utf8, row.utf8);
        const QImage a = shown(utf8), b = shown(bytes);
        EXPECT_EQ(a, b);
        // The caret after the last character stands at the same place.
        const long endX = utf8.send(Sci::SCI_POINTXFROMPOSITION, 0, static_cast<long>(row.utf8.size()));
        EXPECT_EQ(bytes.send(Sci::SCI_POINTXFROMPOSITION, 0, static_cast<long>(row.bytes.size())), endX);
        EXPECT_EQ(editor::wholeText(bytes), row.bytes) << "the bytes stay as they are";
    }
    // And back to UTF-8: the bytes are read as UTF-8 again.
    bytes.setCharset(Charset::Utf8);
    EXPECT_EQ(bytes.send(Sci::SCI_GETCODEPAGE), Sci::SC_CP_UTF8);
    fill(bytes, "caf\xC3\xA9");
    fill(utf8, "caf\xC3\xA9");
    EXPECT_EQ(shown(utf8), shown(bytes));
}

// Text copied leaves as the characters the bytes stand for; text given back
// takes the bytes of the characters the set holds, and tells of the rest.
TEST_F(SingleByteSetsTest, CopiedTextIsTheSetsCharactersAndPastedTextItsBytes) {
    bytes.setCharset(Charset::Windows1252);
    fill(bytes, "\x80 caf\xE9 \x81");
    bytes.send(Sci::SCI_SELECTALL);
    bytes.send(Sci::SCI_COPY);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("\xE2\x82\xAC caf\xC3\xA9 ") + QChar(0xF781));

    std::vector<std::pair<QString, bool>> refused;
    QObject::connect(&bytes, &Sci::charactersRefused,
                     [&](const QString& r, bool fromClipboard) { refused.emplace_back(r, fromClipboard); });
    QApplication::clipboard()->setText(QString::fromUtf8("\xC5\x93uvre \xCE\xA9 \xF0\x9F\x98\x80!") + QChar(0xF781));
    bytes.send(Sci::SCI_CLEARALL);
    bytes.send(Sci::SCI_PASTE);
    EXPECT_EQ(editor::wholeText(bytes), "\x9Cuvre  !\x81");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].first, QString::fromUtf8("\xCE\xA9\xF0\x9F\x98\x80"));
    EXPECT_TRUE(refused[0].second);
}

// Measuring bytes of a set gives each byte the position of its character in
// the same text measured as UTF-8, by arithmetic or by layout.
TEST_F(SingleByteSetsTest, EachByteTakesThePositionOfItsCharacter) {
    QFont f;
    f.setFamily(QString::fromStdString(editor::shownFontFamily(look.fontName)));
    f.setPointSizeF(look.fontSize);
    QPaintDevice* pd = bytes.viewport();
    for (const Charset set : {Charset::Windows1252, Charset::Koi8R, Charset::Iso8859_8}) {
        const auto& chars = common::charsetCharacters(set);
        QString table;
        for (const char16_t c : chars) table += QChar(c);
        const qscibytecharsets::CharacterSet characters(table);
        std::string piece = "<P CLASS=\"x\">";
        for (int b = 0xC0; b < 0xD0; ++b) piece.push_back(static_cast<char>(b));
        piece += " end";
        std::string utf8;
        std::vector<std::size_t> ends;
        for (const char c : piece) {
            utf8 += std::string(characters.utf8Of(static_cast<unsigned char>(c)));
            ends.push_back(utf8.size());
        }
        qscitextwidths::AsciiAdvance known, knownToo;
        std::vector<double> p(piece.size()), q(utf8.size());
        qscitextwidths::asciiAdvance(known, f, pd);
        qscitextwidths::asciiAdvance(knownToo, f, pd);
        qscitextwidths::measureBytes(f, pd, known, characters, piece.data(), static_cast<int>(piece.size()), p.data());
        qscitextwidths::measure(f, pd, knownToo, utf8.data(), static_cast<int>(utf8.size()), q.data());
        for (std::size_t i = 0; i < piece.size(); ++i)
            EXPECT_EQ(p[i], q[ends[i] - 1]) << common::charsetName(set) << " byte " << i;
    }
}

}  // namespace editor
