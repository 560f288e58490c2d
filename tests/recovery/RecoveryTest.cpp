// SPDX-License-Identifier: GPL-3.0-or-later
// Recovery records in a running editor: kept while a document has unsaved changes, offered back at the next start.
#include <QMdiSubWindow>
#include <QTest>
#include <filesystem>

#include "app/Startup.h"
#include "common/SafeFile.h"
#include "documents/Document.h"
#include "documents/Documents.h"
#include "editor/Editor.h"
#include "framework/CommandIds.h"
#include "recovery/OrphanRecords.h"
#include "recovery/Recovery.h"
#include "support/DocumentFixture.h"
#include "support/OrvelFixture.h"

namespace recovery {

using namespace std::string_literals;

namespace {

std::string allByteValues() {
    std::string s;
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s;
}

// The texts of the records in `folder`, read as the next start would.
std::multiset<std::string> recordTexts(const std::string& folder) {
    std::multiset<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        recovery::RecoveredText text;
        if (recovery::readRecord(testsupport::readBytes(e.path()), text) == recovery::RecordFault::None)
            out.insert(text.text);
        else
            out.insert("unreadable " + e.path().string());
    }
    return out;
}

// Runs the pending journal steps of every document and waits until the writer has written them.
void flush(documents::Documents& documents, recovery::RecoveryKeeper& keeper) {
    testsupport::settle();
    for (documents::Document* d : documents.all())
        if (auto* rec = keeper.recordingOf(*d)) rec->settle();
    keeper.writer().flush();
}

void undo(documents::Document& d) {
    d.undo();
    testsupport::settle();
}

// The keeper on documents without windows.
class RecoveryOnDocumentsTest : public testsupport::DocumentFixture {
protected:
    void SetUp() override {
        testsupport::DocumentFixture::SetUp();
        recoveryFolder = folder.path() + "state/orvel/recovery";
        site = folder.path() + "site/";
        std::filesystem::create_directories(site);
        keeper = recovery::installRecovery(*documents, prompter, recoveryFolder);
    }
    void TearDown() override {
        keeper.reset();
        testsupport::DocumentFixture::TearDown();
    }
    std::string file(const std::string& name, const std::string& bytes) {
        testsupport::writeBytes(site + name, bytes);
        return site + name;
    }
    void flush() { recovery::flush(*documents, *keeper); }
    std::multiset<std::string> recordTexts() const { return recovery::recordTexts(recoveryFolder); }

    std::string recoveryFolder;
    std::string site;
    std::unique_ptr<recovery::RecoveryKeeper> keeper;
};

class RecoveryTest : public testsupport::OrvelFixture {
protected:
    void SetUp() override {
        testsupport::OrvelFixture::SetUp();
        settings.recoveryFolder = folder.path() + "state/orvel/recovery";
        site = folder.path() + "site/";
        std::filesystem::create_directories(site);
    }

    std::string file(const std::string& name, const std::string& bytes) {
        testsupport::writeBytes(site + name, bytes);
        return site + name;
    }

    void flush() { recovery::flush(documents(), *orvel->recovery()); }
    std::multiset<std::string> recordTexts() const { return recovery::recordTexts(settings.recoveryFolder); }

    // A record as a program that ended would have left it: made on `base`,
    // with one insertion at the start.
    void leaveRecord(const std::string& name, const recovery::RecordInfo& info, const std::string& base,
                     const std::string& inserted, bool madeOnFile = true) {
        recovery::RecordHeader h;
        h.info = info;
        h.basis.madeOnFile = madeOnFile;
        h.basis.digestKnown = madeOnFile;
        h.basis.digest = recovery::digestOf(base);
        h.lastChangeMs = 1766400000000;  // 2025-12-22
        std::string bytes = recovery::encodeHeader(h, base) + base;
        recovery::appendInsert(bytes, 1766400001000, 0, inserted);
        std::filesystem::create_directories(settings.recoveryFolder);
        const std::string path = settings.recoveryFolder + "/" + name + ".orvr";
        testsupport::writeBytes(path, bytes);
        ::chmod(path.c_str(), 0600);
    }

    documents::Document& editorOf(std::size_t i) const { return documents().at(i); }

    std::string site;
};

TEST_F(RecoveryOnDocumentsTest, ARecordIsKeptWhileTextIsUnsavedAndGoesWithSaveUndoAndNo) {
    const std::string page = file("page.htm", "<P>saved</P>");
    ASSERT_TRUE(documents->openDocument(page));
    documents::Document& d = documents->at(0);
    editor::EditorControl& ed = d.control();
    EXPECT_EQ(ed.send(QsciScintillaBase::SCI_GETMODEVENTMASK),
              QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE)
        << "only the notifications the accessibility support ignores";
    flush();
    EXPECT_TRUE(recordTexts().empty()) << "no record for a document just opened";
    // A file that fails to load leaves no document, so nothing to record.
    prompter.answer(framework::Answer::Ok);
    EXPECT_FALSE(documents->openDocument(site + "missing.htm"));
    EXPECT_EQ(documents->size(), 1u);

    // Real key presses, a deletion, a replacement through a target, undo and redo.
    ed.send(QsciScintillaBase::SCI_DOCUMENTEND);
    QTest::keyClicks(&ed, "abc");
    QTest::keyClick(&ed, Qt::Key_Backspace);
    ed.send(QsciScintillaBase::SCI_SETTARGETRANGE, 0, 3);
    ed.sendPointer(QsciScintillaBase::SCI_REPLACETARGET, 4, "\0\xff\xc3("s.data());
    undo(d);
    d.redo();
    flush();
    EXPECT_EQ(recordTexts(), (std::multiset<std::string>{d.text()}));
    EXPECT_EQ(d.text(), "\0\xff\xc3(saved</P>ab"s);
    EXPECT_EQ(std::filesystem::directory_iterator(site)->path(), page) << "nothing is written beside the document";

    EXPECT_TRUE(documents->saveDocument(d));
    flush();
    EXPECT_TRUE(recordTexts().empty()) << "saved";

    QTest::keyClicks(&ed, "x");
    flush();
    EXPECT_EQ(recordTexts().size(), 1u);
    undo(d);
    flush();
    EXPECT_TRUE(recordTexts().empty()) << "undone to the save point";

    QTest::keyClicks(&ed, "y");
    documents::Document& added = documents->newDocument();
    QTest::keyClicks(&added.control(), "new");
    flush();
    EXPECT_EQ(recordTexts().size(), 2u);
    prompter.answer(framework::Answer::No);
    prompter.answer(framework::Answer::No);
    EXPECT_TRUE(documents->closeAllDocuments());
    flush();
    EXPECT_TRUE(recordTexts().empty()) << "No to the save question on Close All";
    EXPECT_EQ(testsupport::readBytes(page), "\0\xff\xc3(saved</P>ab"s);
}

TEST_F(RecoveryTest, YesGivesBackEveryTextUnderItsNameAndKindMarkedModified) {
    const std::string saved = "<P>on disk</P>";
    const std::string page = file("page.htm", saved);
    const std::string other = file("other.txt", "plain");
    leaveRecord("a", {page, 1, false}, saved, allByteValues());
    leaveRecord("b", {folder.path() + "Untitled.txt", 1, true}, "", "<B>new\0page"s, false);
    leaveRecord("c", {other, 1, false}, "plain", "was text, now html: ");
    leaveRecord("d", {page, 1, false}, saved, "a second record of the page: ");
    prompter.answer(framework::Answer::Yes);
    ASSERT_TRUE(startOrvel({page}));
    ASSERT_EQ(prompter.calls.size(), 1u);
    const testsupport::PromptCall& q = prompter.calls[0];
    EXPECT_EQ(q.title, "Recover Unsaved Changes");
    EXPECT_EQ(q.icon, framework::MessageIcon::Question);
    EXPECT_EQ(q.buttons, framework::MessageButtons::YesNoCancel);
    EXPECT_NE(q.text.find(page + " (changed "), std::string::npos) << q.text;
    EXPECT_NE(q.text.find("\nUntitled (changed "), std::string::npos) << q.text;
    EXPECT_NE(q.text.find(other + " (changed "), std::string::npos) << q.text;

    // The file named on the command line opened first and took its text as one Undo step.
    ASSERT_EQ(documents().size(), 4u);
    documents::Document& opened = documents().at(0);
    EXPECT_EQ(opened.fileName(), page);
    EXPECT_EQ(textOf(editorOf(0)), allByteValues() + saved);
    EXPECT_TRUE(modified(opened));
    undo(documents().at(0));
    EXPECT_EQ(textOf(editorOf(0)), saved);
    EXPECT_FALSE(modified(opened)) << "Undo shows the file as saved";

    // The others in windows of their own, in the order they were changed.
    const documents::Document& untitled = documents().at(1);
    EXPECT_EQ(untitled.fileName(), folder.path() + "Untitled.txt");
    EXPECT_TRUE(untitled.needsName());
    EXPECT_EQ(untitled.kind(), documents::DocumentKind::Html);
    EXPECT_TRUE(editorOf(1).control().colouredAsHtml());
    EXPECT_EQ(textOf(editorOf(1)), "<B>new\0page"s);
    const documents::Document& plain = documents().at(2);
    EXPECT_EQ(plain.fileName(), other);
    EXPECT_FALSE(plain.needsName());
    EXPECT_EQ(plain.kind(), documents::DocumentKind::Html);
    EXPECT_EQ(windows().subWindowOf(plain.window())->windowTitle(), "other.txt");
    EXPECT_EQ(textOf(editorOf(2)), "was text, now html: plain");
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_TRUE(modified(documents().at(i)));
        undo(documents().at(i));
        EXPECT_TRUE(modified(documents().at(i))) << "Undo neither empties the window nor makes it saved";
    }
    EXPECT_EQ(textOf(editorOf(2)), "was text, now html: plain");
    // A second record of the same file gets a window of its own under the file's name.
    EXPECT_EQ(documents().at(3).fileName(), page);
    EXPECT_EQ(textOf(editorOf(3)), "a second record of the page: " + saved);

    // The files are untouched until saved; the old records made way for new ones.
    EXPECT_EQ(testsupport::readBytes(page), saved);
    EXPECT_EQ(testsupport::readBytes(other), "plain");
    flush();
    EXPECT_EQ(recordTexts(), (std::multiset<std::string>{"<B>new\0page"s, "was text, now html: plain",
                                                         "a second record of the page: " + saved}));
    prompter.answer(framework::Answer::No);
    EXPECT_TRUE(documents().closeDocument(documents().at(3)));
    testsupport::settle();
    EXPECT_TRUE(documents().saveDocument(documents().at(2)));
    EXPECT_EQ(testsupport::readBytes(other), "was text, now html: plain");
}

TEST_F(RecoveryTest, AFileChangedSinceGivesItsTextBackUntitled) {
    const std::string page = file("page.htm", "changed by another program");
    leaveRecord("a", {page, 1, false}, "<P>as it was</P>", "mine ");
    prompter.answer(framework::Answer::Yes);
    ASSERT_TRUE(startOrvel());
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_NE(prompter.calls[0].text.find(page + " (changed "), std::string::npos);
    EXPECT_NE(prompter.calls[0].text.find("its file has changed since, so the text opens as a new Untitled document"),
              std::string::npos)
        << prompter.calls[0].text;
    ASSERT_EQ(documents().size(), 1u);
    EXPECT_EQ(documents().at(0).fileName(), settings.documentFolder + "Untitled.txt");
    EXPECT_TRUE(documents().at(0).needsName());
    EXPECT_EQ(documents().at(0).kind(), documents::DocumentKind::Html);
    EXPECT_EQ(textOf(editorOf(0)), "mine <P>as it was</P>");
    EXPECT_EQ(testsupport::readBytes(page), "changed by another program");
}

TEST_F(RecoveryTest, NoDiscardsCancelKeepsAndAnEmptyFolderAsksNothing) {
    const std::string page = file("page.htm", "saved");
    for (const framework::Answer a : {framework::Answer::Cancel, framework::Answer::No}) {
        leaveRecord("a", {page, 0, false}, "saved", "unsaved ");
        const std::string before = testsupport::readBytes(settings.recoveryFolder + "/a.orvr");
        prompter.answer(a);
        ASSERT_TRUE(startOrvel());
        EXPECT_EQ(documents().size(), 0u);
        if (a == framework::Answer::Cancel)
            EXPECT_EQ(testsupport::readBytes(settings.recoveryFolder + "/a.orvr"), before) << "kept for the next start";
        else
            EXPECT_FALSE(testsupport::fileExists(settings.recoveryFolder + "/a.orvr"));
        orvel.reset();
        testsupport::settle();
    }
    EXPECT_EQ(prompter.calls.size(), 2u);
    ASSERT_TRUE(startOrvel()) << "nothing left: no question (the prompter fails an unscripted one)";
    EXPECT_EQ(testsupport::readBytes(page), "saved");
}

TEST_F(RecoveryTest, AFolderThatCannotBeUsedIsSaidOnceAndEditingGoesOn) {
    std::filesystem::create_directories(folder.path() + "state");
    testsupport::writeBytes(folder.path() + "state/orvel", "a file where a folder should be");
    ASSERT_TRUE(startOrvel());
    prompter.answer(framework::Answer::Ok);
    for (int i = 0; i < 3; ++i) {
        documents().newDocument();
        QTest::keyClicks(activeEditor(), "typed");
        flush();
        testsupport::settle();
    }
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0].title, "Orvel3 Error");
    EXPECT_EQ(prompter.calls[0].text,
              "Unsaved changes cannot be kept for recovery\n" + folder.path() + "state/orvel is not a folder");
    EXPECT_EQ(textOf(*activeEditor()), "typed");
    for (std::size_t i = 0; i < 3; ++i) documents().at(i).markSaved();
}

}  // namespace

}  // namespace recovery
