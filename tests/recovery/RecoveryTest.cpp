// SPDX-License-Identifier: GPL-3.0-or-later
// Recovery records in a running editor: kept while a document has unsaved changes, offered back at the next start.
#include <QMdiSubWindow>
#include <QTest>
#include <filesystem>

#include "app/Startup.h"
#include "common/SafeFile.h"
#include "documents/DocumentManager.h"
#include "editor/Editor.h"
#include "framework/CommandIds.h"
#include "recovery/OrphanRecords.h"
#include "recovery/Recovery.h"
#include "support/OrvelFixture.h"

using namespace std::string_literals;

namespace {

std::string allByteValues() {
    std::string s;
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s;
}

class RecoveryTest : public OrvelFixture {
protected:
    void SetUp() override {
        OrvelFixture::SetUp();
        ctx.recoveryFolder = folder.path() + "state/orvel/recovery";
        site = folder.path() + "site/";
        std::filesystem::create_directories(site);
    }

    std::string file(const std::string& name, const std::string& bytes) {
        writeBytes(site + name, bytes);
        return site + name;
    }

    // Runs the pending journal steps and waits until the writer has written them.
    void flush() {
        settle();
        for (std::size_t i = 0; i < ctx.documents->size(); ++i)
            if (auto* rec = orvel->recovery()->recordingOf(ctx.documents->at(i).window)) rec->settle();
        orvel->recovery()->writer().flush();
    }

    // The texts of the records in the folder, read as the next start would.
    std::multiset<std::string> recordTexts() const {
        std::multiset<std::string> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(ctx.recoveryFolder, ec)) {
            recovery::RecoveredText text;
            if (recovery::readRecord(readBytes(e.path()), text) == recovery::RecordFault::None)
                out.insert(text.text);
            else
                out.insert("unreadable " + e.path().string());
        }
        return out;
    }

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
        std::filesystem::create_directories(ctx.recoveryFolder);
        const std::string path = ctx.recoveryFolder + "/" + name + ".orvr";
        writeBytes(path, bytes);
        ::chmod(path.c_str(), 0600);
    }

    EditorControl& editorOf(std::size_t i) const { return *ctx.documents->editorOf(ctx.documents->at(i)); }
    void undo(EditorControl& ed) const {
        ed.send(QsciScintillaBase::SCI_UNDO);
        settle();
    }

    std::string site;
};

TEST_F(RecoveryTest, ARecordIsKeptWhileTextIsUnsavedAndGoesWithSaveUndoNoAndExit) {
    ASSERT_TRUE(startOrvel());
    const std::string page = file("page.htm", "<P>saved</P>");
    ASSERT_TRUE(ctx.documents->openDocument(page));
    EditorControl& ed = *activeEditor();
    EXPECT_EQ(ed.send(QsciScintillaBase::SCI_GETMODEVENTMASK),
              QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE)
        << "only the notifications the accessibility support ignores";
    flush();
    EXPECT_TRUE(recordTexts().empty()) << "no record for a document just opened";
    // A file that fails to load takes its control, and the control's recording, with it.
    prompter.answer(Answer::Ok);
    EXPECT_FALSE(ctx.documents->openDocument(site + "missing.htm"));
    settle();
    EXPECT_EQ(orvel->recovery()->recordingOf(14), nullptr);

    // Real key presses, a deletion, a replacement through a target, undo and redo.
    ed.send(QsciScintillaBase::SCI_DOCUMENTEND);
    QTest::keyClicks(&ed, "abc");
    QTest::keyClick(&ed, Qt::Key_Backspace);
    ed.send(QsciScintillaBase::SCI_SETTARGETRANGE, 0, 3);
    ed.sendPointer(QsciScintillaBase::SCI_REPLACETARGET, 4, "\0\xff\xc3("s.data());
    undo(ed);
    ed.send(QsciScintillaBase::SCI_REDO);
    flush();
    EXPECT_EQ(recordTexts(), (std::multiset<std::string>{textOf(ed)}));
    EXPECT_EQ(textOf(ed), "\0\xff\xc3(saved</P>ab"s);
    EXPECT_EQ(std::filesystem::directory_iterator(site)->path(), page) << "nothing is written beside the document";

    dispatch(cmd::Save);
    flush();
    EXPECT_TRUE(recordTexts().empty()) << "saved";

    QTest::keyClicks(&ed, "x");
    flush();
    EXPECT_EQ(recordTexts().size(), 1u);
    undo(ed);
    flush();
    EXPECT_TRUE(recordTexts().empty()) << "undone to the save point";

    QTest::keyClicks(&ed, "y");
    ctx.documents->newDocument();
    QTest::keyClicks(activeEditor(), "new");
    flush();
    EXPECT_EQ(recordTexts().size(), 2u);
    prompter.answer(Answer::No);
    prompter.answer(Answer::No);
    EXPECT_TRUE(ctx.documents->closeAllDocuments());
    flush();
    EXPECT_TRUE(recordTexts().empty()) << "No to the save question on Close All";
    EXPECT_EQ(readBytes(page), "\0\xff\xc3(saved</P>ab"s);
}

TEST_F(RecoveryTest, YesGivesBackEveryTextUnderItsNameAndKindMarkedModified) {
    const std::string saved = "<P>on disk</P>";
    const std::string page = file("page.htm", saved);
    const std::string other = file("other.txt", "plain");
    leaveRecord("a", {page, 1, false}, saved, allByteValues());
    leaveRecord("b", {folder.path() + "Untitled.txt", 1, true}, "", "<B>new\0page"s, false);
    leaveRecord("c", {other, 1, false}, "plain", "was text, now html: ");
    leaveRecord("d", {page, 1, false}, saved, "a second record of the page: ");
    prompter.answer(Answer::Yes);
    ASSERT_TRUE(startOrvel({page}));
    ASSERT_EQ(prompter.calls.size(), 1u);
    const PromptCall& q = prompter.calls[0];
    EXPECT_EQ(q.title, "Recover Unsaved Changes");
    EXPECT_EQ(q.icon, MessageIcon::Question);
    EXPECT_EQ(q.buttons, MessageButtons::YesNoCancel);
    EXPECT_NE(q.text.find(page + " (changed "), std::string::npos) << q.text;
    EXPECT_NE(q.text.find("\nUntitled (changed "), std::string::npos) << q.text;
    EXPECT_NE(q.text.find(other + " (changed "), std::string::npos) << q.text;

    // The file named on the command line opened first and took its text as one Undo step.
    ASSERT_EQ(ctx.documents->size(), 4u);
    DocumentRecord& opened = ctx.documents->at(0);
    EXPECT_EQ(opened.fileName, page);
    EXPECT_EQ(textOf(editorOf(0)), allByteValues() + saved);
    EXPECT_TRUE(modified(opened));
    undo(editorOf(0));
    EXPECT_EQ(textOf(editorOf(0)), saved);
    EXPECT_FALSE(modified(opened)) << "Undo shows the file as saved";

    // The others in windows of their own, in the order they were changed.
    const DocumentRecord& untitled = ctx.documents->at(1);
    EXPECT_EQ(untitled.fileName, folder.path() + "Untitled.txt");
    EXPECT_EQ(untitled.needsName, 1);
    EXPECT_EQ(untitled.kind, DocumentKind::Html);
    EXPECT_TRUE(editorOf(1).colouredAsHtml());
    EXPECT_EQ(textOf(editorOf(1)), "<B>new\0page"s);
    const DocumentRecord& plain = ctx.documents->at(2);
    EXPECT_EQ(plain.fileName, other);
    EXPECT_EQ(plain.needsName, 0);
    EXPECT_EQ(plain.kind, DocumentKind::Html);
    EXPECT_EQ(ctx.documents->subWindowOf(plain.window)->windowTitle(), "other.txt");
    EXPECT_EQ(textOf(editorOf(2)), "was text, now html: plain");
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_TRUE(modified(ctx.documents->at(i)));
        undo(editorOf(i));
        EXPECT_TRUE(modified(ctx.documents->at(i))) << "Undo neither empties the window nor makes it saved";
    }
    EXPECT_EQ(textOf(editorOf(2)), "was text, now html: plain");
    // A second record of the same file gets a window of its own under the file's name.
    EXPECT_EQ(ctx.documents->at(3).fileName, page);
    EXPECT_EQ(textOf(editorOf(3)), "a second record of the page: " + saved);

    // The files are untouched until saved; the old records made way for new ones.
    EXPECT_EQ(readBytes(page), saved);
    EXPECT_EQ(readBytes(other), "plain");
    flush();
    EXPECT_EQ(recordTexts(), (std::multiset<std::string>{"<B>new\0page"s, "was text, now html: plain",
                                                         "a second record of the page: " + saved}));
    prompter.answer(Answer::No);
    EXPECT_TRUE(ctx.documents->closeDocument(ctx.documents->at(3)));
    settle();
    EXPECT_TRUE(ctx.documents->saveDocument(ctx.documents->at(2)));
    EXPECT_EQ(readBytes(other), "was text, now html: plain");
}

TEST_F(RecoveryTest, AFileChangedSinceGivesItsTextBackUntitled) {
    const std::string page = file("page.htm", "changed by another program");
    leaveRecord("a", {page, 1, false}, "<P>as it was</P>", "mine ");
    prompter.answer(Answer::Yes);
    ASSERT_TRUE(startOrvel());
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_NE(prompter.calls[0].text.find(page + " (changed "), std::string::npos);
    EXPECT_NE(prompter.calls[0].text.find("its file has changed since, so the text opens as a new Untitled document"),
              std::string::npos)
        << prompter.calls[0].text;
    ASSERT_EQ(ctx.documents->size(), 1u);
    EXPECT_EQ(ctx.documents->at(0).fileName, ctx.documentFolder + "Untitled.txt");
    EXPECT_EQ(ctx.documents->at(0).needsName, 1);
    EXPECT_EQ(ctx.documents->at(0).kind, DocumentKind::Html);
    EXPECT_EQ(textOf(editorOf(0)), "mine <P>as it was</P>");
    EXPECT_EQ(readBytes(page), "changed by another program");
}

TEST_F(RecoveryTest, NoDiscardsCancelKeepsAndAnEmptyFolderAsksNothing) {
    const std::string page = file("page.htm", "saved");
    for (const Answer a : {Answer::Cancel, Answer::No}) {
        leaveRecord("a", {page, 0, false}, "saved", "unsaved ");
        const std::string before = readBytes(ctx.recoveryFolder + "/a.orvr");
        prompter.answer(a);
        ASSERT_TRUE(startOrvel());
        EXPECT_EQ(ctx.documents->size(), 0u);
        if (a == Answer::Cancel)
            EXPECT_EQ(readBytes(ctx.recoveryFolder + "/a.orvr"), before) << "kept for the next start";
        else
            EXPECT_FALSE(fileExists(ctx.recoveryFolder + "/a.orvr"));
        orvel.reset();
        settle();
    }
    EXPECT_EQ(prompter.calls.size(), 2u);
    ASSERT_TRUE(startOrvel()) << "nothing left: no question (the prompter fails an unscripted one)";
    EXPECT_EQ(readBytes(page), "saved");
}

TEST_F(RecoveryTest, AFolderThatCannotBeUsedIsSaidOnceAndEditingGoesOn) {
    std::filesystem::create_directories(folder.path() + "state");
    writeBytes(folder.path() + "state/orvel", "a file where a folder should be");
    ASSERT_TRUE(startOrvel());
    prompter.answer(Answer::Ok);
    for (int i = 0; i < 3; ++i) {
        ctx.documents->newDocument();
        QTest::keyClicks(activeEditor(), "typed");
        flush();
        settle();
    }
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0].title, "Orvel3 Error");
    EXPECT_EQ(prompter.calls[0].text,
              "Unsaved changes cannot be kept for recovery\n" + folder.path() + "state/orvel is not a folder");
    EXPECT_EQ(textOf(*activeEditor()), "typed");
    for (std::size_t i = 0; i < 3; ++i) ctx.documents->markUnchanged(ctx.documents->at(i));
}

}  // namespace
