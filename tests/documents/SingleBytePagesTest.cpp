// SPDX-License-Identifier: GPL-3.0-or-later
// Pages in older single-byte character sets in real document windows: the set chosen from the bytes, shown in the
// title, typed, pasted, reopened in another; every byte saved back as it was read.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <string>

#include "app/MainWindow.h"
#include "common/Charsets.h"
#include "documents/Documents.h"
#include "documents/FileChanges.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"
#include "support/OrvelFixture.h"

namespace documents {

using framework::Answer;
using framework::MessageButtons;
using framework::MessageIcon;
using testsupport::PromptCall;
using testsupport::readBytes;
using testsupport::settle;
using testsupport::writeBytes;
namespace cmd = framework::cmd;

namespace {

using common::Charset;

std::string everyByte() {
    std::string s;
    for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
    return s;
}

// A character typed as the keyboard gives it, through the control's own key handling.
void typeCharacter(editor::EditorControl& ed, char32_t c) {
    const QString text = QString::fromUcs4(&c, 1);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(&ed, &press);
}

}  // namespace

class SingleBytePagesTest : public testsupport::OrvelFixture {
protected:
    void SetUp() override {
        testsupport::OrvelFixture::SetUp();
        ASSERT_TRUE(startOrvel());
    }
    Document& open(const std::string& name, const std::string& bytes) {
        const std::string path = folder.path() + name;
        writeBytes(path, bytes);
        Document* d = documents().openDocument(path);
        EXPECT_NE(d, nullptr) << path;
        settle();
        return *d;
    }
    QString titleOf(const Document& d) const { return windows().subWindowOf(d.window())->windowTitle(); }
};

// Every set a page may name: found from its meta tag, named in the window's
// title, every byte value shown and saved back as it was read; a character of
// the set typed goes in as its one byte.
TEST_F(SingleBytePagesTest, EverySetOpensFromItsMetaAndSavesEveryByteBack) {
    for (const Charset set : common::allCharsets()) {
        if (!common::isSingleByte(set)) continue;
        const std::string name(common::charsetName(set));
        SCOPED_TRACE(name);
        const std::string bytes =
            "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=" + name + "\">\n" + everyByte() + "\n";
        Document& d = open("page.htm", bytes);
        EXPECT_EQ(d.charset(), set);
        EXPECT_EQ(titleOf(d).toStdString(), "page.htm [" + name + "]");
        EXPECT_EQ(textOf(d), bytes);
        EXPECT_FALSE(modified(d));
        dispatch(cmd::Save);
        EXPECT_EQ(readBytes(d.fileName()), bytes);

        // The highest byte of a letter in the set, typed as that letter.
        const auto& characters = common::charsetCharacters(set);
        int byte = 0xFF;
        while (!common::definesByte(set, static_cast<unsigned char>(byte)) ||
               !QChar(characters[static_cast<std::size_t>(byte)]).isLetter())
            --byte;
        const char16_t character = characters[static_cast<std::size_t>(byte)];
        d.goTo(d.length());
        typeCharacter(d.control(), character);
        EXPECT_EQ(textOf(d), bytes + static_cast<char>(byte));
        dispatch(cmd::Save);
        EXPECT_EQ(readBytes(d.fileName()), bytes + static_cast<char>(byte));
        ASSERT_TRUE(documents().closeDocument(d));
    }
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(SingleBytePagesTest, TheSetFollowsTheBytesAndTheKindOfDocument) {
    const struct {
        const char* name;
        std::string bytes;
        Charset set;
        const char* title;
    } rows[] = {
        {"utf8.htm", "<meta charset=iso-8859-2>caf\xC3\xA9", Charset::Utf8, "utf8.htm"},
        {"named.html", "<meta charset=\"koi8-u\">\xE1", Charset::Koi8U, "named.html [KOI8-U]"},
        {"unnamed.htm", "<p>caf\xE9", Charset::Windows1252, "unnamed.htm [windows-1252]"},
        {"plain.txt", "<meta charset=iso-8859-2>\xB1", Charset::Windows1252, "plain.txt [windows-1252]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Document& d = open(row.name, row.bytes);
        EXPECT_EQ(d.charset(), row.set);
        EXPECT_EQ(titleOf(d).toStdString(), row.title);
        EXPECT_EQ(textOf(d), row.bytes);
    }
}

// A character the set cannot hold goes in as nothing: typed, it is refused
// (with a beep); pasted, what fits goes in and a message names the first that
// does not.
TEST_F(SingleBytePagesTest, CharactersTheSetLacksAreRefused) {
    Document& d = open("old.htm", "caf\xE9 ");
    ASSERT_EQ(d.charset(), Charset::Windows1252);
    QSignalSpy refused(&d, &Document::charactersRefused);
    d.goTo(d.length());
    typeCharacter(d.control(), U'\u03A9');  // Ω
    typeCharacter(d.control(), U'\u20AC');  // €, which windows-1252 holds
    EXPECT_EQ(textOf(d), "caf\xE9 \x80");
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused[0][0].toString(), QString::fromUtf8("\xCE\xA9"));
    EXPECT_FALSE(refused[0][1].toBool());
    EXPECT_TRUE(prompter.calls.empty()) << "typing only beeps";

    QApplication::clipboard()->setText(
        QString::fromUtf8(" na\xC3\xAFve \xE2\x86\x92 \xCE\xA9 \xF0\x9F\x98\x80 \xE2\x80\x9Cok\xE2\x80\x9D"));
    prompter.answer(Answer::Ok);
    dispatch(cmd::Paste);
    EXPECT_EQ(textOf(d), "caf\xE9 \x80 na\xEFve    \x93ok\x94");
    ASSERT_EQ(prompter.calls.size(), 1u);
    const PromptCall& box = prompter.last();
    EXPECT_EQ(box.title, "Orvel v 3");
    EXPECT_EQ(box.text, "Characters that windows-1252 cannot hold were left out of the pasted text, the first of them "
                        "\"\xE2\x86\x92\" (U+2192).");
    EXPECT_EQ(box.icon, MessageIcon::Information);
    EXPECT_EQ(box.buttons, MessageButtons::Ok);
    // One Undo takes the whole paste back.
    d.undo();
    EXPECT_EQ(textOf(d), "caf\xE9 \x80");
}

// A wrong guess is put right from File > View: the same bytes shown in
// another set; the file, the text, its changes and Undo stay as they were.
TEST_F(SingleBytePagesTest, ReopenShowsTheSameBytesInAnotherSet) {
    const std::string bytes = "caf\xC3\xA9 \xE9";
    Document& d = open("guess.txt", bytes);
    ASSERT_EQ(d.charset(), Charset::Windows1252);
    d.goTo(0);
    typeCharacter(d.control(), U'x');
    const struct {
        int id;
        const char* caption;
        Charset set;
        const char* title;
    } rows[] = {
        {cmd::ReopenAsLatin1, "Reopen as ISO-8859-1", Charset::Iso8859_1, "guess.txt [ISO-8859-1]"},
        {cmd::ReopenAsUtf8, "Reopen as UTF-8", Charset::Utf8, "guess.txt"},
        {cmd::ReopenAsWindows1252, "Reopen as windows-1252", Charset::Windows1252, "guess.txt [windows-1252]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.caption);
        ASSERT_NE(window().action(row.id), nullptr);
        EXPECT_EQ(window().action(row.id)->text().toStdString(), row.caption);
        window().action(row.id)->trigger();
        EXPECT_EQ(d.charset(), row.set);
        EXPECT_EQ(titleOf(d).toStdString(), row.title);
        EXPECT_EQ(textOf(d), "x" + bytes);
        EXPECT_TRUE(modified(d));
        EXPECT_EQ(readBytes(d.fileName()), bytes);
    }
    d.undo();
    EXPECT_EQ(textOf(d), bytes);
    EXPECT_FALSE(modified(d));
    // A reload after another program's change keeps the set the user chose.
    window().action(cmd::ReopenAsLatin1)->trigger();
    writeBytes(d.fileName(), "other \xE9\xE9 bytes");
    prompter.answer(Answer::Reload);
    documents().fileChanges().checkAll();
    EXPECT_EQ(textOf(d), "other \xE9\xE9 bytes");
    EXPECT_EQ(d.charset(), Charset::Iso8859_1);
    EXPECT_EQ(prompter.calls.size(), 1u);
}

}  // namespace documents
