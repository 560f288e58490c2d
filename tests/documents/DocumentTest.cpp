// SPDX-License-Identifier: GPL-3.0-or-later
// A document's operations and signals, and the collection that owns documents, without windows.
#include <QSignalSpy>
#include <random>
#include <type_traits>

#include "documents/EditorFile.h"
#include "editor/Editor.h"
#include "support/DocumentFixture.h"

namespace documents {

using namespace std::string_literals;

namespace {

using Position = Document::Position;

// What a document told of its changes, in order.
struct Told {
    std::vector<std::string> events;
    void follow(Document& d, bool after) {
        QObject::connect(&d, &Document::aboutToInsert, &d, [this](Position p, Position n) {
            events.push_back("insert " + std::to_string(p) + " " + std::to_string(n));
        });
        QObject::connect(&d, &Document::aboutToDelete, &d, [this](Position p, Position n) {
            events.push_back("delete " + std::to_string(p) + " " + std::to_string(n));
        });
        QObject::connect(&d, &Document::savePointLeft, &d, [this] { events.push_back("left"); });
        QObject::connect(&d, &Document::savePointReached, &d, [this] { events.push_back("reached"); });
        if (after)
            QObject::connect(&d, &Document::changed, &d, [this](const Document::Change& c) {
                events.push_back(std::string(c.inserted ? "inserted " : "deleted ") + std::to_string(c.position) + " " +
                                 std::to_string(c.length) + " lines " + std::to_string(c.linesAdded));
            });
    }
};

long eventMask(const Document& d) { return d.control().send(QsciScintillaBase::SCI_GETMODEVENTMASK); }

}  // namespace

class DocumentTest : public testsupport::DocumentFixture {};

TEST_F(DocumentTest, TextIsReadWholeInPiecesAndInPlaceByteForByte) {
    const std::string bytes = "a\0b\xff\r\nsecond\nthird"s;
    Document& d = newText(bytes);
    // An edit in the middle leaves the control's buffer split there.
    d.insert(4, "XY");
    const std::string now = "a\0b\xffXY\r\nsecond\nthird"s;
    EXPECT_EQ(d.length(), static_cast<Position>(now.size()));
    EXPECT_EQ(d.text(), now);
    EXPECT_EQ(d.text(1, 6), "\0b\xffXY"s);
    EXPECT_EQ(d.text(5, 5), "");
    const auto [before, after] = d.halves();
    EXPECT_EQ(std::string(before) + std::string(after), now);
    EXPECT_EQ(static_cast<Position>(before.size()), d.gap()) << "the halves meet at the gap";
    EXPECT_EQ(std::string(d.range(2, 3)), "b\xffX");
    EXPECT_EQ(std::string(d.textInPlace()), now);
    EXPECT_EQ(std::string(d.textView()), now);
}

TEST_F(DocumentTest, EachReplacementIsOneUndoStepAndPlacesTheCaretAsItSays) {
    const struct {
        const char* name;
        Position anchor, caret;  // the selection before
        std::function<void(Document&)> change;
        std::string text;
        Position caretAfter;
    } rows[] = {
        {"replace", 1, 1, [](Document& d) { d.replace(2, 5, "\0Z"s); }, "he\0Z world"s, 4},
        {"replace keeping the caret", 1, 1, [](Document& d) { d.replaceKeepingCaret(0, 0, "> "); }, "> hello world", 3},
        {"insert before the caret", 1, 1, [](Document& d) { d.insert(0, "ab"); }, "abhello world", 3},
        {"the whole text, only the stretch that differs", 1, 1, [](Document& d) { d.replaceChanged("hello, world"); },
         "hello, world", 1},
        {"replace the selection", 3, 1, [](Document& d) { d.replaceSelection("J"); }, "hJlo world", 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Document& d = newText("hello world");
        d.select(r.anchor, r.caret);
        r.change(d);
        EXPECT_EQ(d.text(), r.text);
        EXPECT_EQ(d.caret(), r.caretAfter);
        EXPECT_TRUE(d.isModified());
        ASSERT_TRUE(d.canUndo());
        d.undo();
        EXPECT_EQ(d.text(), "hello world");
        EXPECT_FALSE(d.isModified());
        EXPECT_FALSE(d.canUndo()) << "one step";
    }
    // The same whole text is no change at all.
    Document& same = newText("same");
    same.replaceChanged("same");
    EXPECT_FALSE(same.isModified());
    EXPECT_FALSE(same.canUndo());
}

TEST_F(DocumentTest, TheSavePointIsTheModifiedStateAndIsToldBothWays) {
    Document& d = newText("abc");
    Told told;
    told.follow(d, false);
    d.insert(3, "d");
    d.undo();
    d.insert(0, "x");
    d.markSaved();
    EXPECT_FALSE(d.isModified());
    d.undo();  // behind the save point: modified again
    EXPECT_TRUE(d.isModified());
    EXPECT_EQ(told.events, (std::vector<std::string>{"insert 3 1", "left", "delete 3 1", "reached", "insert 0 1",
                                                     "left", "reached", "delete 0 1", "left"}));
}

// Changes are told before they are made (what every key costs the program), and
// after the fact only while someone listens, since that costs the control a copy
// of every insertion.
TEST_F(DocumentTest, ChangesAreToldBeforeAndAfterWithWholePositions) {
    const long before = QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE;
    Document& d = newText("one\ntwo\n");
    EXPECT_EQ(eventMask(d), before);
    {
        Told told;
        told.follow(d, true);
        EXPECT_NE(eventMask(d) & QsciScintillaBase::SC_MOD_INSERTTEXT, 0);
        d.replace(4, 7, "2\n2\n");
        EXPECT_EQ(told.events, (std::vector<std::string>{"delete 4 3", "left", "deleted 4 3 lines 0", "insert 4 4",
                                                         "inserted 4 4 lines 2"}));
        QObject::disconnect(&d, &Document::changed, nullptr, nullptr);
    }
    EXPECT_EQ(eventMask(d), before) << "nobody listens after the fact any more";

    // A load is no change: no change is told while the file goes in, and it ends at the save point.
    testsupport::writeBytes(path("load.txt"), "loaded\n");
    Document& loaded = documents->newDocument();
    Told told;
    told.follow(loaded, true);
    ASSERT_EQ(documents::readEditorFile(loaded, path("load.txt")), documents::ReadResult::Loaded);
    EXPECT_EQ(told.events, std::vector<std::string>{"reached"});
    EXPECT_FALSE(loaded.isModified());
    EXPECT_FALSE(loaded.canUndo());
    EXPECT_EQ(loaded.caret(), 0);
}

TEST_F(DocumentTest, LinesAndTheLineReader) {
    Document& d = newText("abc\r\nxy\nlast");
    EXPECT_EQ(d.lineCount(), 3);
    EXPECT_EQ(d.lineOf(0), 0);
    EXPECT_EQ(d.lineOf(6), 1);
    EXPECT_EQ(d.lineOf(d.length()), 2);
    EXPECT_EQ(d.lineStart(1), 5);
    EXPECT_EQ(d.lineStart(2), 8);
    EXPECT_EQ(d.lineLength(0), 5);
    EXPECT_EQ(d.line(0), "abc\r\n");
    EXPECT_EQ(d.line(2), "last");
    EXPECT_EQ(d.lineText(1), "xy\n          ");
    EXPECT_EQ(d.lineText(3), "          ");
    EXPECT_EQ(d.lineEnd(), "\n");
}

TEST_F(DocumentTest, TextFilledAsUnsavedStaysModifiedAndUndoCannotTakeIt) {
    Document& d = documents->newDocument();
    d.fillAsUnsaved("brought \0back"s);
    EXPECT_EQ(d.text(), "brought \0back"s);
    EXPECT_TRUE(d.isModified());
    EXPECT_EQ(d.caret(), 0);
    while (d.canUndo()) d.undo();
    EXPECT_EQ(d.text(), "brought \0back"s);
    EXPECT_TRUE(d.isModified());
    EXPECT_EQ(d.charset(), common::Charset::Utf8);
    // Bytes of an older page come back in the set a file of them is read in.
    Document& page = documents->newDocument();
    page.setKind(DocumentKind::Html);
    page.fillAsUnsaved("<meta charset=iso-8859-2>\xB1");
    EXPECT_EQ(page.charset(), common::Charset::Iso8859_2);
}

TEST_F(DocumentTest, NameKindAndNeedsNameChangeOnlyThroughTheirOperations) {
    Document& d = documents->newDocument();
    EXPECT_EQ(d.fileName(), folder.path() + "Untitled.txt");
    EXPECT_TRUE(d.needsName());
    EXPECT_EQ(d.kind(), DocumentKind::Text);
    EXPECT_FALSE(d.control().colouredAsHtml());
    QSignalSpy renamed(&d, &Document::renamed);
    QSignalSpy kindChanged(&d, &Document::kindChanged);
    d.setFileName(path("page.htm"));
    d.setKind(DocumentKind::Html);
    d.setKind(DocumentKind::Html);
    EXPECT_EQ(renamed.count(), 1);
    EXPECT_EQ(kindChanged.count(), 1) << "the same kind again is no change";
    EXPECT_TRUE(d.control().colouredAsHtml());
    EXPECT_EQ(d.fileName(), path("page.htm"));
}

TEST_F(DocumentTest, TheCollectionsLookupsAndTheLifeOfItsDocuments) {
    // A const collection hands out only const documents.
    static_assert(std::is_same_v<decltype(std::declval<const Documents&>().find(13)), const Document*>);
    static_assert(std::is_same_v<decltype(std::declval<const Documents&>().at(0)), const Document&>);
    static_assert(std::is_same_v<decltype(std::declval<const Documents&>().findFile("")), const Document*>);
    QSignalSpy added(documents.get(), &Documents::added);
    QSignalSpy loaded(documents.get(), &Documents::loaded);
    Document& a = open("a.txt", "a");
    Document& b = newText("b");
    Document& c = open("A.txt", "upper");
    EXPECT_EQ(added.count(), 3);
    EXPECT_EQ(loaded.count(), 2) << "only files loaded";
    EXPECT_EQ(documents->find(14), &b);
    EXPECT_EQ(documents->find(99), nullptr);
    EXPECT_EQ(documents->findFile(path("a.txt")), &a);
    EXPECT_EQ(documents->findFile(path("A.txt")), &c) << "names compare exactly";

    // A failed load adds nothing and takes no number.
    prompter.answer(framework::Answer::Ok);
    EXPECT_EQ(documents->openDocument(path("missing.txt")), nullptr);
    EXPECT_EQ(added.count(), 3);
    EXPECT_EQ(documents->numbering().next().window, 16);

    // Closing tells the document first, then it is gone and its number free.
    std::vector<std::string> seen;
    QObject::connect(&c, &Document::closing, [&] { seen.push_back(documents->find(15) ? "still listed" : "gone"); });
    EXPECT_TRUE(documents->closeDocument(c));
    EXPECT_EQ(seen, std::vector<std::string>{"still listed"});
    EXPECT_EQ(documents->find(15), nullptr);
    EXPECT_EQ(documents->numbering().next().window, 15);
    EXPECT_EQ(documents->size(), 2u);
    EXPECT_EQ(&documents->at(0), &a);
}

// A block, a block drawn upward, a thin block and several stretches: the
// selected text, and the replacement as the control's own replaces them, the
// text's NUL bytes and all.
TEST_F(DocumentTest, ASelectionOfSeveralPiecesIsReadAndReplacedAsTheControlDoes) {
    const std::string page = "abcdef\nghijkl\nmnopqr\n";
    const struct {
        const char* name;
        std::function<void(Document&)> select;
        std::string selected;
        Position front;
    } rows[] = {
        {"a block", [](Document& d) { d.selectBlock(1, 17); }, "bc\nhi\nno", 1},
        {"a block drawn upward", [](Document& d) { d.selectBlock(17, 1); }, "bc\nhi\nno", 1},
        {"a thin block", [](Document& d) { d.selectBlock(2, 16); }, "\n\n", 2},
        {"several stretches",
         [](Document& d) {
             d.select(1, 3);
             d.addSelection(15, 17);
             d.addSelection(8, 10);
         },
         "hi", 1},
        {"one stretch", [](Document& d) { d.select(10, 8); }, "hi", 8},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Document& mine = newText(page);
        Document& control = newText(page);
        r.select(mine);
        r.select(control);
        EXPECT_EQ(mine.selectedText(), r.selected);
        EXPECT_EQ(mine.selectionFront(), r.front);
        mine.replaceSelection("<X>");
        control.control().sendPointer(QsciScintillaBase::SCI_REPLACESEL, 0, "<X>");
        EXPECT_EQ(mine.text(), control.text());
        EXPECT_EQ(mine.caret(), control.caret());
        EXPECT_EQ(mine.selectionPieces().size(), 1u);
        EXPECT_TRUE(mine.mainSelection().empty());
        mine.undo();
        EXPECT_EQ(mine.text(), page) << "one Undo step";
        // Bytes the control's own replacement would cut at a NUL go in whole.
        r.select(mine);
        mine.replaceSelection("<\0>"s);
        EXPECT_EQ(mine.text().size(), control.text().size());
    }
}

namespace {

// The line index as the control holds it: the start of every line.
std::vector<Position> lineStartsOf(const Document& d) {
    std::vector<Position> starts;
    for (Position line = 0; line < d.lineCount(); ++line) starts.push_back(d.lineStart(line));
    return starts;
}

}  // namespace

// A file read in blocks, on several threads, straight into the buffer, with its
// line starts given in one step, is the document the control makes of the same
// bytes itself: the same text and the same lines, whatever block a CR LF, a
// lone CR or a line end at the very end falls in; and it edits as one.
TEST_F(DocumentTest, AFileReadInBlocksHasTheLinesTheControlCountsItself) {
    std::vector<std::string> texts = {
        "",
        "no line end",
        "a\r\nb\rc\n\n\r\r\n",
        "\r\n\r\n\r\n\r\n",
        "\n\r\n\r",
        std::string(70, 'x') + "\r\n" + std::string(61, 'y') + "\r",
        "nul \0 and \xff bytes\r\n"s,
    };
    std::mt19937 random(7);
    for (int i = 0; i < 40; ++i) {
        std::string t(static_cast<std::size_t>(random() % 400), 'a');
        for (char& c : t) c = "\r\nab"[random() % 4];
        texts.push_back(t);
    }
    for (std::size_t n = 0; n < texts.size(); ++n) {
        const std::string& bytes = texts[n];
        Document& expected = documents->newDocument();
        expected.fillAsUnsaved(bytes);
        testsupport::writeBytes(path("f.txt"), bytes);
        for (const std::size_t block : {1, 2, 3, 7, 64, 1 << 20}) {
            for (const unsigned threads : {1u, 3u}) {
                SCOPED_TRACE("text " + std::to_string(n) + ", blocks of " + std::to_string(block) + ", threads " +
                             std::to_string(threads));
                documents::FileWork how;
                how.block = block;
                how.threads = threads;
                how.severalThreadsFrom = 0;
                Document& d = documents->newDocument();
                ASSERT_EQ(documents::readEditorFile(d, path("f.txt"), std::nullopt, nullptr, how),
                          documents::ReadResult::Loaded);
                EXPECT_EQ(d.text(), bytes);
                EXPECT_EQ(lineStartsOf(d), lineStartsOf(expected));
                EXPECT_FALSE(d.isModified());
                if (block == 3 && threads == 3) {
                    // Line ends typed into the loaded index, and taken out again.
                    Document& e = documents->newDocument();
                    e.fillAsUnsaved(bytes);
                    for (Document* x : {&d, &e}) {
                        x->insert(x->length() / 2, "\r\nmiddle\n");
                        x->insert(x->length(), "\nend");
                        x->insert(0, "\r");
                    }
                    EXPECT_EQ(d.text(), e.text());
                    EXPECT_EQ(lineStartsOf(d), lineStartsOf(e));
                    d.undo();
                    e.undo();
                    EXPECT_EQ(lineStartsOf(d), lineStartsOf(e));
                    e.markSaved();
                    documents->closeDocument(e);
                }
                d.markSaved();
                documents->closeDocument(d);
            }
        }
        expected.markSaved();
        documents->closeDocument(expected);
    }
}

// While pinned, the text is where halves() showed it: changes are refused,
// a range across the gap and the whole text are copies, and nothing moves.
TEST_F(DocumentTest, APinnedTextNeitherMovesNorChanges) {
    Document& d = newText("first half|second half");
    d.insert(10, "XY");  // the buffer is now split after the insertion
    const std::string text = "first halfXY|second half";
    {
        const Document::Pin pin(d);
        const auto [before, after] = d.halves();
        ASSERT_FALSE(before.empty());
        ASSERT_FALSE(after.empty());
        d.replace(0, 5, "changed");
        d.insert(d.length(), "more");
        EXPECT_EQ(d.text(), text) << "no change while pinned";
        EXPECT_FALSE(d.canUndo() && d.text() != text);
        EXPECT_EQ(std::string(d.range(8, 8)), text.substr(8, 8)) << "a range across the gap";
        EXPECT_EQ(std::string(d.textView()), text);
        const auto [before2, after2] = d.halves();
        EXPECT_EQ(before2.data(), before.data());
        EXPECT_EQ(after2.data(), after.data()) << "the bytes stayed where they were";
        EXPECT_EQ(std::string(before2) + std::string(after2), text);
        {
            const Document::Pin again(d);  // pins nest
        }
        d.insert(0, "x");
        EXPECT_EQ(d.text(), text) << "still pinned by the outer pin";
    }
    d.insert(0, "x");
    EXPECT_EQ(d.text(), "x" + text) << "free again";
}

}  // namespace documents
