// SPDX-License-Identifier: GPL-3.0-or-later
// Files past 2 GiB and 4 GiB: the control holds and shows exactly the file's bytes, and saves them back.
#include <fcntl.h>
#include <unistd.h>
#include <QAccessible>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <climits>
#include <cstdio>

#include "app/MainWindow.h"
#include "documents/Documents.h"
#include "documents/LoadBudget.h"
#include "editor/AccessibleText.h"
#include "editor/Editor.h"
#include "support/OrvelFixture.h"

namespace documents {

namespace {

using Sci = QsciScintillaBase;

// Lines of ordinary text, `count` of them, 80 bytes each with the line end.
std::string textLines(const std::string& tag, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        char line[128];
        std::snprintf(line, sizeof line, "%-9s %06d the quick brown fox jumps over the lazy dog, and on", tag.c_str(),
                      i);
        std::string l(line);
        l.resize(79, '.');
        out += l + "\n";
    }
    return out;
}

// Between the head and the tail the file is a hole (zero bytes on disk and in
// the file) with a line feed every MiB, so that no line is too long to lay out.
constexpr std::uint64_t holeLine = std::uint64_t{1} << 20;

struct LargeFile {
    std::string path;
    std::uint64_t size = 0;
    std::string head, tail;  // the first and the last bytes, written; the rest is the hole
    // The byte the file holds at `at`.
    char at(std::uint64_t p) const {
        if (p < head.size()) return head[p];
        if (p >= size - tail.size()) return tail[p - (size - tail.size())];
        return (p - head.size()) % holeLine == holeLine - 1 ? '\n' : '\0';
    }
};

bool writeAt(int fd, std::uint64_t at, const std::string& bytes) {
    return ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)) == static_cast<ssize_t>(bytes.size());
}

LargeFile makeSparse(const std::string& path, std::uint64_t size) {
    LargeFile f;
    f.path = path;
    f.size = size;
    f.head = textLines("head", 64);
    // The last line has no line end and says where the file ends.
    f.tail = "\n" + textLines("tail", 64) + "the last line of a file of " + std::to_string(size) + " bytes";
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    EXPECT_GE(fd, 0);
    bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0 && writeAt(fd, 0, f.head) &&
              writeAt(fd, size - f.tail.size(), f.tail);
    for (std::uint64_t p = f.head.size() + holeLine - 1; ok && p < size - f.tail.size(); p += holeLine)
        ok = writeAt(fd, p, "\n");
    ::close(fd);
    EXPECT_TRUE(ok) << "could not write " << path;
    return f;
}

// Compares a file with the pattern, reading it in large pieces.
std::string firstDifference(const LargeFile& f, const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return "cannot open " + path;
    std::vector<char> buf(std::size_t{16} << 20);
    std::uint64_t p = 0;
    std::string why;
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n <= 0) break;
        for (ssize_t i = 0; i < n && why.empty(); ++i, ++p)
            if (buf[static_cast<std::size_t>(i)] != f.at(p)) why = "byte " + std::to_string(p) + " differs";
        if (!why.empty()) break;
    }
    ::close(fd);
    if (why.empty() && p != f.size) why = "the file has " + std::to_string(p) + " bytes";
    return why;
}

std::string lineOf(const editor::EditorControl& ed, long line) {
    const long n = ed.send(Sci::SCI_LINELENGTH, static_cast<unsigned long>(line));
    std::string out(static_cast<std::size_t>(n), '\0');
    if (n > 0) ed.SendScintilla(Sci::SCI_GETLINE, static_cast<unsigned long>(line), out.data());
    return out;
}

// What the editor shows at the top or at the end of its document.
QImage shown(const windows::ChildWindows& windows, int window, bool atEnd) {
    QMdiSubWindow* sub = windows.subWindowOf(window);
    sub->mdiArea()->setActiveSubWindow(sub);
    auto* ed = static_cast<editor::EditorControl*>(sub->widget());
    ed->send(atEnd ? Sci::SCI_DOCUMENTEND : Sci::SCI_DOCUMENTSTART);
    // The caret blinks and is drawn only in the focused window: left out of the comparison.
    ed->send(Sci::SCI_SETCARETSTYLE, Sci::CARETSTYLE_INVISIBLE);
    testsupport::settle();
    return ed->viewport()->grab().toImage();
}

// What assistive technology was told.
std::vector<std::string> toldToAt;
void keepEvent(QAccessibleEvent* e) {
    std::string s;
    if (e->type() == QAccessible::TextCaretMoved)
        s = "caret " + std::to_string(static_cast<QAccessibleTextCursorEvent*>(e)->cursorPosition());
    else if (e->type() == QAccessible::TextInserted)
        s = "inserted " + std::to_string(static_cast<QAccessibleTextInsertEvent*>(e)->changePosition()) + " " +
            std::to_string(static_cast<QAccessibleTextInsertEvent*>(e)->textInserted().size());
    else if (e->type() == QAccessible::TextRemoved)
        s = "removed " + std::to_string(static_cast<QAccessibleTextRemoveEvent*>(e)->changePosition()) + " " +
            std::to_string(static_cast<QAccessibleTextRemoveEvent*>(e)->textRemoved().size());
    if (!s.empty()) toldToAt.push_back(s);
}

// The text is ASCII (its head, tail and the zero bytes of the hole), so a
// UTF-16 offset is the byte position. Assistive technology reaches the first
// INT_MAX units: an offset past them is told as INT_MAX, the end of what it can
// reach, and never wraps; the text up to there is the file's; a change beyond
// is not told, one across the end is told up to it.
void checkAssistiveTechnologyReach(editor::EditorControl& ed, const LargeFile& big) {
    constexpr int reach = INT_MAX;
    editor::setAccessibilityEventSink(keepEvent);
    ed.accessibleText().setActive(true);
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(&ed);
    ASSERT_NE(i, nullptr);
    QAccessibleTextInterface* t = i->textInterface();
    ASSERT_NE(t, nullptr);
    const auto expected = [&big](std::uint64_t from, std::uint64_t to) {
        QString s;
        for (std::uint64_t p = from; p < to; ++p) s += QChar(static_cast<unsigned char>(big.at(p)));
        return s;
    };
    EXPECT_EQ(t->characterCount(), reach);
    EXPECT_EQ(t->text(reach - 8, reach), expected(reach - 8, reach));
    EXPECT_EQ(t->text(reach - 8, -1), expected(reach - 8, reach)) << "to the end: the end of the reach";
    int start = 0, end = 0;
    const QString line = t->textAtOffset(reach - 1, QAccessible::LineBoundary, &start, &end);
    const std::uint64_t lineStart = static_cast<std::uint64_t>(
        ed.send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(ed.send(Sci::SCI_LINEFROMPOSITION, reach - 1))));
    EXPECT_EQ(start, static_cast<int>(lineStart));
    EXPECT_EQ(end, reach) << "a line running past the reach ends at it";
    EXPECT_TRUE(line == expected(lineStart, reach)) << "the line's text as far as the reach";
    toldToAt.clear();
    ed.send(Sci::SCI_DOCUMENTEND);
    testsupport::settle();
    EXPECT_EQ(t->cursorPosition(), reach);
    ed.sendPointer(Sci::SCI_ADDTEXT, 1, "?");
    ed.send(Sci::SCI_DELETERANGE, static_cast<unsigned long>(reach - 4), 8);
    testsupport::settle();
    t->cursorPosition();  // sends what is pending
    // Where the removal left the caret: still past the reach in a long enough
    // file, else at the removal's start.
    const long caretAfter = ed.send(Sci::SCI_GETCURRENTPOS);
    const std::string caretTold = "caret " + std::to_string(std::min<long>(caretAfter, reach));
    std::vector<std::string> changes, carets;
    for (const std::string& s : toldToAt) {
        if (s.rfind("caret ", 0) == 0) {
            EXPECT_TRUE(s == "caret " + std::to_string(reach) || s == caretTold)
                << s << ": a caret past the reach is at its end, and never wraps";
            carets.push_back(s);
        } else {
            changes.push_back(s);
        }
    }
    if (!carets.empty()) {
        EXPECT_EQ(carets.back(), caretTold) << "the caret last told is where it is";
    }
    EXPECT_FALSE(toldToAt.empty());
    EXPECT_EQ(changes, std::vector<std::string>{"removed " + std::to_string(reach - 4) + " 4"})
        << "the key beyond the reach is not told; the removal across it is, up to it";
    ed.send(Sci::SCI_UNDO);
    ed.send(Sci::SCI_UNDO);
    ed.accessibleText().setActive(false);
    editor::setAccessibilityEventSink(nullptr);
}

}  // namespace

class LargeFileTest : public testsupport::OrvelFixture, public ::testing::WithParamInterface<std::uint64_t> {};

// Each size is loaded whole and shown at both ends exactly as a small file
// holding the same first and last lines shows them; a key typed at the end and
// a save write the file back with that key.
TEST_P(LargeFileTest, TheShownTextAndTheSavedFileAreTheFilesBytes) {
    const std::uint64_t size = GetParam();
    const std::uint64_t need = loadbudget::bytesNeeded(size, holeLine) + (std::uint64_t{1} << 30);
    const auto free = loadbudget::memAvailable();
    if (!free || *free < need)
        GTEST_SKIP() << "a file of " << size << " bytes needs about " << (need >> 20)
                     << " MiB of memory; this machine has " << (free ? (*free >> 20) : 0) << " MiB free";
    ASSERT_TRUE(startOrvel());
    window().resize(1000, 900);
    testsupport::settle();
    Documents& docs = documents();
    const LargeFile big = makeSparse(folder.path() + "big.txt", size);
    const std::string small = folder.path() + "small.txt";
    testsupport::writeBytes(small, big.head + "\n" + big.tail.substr(1));

    ASSERT_TRUE(docs.openDocument(big.path));
    const int bigWindow = activeChild();
    editor::EditorControl& ed = *activeEditor();
    ASSERT_EQ(static_cast<std::uint64_t>(ed.send(Sci::SCI_GETLENGTH)), size);
    const long lines = ed.send(Sci::SCI_GETLINECOUNT);
    EXPECT_EQ(lineOf(ed, 0), big.head.substr(0, 80));
    EXPECT_EQ(lineOf(ed, lines - 1), big.tail.substr(big.tail.rfind('\n') + 1)) << "the last line, byte for byte";
    for (std::uint64_t p : {std::uint64_t{1} << 31, (std::uint64_t{1} << 31) - 1, size - 1, size - big.tail.size()})
        EXPECT_EQ(static_cast<char>(ed.send(Sci::SCI_GETCHARAT, static_cast<unsigned long>(p))), big.at(p)) << p;

    ASSERT_TRUE(docs.openDocument(small));
    const int smallWindow = activeChild();
    EXPECT_TRUE(shown(windows(), bigWindow, false) == shown(windows(), smallWindow, false))
        << "the first lines on screen";
    EXPECT_TRUE(shown(windows(), bigWindow, true) == shown(windows(), smallWindow, true)) << "the last lines on screen";

    // A key at the end and a save: the file comes back with the key added.
    windows().activate(bigWindow);
    ed.send(Sci::SCI_DOCUMENTEND);
    ed.sendPointer(Sci::SCI_ADDTEXT, 1, "!");
    ASSERT_TRUE(docs.saveDocument(*docs.find(bigWindow)));
    LargeFile typed = big;
    typed.size = size + 1;
    typed.tail += "!";
    EXPECT_EQ(firstDifference(typed, big.path), "");

    if (size > (std::uint64_t{1} << 31)) checkAssistiveTechnologyReach(ed, big);

    // Deleting nearly all of it at once: those who follow the text (colouring,
    // the recovery record, assistive technology) are told the whole length.
    Document::Position told = -1;
    QObject::connect(docs.find(bigWindow), &Document::aboutToDelete, &ed,
                     [&told](Document::Position, Document::Position length) { told = length; });
    ed.send(Sci::SCI_SETUNDOCOLLECTION, 0);
    const long whole = ed.send(Sci::SCI_GETLENGTH);
    ed.send(Sci::SCI_DELETERANGE, 1, whole - 2);
    EXPECT_EQ(told, whole - 2);
    EXPECT_EQ(ed.send(Sci::SCI_GETLENGTH), 2);
    // Declared unchanged, so that closing asks nothing; the saved file stays as checked.
    ed.send(Sci::SCI_SETSAVEPOINT);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeFileTest,
                         ::testing::Values((std::uint64_t{1} << 31) - 1, std::uint64_t{1} << 31,
                                           (std::uint64_t{1} << 31) + 1, (std::uint64_t{1} << 32) + 1),
                         [](const ::testing::TestParamInfo<std::uint64_t>& i) { return std::to_string(i.param); });

}  // namespace documents
