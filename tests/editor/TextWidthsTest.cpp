// SPDX-License-Identifier: GPL-3.0-or-later
// The editing control's text widths: printable ASCII in a fixed-pitch font is
// worked out from one advance, and every piece of text gets exactly the
// positions that a layout of the whole piece by the toolkit gives it.
#include <gtest/gtest.h>

#include <Qsci/qscitextwidths.h>
#include <QFontDatabase>
#include <random>
#include <string>
#include <vector>

#include "editor/Editor.h"
#include "editor/EditorSetup.h"
#include "framework/Settings.h"

namespace editor {

namespace {

QFont font(const QString& family, qreal points, bool bold = false, bool italic = false) {
    QFont f;
    f.setFamily(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

QString fixedFamily() { return QFontDatabase::systemFont(QFontDatabase::FixedFont).family(); }

std::vector<double> byLayout(const QFont& f, QPaintDevice* pd, const std::string& s) {
    std::vector<double> p(s.size());
    qscitextwidths::measureByLayout(f, pd, s.data(), static_cast<int>(s.size()), p.data());
    return p;
}

std::vector<double> measured(const QFont& f, QPaintDevice* pd, qscitextwidths::AsciiAdvance& known,
                             const std::string& s) {
    std::vector<double> p(s.size());
    qscitextwidths::measure(f, pd, known, s.data(), static_cast<int>(s.size()), p.data());
    return p;
}

// Pieces that text of a page is made of: plain ASCII, accented letters,
// combining marks, other scripts, wide characters, characters outside the
// basic plane, right-to-left letters and controls that are not printable.
const std::vector<std::string> pieces = {
    "<a href=\"x.htm\">",
    "text ",
    "=",
    " ",
    "AV",
    "To",
    "fi",
    "ff",
    "--",
    "==>",
    "~!@#$%^&*()_+",
    "\xc3\xa9",
    "\xc3\x9f",
    "e\xcc\x81",
    "\xcc\x88",
    "\xd0\x96\xd0\xb8",
    "\xe4\xb8\xad\xe6\x96\x87",
    "\xef\xbc\xa1",
    "\xf0\x9f\x98\x80",
    "\xf0\x9d\x90\x80",
    "\xd7\xa9\xd7\x9c",
    "\xd8\xb9\xd8\xb1\xd8\xa8",
    "\xe2\x80\xae",
    "\x7f",
    "\x01",
    "\xc2\xa0",
    "\xe2\x80\x8b",
};

class TextWidthsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The control measures on its own viewport.
        editor.resize(400, 200);
        pd = editor.viewport();
    }
    EditorControl editor{nullptr, 1};
    QPaintDevice* pd = nullptr;
};

}  // namespace

TEST_F(TextWidthsTest, OnlyFixedPitchFontsThatAdvanceEvenlyUseTheArithmetic) {
    struct Case {
        const char* what;
        QFont f;
        bool even;
    };
    const Case cases[] = {
        {"the fixed-pitch font, 10 pt", font(fixedFamily(), 10), true},
        {"the fixed-pitch font, 9.5 pt", font(fixedFamily(), 9.5), true},
        {"the fixed-pitch font, bold", font(fixedFamily(), 10, true), true},
        {"the fixed-pitch font, italic", font(fixedFamily(), 10, false, true), true},
        {"a proportional font", font("DejaVu Sans", 10), false},
        {"a serif font", font("DejaVu Serif", 12), false},
    };
    for (const Case& c : cases) {
        const qreal advance = qscitextwidths::measureAsciiAdvance(c.f, pd);
        EXPECT_EQ(advance > 0, c.even) << c.what << ": advance " << advance;
        if (advance > 0) {
            const std::string s = "<p class=\"x\">Hello, world!</p>";
            EXPECT_EQ(byLayout(c.f, pd, s).back(), static_cast<double>(s.size()) * advance) << c.what;
        }
    }
}

TEST_F(TextWidthsTest, EveryPieceGetsThePositionsOfALayoutOfTheWholePiece) {
    const QFont fonts[] = {font(fixedFamily(), 10), font(fixedFamily(), 11, true), font(fixedFamily(), 8, false, true),
                           font("DejaVu Sans", 10)};
    std::mt19937 random(7);
    for (const QFont& f : fonts) {
        // One record of what is known for all pieces, so that runs measured
        // once and kept are used again.
        qscitextwidths::AsciiAdvance known;
        qscitextwidths::asciiAdvance(known, f, pd);
        for (int round = 0; round < 400; ++round) {
            // Pieces as long as those the control measures (up to a few hundred bytes).
            std::string s;
            const int n = 1 + static_cast<int>(random() % 30);
            for (int i = 0; i < n; ++i) s += pieces[random() % pieces.size()];
            ASSERT_EQ(measured(f, pd, known, s), byLayout(f, pd, s))
                << f.family().toStdString() << " " << f.pointSizeF() << ": [" << s << "]";
        }
    }
}

TEST_F(TextWidthsTest, TheEditorsOwnFontTakesTheArithmetic) {
    // The font the editor shows when the stored one is not installed.
    editor::setupEditor(editor, framework::EditorSettings{});
    char family[256] = {};
    editor.sendPointer(QsciScintillaBase::SCI_STYLEGETFONT, QsciScintillaBase::STYLE_DEFAULT, family);
    const long points = editor.send(QsciScintillaBase::SCI_STYLEGETSIZE, QsciScintillaBase::STYLE_DEFAULT);
    EXPECT_GT(qscitextwidths::measureAsciiAdvance(font(QString::fromUtf8(family), points), pd), 0) << family;
}

}  // namespace editor
