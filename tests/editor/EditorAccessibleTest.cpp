// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology reads of an editor, whenever it arrives, and the events it hears.
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QKeyEvent>
#include <QTest>
#include <vector>

#include "documents/Documents.h"
#include "editor/AccessibleText.h"
#include "editor/Editor.h"
#include "editor/Utf16Text.h"
#include "support/OrvelFixture.h"

namespace editor {

namespace {

using Sci = QsciScintillaBase;

// Checks what an accessibility client can read from an editor and which events it hears while the
// text changes. The fixture starts the application and installs a sink that appends each event of
// interest to one shared vector, which the tests clear just before the keys they want to observe.
// A page is written to disk and opened as a document, and its accessible interface is then
// compared with the control's own messages and with the utf16 helpers. The control counts
// positions in bytes while the accessible side counts UTF-16 units, and many of the expected
// numbers rest on that difference.
struct Heard {
    QAccessible::Event type;
    int offset;
    QString text;
};
// Lives at namespace scope because the sink is a plain function with no object to write to. It
// outlasts a single test, so SetUp empties it.
std::vector<Heard> heard;

// What a screen reader hears: the text and caret events of the editors.
void record(QAccessibleEvent* e) {
    // The event type decides which subclass the static_cast may name, so a new case must pair the
    // two correctly. Other event types are dropped, which lets a test compare the whole list
    // exactly.
    switch (e->type()) {
    case QAccessible::TextInserted: {
        auto* t = static_cast<QAccessibleTextInsertEvent*>(e);
        heard.push_back({e->type(), t->changePosition(), t->textInserted()});
        break;
    }
    case QAccessible::TextRemoved: {
        auto* t = static_cast<QAccessibleTextRemoveEvent*>(e);
        heard.push_back({e->type(), t->changePosition(), t->textRemoved()});
        break;
    }
    case QAccessible::TextCaretMoved:
        heard.push_back({e->type(), static_cast<QAccessibleTextCursorEvent*>(e)->cursorPosition(), {}});
        break;
    case QAccessible::TextSelectionChanged: {
        auto* t = static_cast<QAccessibleTextSelectionEvent*>(e);
        // Heard has room for one offset, so the end of the selection travels as decimal text: a
        // selection from 16 to 17 is kept as offset 16 and text "17".
        heard.push_back({e->type(), t->selectionStart(), QString::number(t->selectionEnd())});
        break;
    }
    default:
        break;
    }
}

// Lines with characters of every width and bytes of no character.
const std::string page =
    std::string("plain line\r\n") + "caf\xC3\xA9 \xE2\x82\xAC 5\n" + "smile \xF0\x9F\x98\x80 end\n" +
    "bad \xFF\x80 bytes \xE2\x82 cut \xEF\xBF\xBE\xF0\x9F\xBF\xBF\n" + std::string("nul \0 byte\n", 11) + "last";

// Gives null when the editor has no accessible interface or that interface offers no text. Qt's
// cache owns the interface, so callers must not delete it.
QAccessibleTextInterface* textInterfaceOf(EditorControl& ed) {
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(&ed);
    return i ? i->textInterface() : nullptr;
}

}  // namespace

class EditorAccessibleTest : public testsupport::OrvelFixture {
protected:
    void SetUp() override {
        testsupport::OrvelFixture::SetUp();
        ASSERT_TRUE(startOrvel());
        // Emptied before the sink goes in, so that entries left by an earlier test do not shift
        // the indices compared here.
        heard.clear();
        editor::setAccessibilityEventSink(record);
    }
    void TearDown() override {
        // The active flag is global to the process; resetting it here keeps a test that stopped at
        // a failed assertion from changing the starting state of the next one.
        QAccessible::setActive(false);
        editor::setAccessibilityEventSink(nullptr);
        testsupport::OrvelFixture::TearDown();
    }
    // The bytes shown in UTF-8 (bytes of no character among them), or in `set`.
    EditorControl& open(const std::string& bytes, common::Charset set = common::Charset::Utf8) {
        testsupport::writeBytes(folder.path() + "page.txt", bytes);
        // A fatal ASSERT needs a function returning void, so a failed opening is only recorded
        // here and the function goes on.
        EXPECT_TRUE(documents().openDocument(folder.path() + "page.txt"));
        // Set after opening, so that the result does not depend on which set the opening chose for
        // these bytes.
        activeDocument()->setCharset(set, true);
        return *activeEditor();
    }
    // Sends the press straight to the control, then paints and settles, so that the events it
    // causes are in `heard` when this returns. Characters without a key of their own are sent as
    // Key_unknown with the character as text.
    void key(EditorControl& ed, Qt::Key k, const QString& text = {}, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, m, text);
        QApplication::sendEvent(&ed, &press);
        (void)ed.grab();  // the control tells of caret moves when it paints
        testsupport::settle();
    }
};

// The editor of a file given on the command line is made before the
// accessibility bridge is up; it must be readable when the bridge comes.
TEST_F(EditorAccessibleTest, AnEditorMadeBeforeAssistiveTechnologyIsReadWholeWhenItComes) {
    EditorControl& ed = open(page);
    // The control's own accessibility support counts every character before an
    // insertion or deletion it is told of after the fact: it is never told.
    const long afterTheFact = Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT | Sci::SC_PERFORMED_USER;
    EXPECT_EQ(ed.send(Sci::SCI_GETMODEVENTMASK) & afterTheFact, 0);
    // No UTF-16 index is kept while nothing listens. The same editor must gain one when
    // accessibility is switched on below, without being reopened.
    EXPECT_EQ(ed.send(Sci::SCI_GETLINECHARACTERINDEX), Sci::SC_LINECHARACTERINDEX_NONE);

    QAccessible::setActive(true);
    EXPECT_NE(ed.send(Sci::SCI_GETLINECHARACTERINDEX) & Sci::SC_LINECHARACTERINDEX_UTF16, 0);
    QAccessibleInterface* acc = QAccessible::queryAccessibleInterface(&ed);
    ASSERT_NE(acc, nullptr);
    EXPECT_EQ(acc->role(), QAccessible::EditableText);
    EXPECT_TRUE(acc->state().editable && acc->state().multiLine);
    EXPECT_EQ(acc->text(QAccessible::Name), "page.txt") << "named after its document window";
    QAccessibleTextInterface* t = acc->textInterface();
    ASSERT_NE(t, nullptr);
    ASSERT_NE(acc->editableTextInterface(), nullptr);
    const std::u16string all = utf16::text(page);
    const QString whole(reinterpret_cast<const QChar*>(all.data()), static_cast<qsizetype>(all.size()));
    EXPECT_EQ(t->characterCount(), whole.size());
    EXPECT_EQ(t->text(0, t->characterCount()), whole);
    // Only the first three lines are compared with Qt's decoder. The fourth holds malformed bytes,
    // and how many replacement characters those yield is checked separately below.
    const QString valid = QString::fromUtf8("plain line\r\ncaf\xC3\xA9 \xE2\x82\xAC 5\nsmile \xF0\x9F\x98\x80 end\n");
    EXPECT_EQ(t->text(0, static_cast<int>(valid.size())), valid) << "valid lines read as the toolkit decodes them";

    // Every character start, both ways, agrees with the control's own index at
    // each line start: the counting rule is the control's.
    for (long line = 0; line < ed.send(Sci::SCI_GETLINECOUNT); ++line) {
        const long start = ed.send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        EXPECT_EQ(ed.accessibleText().offsetOf(start), static_cast<long>(utf16::unitsOf(page.substr(0, start))))
            << line;
    }
    // The end of the text is a position too, hence <=. The break at the bottom leaves the loop
    // there, before the increment would ask for the step of an empty view.
    for (std::size_t p = 0; p <= page.size(); p += utf16::step(std::string_view(page).substr(p)).bytes) {
        const long offset = ed.accessibleText().offsetOf(static_cast<long>(p));
        EXPECT_EQ(offset, static_cast<long>(utf16::unitsOf(page.substr(0, p)))) << p;
        EXPECT_EQ(ed.accessibleText().positionOf(offset), static_cast<long>(p)) << p;
        if (p == page.size()) break;
    }

    int start = -1, end = -1;
    // 12 units for the first line, 9 for the second and 6 for "smile " make 27, so the line of the
    // face starts at 21.
    const int smile = static_cast<int>(utf16::unitsOf("plain line\r\ncaf\xC3\xA9 \xE2\x82\xAC 5\nsmile "));
    EXPECT_EQ(t->textAtOffset(smile, QAccessible::LineBoundary, &start, &end),
              QString::fromUtf8("smile \xF0\x9F\x98\x80 end\n"));
    EXPECT_EQ(start, smile - 6);
    EXPECT_EQ(t->textAtOffset(smile, QAccessible::CharBoundary, &start, &end), QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(end - start, 2) << "a surrogate pair";
    // Offset 23 falls on the "i" of "smile", so the word must be found in both directions from
    // inside it.
    EXPECT_EQ(t->textAtOffset(smile - 4, QAccessible::WordBoundary, &start, &end), "smile");
    // Each malformed byte reads as one U+FFFD, so the cut-off E2 82 gives two. The well-formed
    // noncharacters U+FFFE and U+1FFFF come through as themselves.
    EXPECT_EQ(t->textAfterOffset(smile, QAccessible::LineBoundary, &start, &end),
              QString::fromStdU16String(u"bad \uFFFD\uFFFD bytes \uFFFD\uFFFD cut \uFFFE\U0001FFFF\n"));
    EXPECT_EQ(t->textBeforeOffset(smile, QAccessible::LineBoundary, &start, &end),
              QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC 5\n"));
    // The offset equal to the character count is past the last character, where a caret at the end
    // stands; it still belongs to the last line.
    EXPECT_EQ(t->textAtOffset(t->characterCount(), QAccessible::LineBoundary, &start, &end), "last");

    EXPECT_EQ(ed.send(Sci::SCI_GETMODEVENTMASK) & afterTheFact, 0);
    QAccessible::setActive(false);
    EXPECT_EQ(ed.send(Sci::SCI_GETLINECHARACTERINDEX), Sci::SC_LINECHARACTERINDEX_NONE) << "the index goes with it";
}

TEST_F(EditorAccessibleTest, TypingIsHeardAsInsertionsRemovalsAndCaretMovesAtTheirOffsets) {
    QAccessible::setActive(true);
    EditorControl& ed = open(page);
    EXPECT_EQ(ed.send(Sci::SCI_GETMODEVENTMASK) & (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT), 0)
        << "an editor made while assistive technology listens is not told of changes after the fact either";
    ed.show();
    ed.setFocus();
    const long line2 = ed.send(Sci::SCI_POSITIONFROMLINE, 1);
    ed.send(Sci::SCI_GOTOPOS, static_cast<unsigned long>(line2 + 5));  // after "café"
    (void)ed.grab();
    testsupport::settle();
    // Drops the caret event of the jump itself, so that the list starts with the first key.
    heard.clear();
    // 12 units for the first line and 4 for "café". The byte position is 17, one more, because é
    // takes two bytes in UTF-8.
    const int at = 12 + 4;
    key(ed, Qt::Key_X, "x");
    key(ed, Qt::Key_unknown, QString::fromUtf8("\xE2\x82\xAC"));
    key(ed, Qt::Key_Backspace);
    key(ed, Qt::Key_Left, {}, Qt::ShiftModifier);
    // With `at` being 16: x goes in at 16 and the caret to 17, the euro sign goes in at 17 and the
    // caret to 18, Backspace removes it at 17, and Shift+Left selects 16 to 17. The order counts
    // as well: a text or selection event comes before the caret move that belongs to it.
    const std::vector<Heard> expected = {
        {QAccessible::TextInserted, at, "x"},
        {QAccessible::TextCaretMoved, at + 1, {}},
        {QAccessible::TextInserted, at + 1, QString::fromUtf8("\xE2\x82\xAC")},
        {QAccessible::TextCaretMoved, at + 2, {}},
        {QAccessible::TextRemoved, at + 1, QString::fromUtf8("\xE2\x82\xAC")},
        {QAccessible::TextCaretMoved, at + 1, {}},
        {QAccessible::TextSelectionChanged, at, QString::number(at + 1)},
        {QAccessible::TextCaretMoved, at, {}},
    };
    // Fatal, because the loop below indexes both lists by the expected size.
    ASSERT_EQ(heard.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(heard[i].type, expected[i].type);
        EXPECT_EQ(heard[i].offset, expected[i].offset);
        EXPECT_EQ(heard[i].text, expected[i].text);
    }
    QAccessibleTextInterface* t = textInterfaceOf(ed);
    EXPECT_EQ(t->cursorPosition(), at);
    int s = 0, e = 0;
    t->selection(0, &s, &e);
    // The selection was made leftwards, with the anchor at 17 and the caret at 16, yet it is
    // reported with the smaller offset first.
    EXPECT_EQ(std::make_pair(s, e), std::make_pair(at, at + 1));
    EXPECT_EQ(textInterfaceOf(ed)->text(at - 4, at + 1), "caf\u00E9x");
}

// In a single-byte set every byte is one character: offsets are positions, the
// text is the set's characters, and so is what is typed or given.
TEST_F(EditorAccessibleTest, APageInASingleByteSetIsReadAndEditedInItsCharacters) {
    QAccessible::setActive(true);
    const std::string bytes = "caf\xE9 \x80 \x9D\nna\xEFve \x93q\x94";
    EditorControl& ed = open(bytes, common::Charset::Windows1252);
    QAccessibleTextInterface* t = textInterfaceOf(ed);
    ASSERT_NE(t, nullptr);
    // Byte 9D has no character in this set and is expected as the private-use U+F79D, so that it
    // still counts as one character.
    const QString shown = QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC ") + QChar(0xF79D) +
                          QString::fromUtf8("\nna\xC3\xAFve \xE2\x80\x9Cq\xE2\x80\x9D");
    EXPECT_EQ(t->characterCount(), static_cast<int>(bytes.size()));
    EXPECT_EQ(t->text(0, t->characterCount()), shown);
    int start = 0, end = 0;
    EXPECT_EQ(t->textAtOffset(11, QAccessible::LineBoundary, &start, &end),
              QString::fromUtf8("na\xC3\xAFve \xE2\x80\x9Cq\xE2\x80\x9D"));
    // The first line takes 9 bytes with its line end and the second another 9, so offset 11 lies
    // in the line from 9 to 18.
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(9, static_cast<int>(bytes.size())));

    ed.show();
    ed.setFocus();
    ed.send(Sci::SCI_GOTOPOS, 3);
    (void)ed.grab();
    testsupport::settle();
    heard.clear();
    key(ed, Qt::Key_unknown, QString::fromUtf8("\xC3\xBC"));  // ü
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard[0].type, QAccessible::TextInserted);
    EXPECT_EQ(heard[0].offset, 3);
    EXPECT_EQ(heard[0].text, QString::fromUtf8("\xC3\xBC"));
    EXPECT_EQ(textOf(ed).substr(0, 5), "caf\xFC\xE9");

    // Given text: what the set holds goes in as its bytes; the rest is left out.
    QAccessibleEditableTextInterface* edit = QAccessible::queryAccessibleInterface(&ed)->editableTextInterface();
    // The euro sign goes in as 80 and é as E9, while the omega between them has no byte in this
    // set and is dropped.
    edit->insertText(0, QString::fromUtf8("\xE2\x82\xAC\xCE\xA9\xC3\xA9"));
    // The literal is split because a hex escape takes in every hex digit that follows, and c, a
    // and f are hex digits.
    EXPECT_EQ(textOf(ed).substr(0, 5), "\x80\xE9"
                                       "caf");
    // The three extra characters are the typed ü and the inserted euro sign and é.
    EXPECT_EQ(t->characterCount(), static_cast<int>(bytes.size()) + 3);
}

TEST_F(EditorAccessibleTest, TextChangedThroughTheInterfaceIsOneUndoStepEach) {
    QAccessible::setActive(true);
    EditorControl& ed = open("abc\ndef");
    QAccessibleInterface* acc = QAccessible::queryAccessibleInterface(&ed);
    QAccessibleEditableTextInterface* edit = acc->editableTextInterface();
    ASSERT_NE(edit, nullptr);
    edit->insertText(4, QString::fromUtf8("\xC3\xA9-"));
    EXPECT_EQ(textOf(ed), "abc\n\xC3\xA9-def");
    edit->replaceText(0, 3, "XY");
    EXPECT_EQ(textOf(ed), "XY\n\xC3\xA9-def");
    // Offsets 3 to 5 cover é and the hyphen, two units but three bytes, so the range has to be
    // converted before the deletion.
    edit->deleteText(3, 5);
    EXPECT_EQ(textOf(ed), "XY\ndef");
    acc->textInterface()->setCursorPosition(4);
    EXPECT_EQ(ed.send(Sci::SCI_GETCURRENTPOS), 4);
    // Newest change first. The replacement removes text and inserts text, yet a single undo must
    // take back both.
    for (const char* before : {"XY\n\xC3\xA9-def", "abc\n\xC3\xA9-def", "abc\ndef"}) {
        ed.send(Sci::SCI_UNDO);
        EXPECT_EQ(textOf(ed), before);
    }
}

}  // namespace editor
