// SPDX-License-Identifier: GPL-3.0-or-later
// Files of open documents changed, replaced, moved and deleted by another program, on a real disk.
#include <fcntl.h>
#include <sys/stat.h>

#include <QApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QWidget>
#include <cstdio>
#include <string>

#include "documents/Documents.h"
#include "framework/CommandTable.h"
#include "framework/LoopGuard.h"
#include "support/ChildProcesses.h"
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

const std::string changedSince = "\nThis file has been changed by another program since it was opened here.";
const std::string replaceIt = "\nThis file has been changed by another program. Save and replace it?";
const std::string reloadOverEdits =
    "\nThe changes made here will give way to the file as it is now (Undo brings them back). Reload it?";

// The file's modification time set a minute back, as for a file written some
// time before it is opened: a later write cannot fall in the same tick of the
// clock as the one the document was read after.
void backdate(const std::string& path) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec - 60, st.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Another program writing a new file beside it and renaming it over the old one.
void replaceByRename(const std::string& path, const std::string& bytes) {
    writeBytes(path + ".tmp", bytes);
    ASSERT_EQ(std::rename((path + ".tmp").c_str(), path.c_str()), 0);
}

}  // namespace

class FileChangesTest : public testsupport::OrvelFixture {
protected:
    void SetUp() override {
        testsupport::OrvelFixture::SetUp();
        ASSERT_TRUE(startOrvel());
    }
    // A file written a while ago, opened; the check its window's activation
    // makes is done.
    Document& open(const std::string& name, const std::string& bytes) {
        const std::string path = folder.path() + name;
        writeBytes(path, bytes);
        backdate(path);
        Document* d = documents().openDocument(path);
        EXPECT_NE(d, nullptr) << path;
        settle();
        return *d;
    }
    // The user comes back to the main window from another program.
    void activateMain() {
        QEvent e(QEvent::WindowActivate);
        QApplication::sendEvent(loops.mainWindow(), &e);
        settle();
    }
    // The messages shown since the last call, as their texts.
    std::vector<std::string> asked() {
        std::vector<std::string> out;
        for (std::size_t i = seen_; i < prompter.calls.size(); ++i) out.push_back(prompter.calls[i].text);
        seen_ = prompter.calls.size();
        return out;
    }

private:
    std::size_t seen_ = 0;
};

TEST_F(FileChangesTest, AFileAnotherProgramChangedIsAskedAboutOncePerChange) {
    const struct {
        const char* what;
        void (*change)(const std::string& path);
    } rows[] = {
        {"rewritten longer", [](const std::string& p) { writeBytes(p, "<P>theirs, longer"); }},
        {"rewritten at the same size", [](const std::string& p) { writeBytes(p, "<P>THEIRS"); }},
        {"replaced by rename", [](const std::string& p) { replaceByRename(p, "<P>renamed"); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Document& d = open("page.htm", "<P>theirs");
        const std::string path = d.fileName();
        asked();
        row.change(path);
        prompter.answer(Answer::KeepMine);
        activateMain();
        ASSERT_EQ(asked(), std::vector<std::string>{path + changedSince});
        const PromptCall& box = prompter.last();
        EXPECT_EQ(box.title, "Orvel v 3");
        EXPECT_EQ(box.icon, MessageIcon::Question);
        EXPECT_EQ(box.buttons, MessageButtons::ReloadKeepMine);
        EXPECT_EQ(textOf(d), "<P>theirs");
        EXPECT_FALSE(modified(d));
        // Asked once: coming back again, or to its window, asks nothing more.
        activateMain();
        windows().activate(d.window());
        settle();
        EXPECT_TRUE(asked().empty());
        // The next change is asked about again.
        writeBytes(path, "<P>and again, once more");
        prompter.answer(Answer::KeepMine);
        activateMain();
        EXPECT_EQ(asked(), std::vector<std::string>{path + changedSince});
        ASSERT_TRUE(documents().closeDocument(d));
    }
    EXPECT_TRUE(prompter.unscripted().empty());
}

TEST_F(FileChangesTest, ATouchOrTheSameBytesWrittenAgainIsNoChange) {
    const struct {
        const char* what;
        void (*act)(const std::string& path);
    } rows[] = {
        {"touched", [](const std::string& p) { ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), nullptr, 0), 0); }},
        {"the same bytes written again", [](const std::string& p) { writeBytes(p, "<P>same"); }},
        {"the same bytes renamed over it", [](const std::string& p) { replaceByRename(p, "<P>same"); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Document& d = open("same.htm", "<P>same");
        asked();
        row.act(d.fileName());
        activateMain();
        EXPECT_TRUE(asked().empty());
        EXPECT_FALSE(modified(d));
        // A real change after it is still seen, and a save asks nothing before it.
        writeBytes(d.fileName(), "<P>different");
        prompter.answer(Answer::KeepMine);
        activateMain();
        EXPECT_EQ(asked(), std::vector<std::string>{d.fileName() + changedSince});
        ASSERT_TRUE(documents().closeDocument(d));
    }
    EXPECT_TRUE(prompter.unscripted().empty());
}

TEST_F(FileChangesTest, ReloadTakesTheFileAsOneUndoStepAndAsksFirstOverUnsavedChanges) {
    const struct {
        const char* what;
        bool edited;
        std::vector<Answer> answers;
        std::string after;  // the text after the answers
    } rows[] = {
        {"no changes here", false, {Answer::Reload}, "<P>theirs"},
        {"changes here, reloaded", true, {Answer::Reload, Answer::Yes}, "<P>theirs"},
        {"changes here, kept", true, {Answer::Reload, Answer::No}, "<P>mine"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Document& d = open("reload.htm", "<P>first");
        const std::string path = d.fileName();
        if (row.edited) setText(d, "<P>mine");
        const std::string before = textOf(d);
        asked();
        writeBytes(path, "<P>theirs");
        for (Answer a : row.answers) prompter.answer(a);
        activateMain();
        std::vector<std::string> expected = {path + changedSince};
        if (row.edited) expected.push_back(path + reloadOverEdits);
        EXPECT_EQ(asked(), expected);
        if (row.edited) EXPECT_EQ(prompter.last().buttons, MessageButtons::YesNo);
        EXPECT_EQ(textOf(d), row.after);
        if (row.after == "<P>theirs") {
            // Reloaded: as the file is now, not modified, and Undo gives the text back.
            EXPECT_FALSE(modified(d));
            d.undo();
            EXPECT_EQ(textOf(d), before);
            EXPECT_TRUE(modified(d));
            d.redo();
            EXPECT_FALSE(modified(d));
            // Saving asks nothing: the file is what was reloaded.
            dispatch(cmd::Save);
            EXPECT_TRUE(asked().empty());
        }
        d.markSaved();
        ASSERT_TRUE(documents().closeDocument(d));
    }
    EXPECT_TRUE(prompter.unscripted().empty());
}

TEST_F(FileChangesTest, ADeletedOrMovedFileLeavesItsDocumentModifiedAndSaveWritesItAgain) {
    const struct {
        const char* what;
        bool moved;
    } rows[] = {{"deleted", false}, {"moved", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Document& d = open("gone.htm", "<P>text");
        const std::string path = d.fileName();
        asked();
        if (row.moved)
            ASSERT_EQ(std::rename(path.c_str(), (path + ".moved").c_str()), 0);
        else
            ASSERT_EQ(std::remove(path.c_str()), 0);
        activateMain();
        EXPECT_TRUE(asked().empty());
        EXPECT_TRUE(modified(d));
        EXPECT_EQ(textOf(d), "<P>text");
        // Coming back again changes nothing; the save writes the file again without a question.
        activateMain();
        dispatch(cmd::Save);
        EXPECT_TRUE(asked().empty());
        EXPECT_EQ(readBytes(path), "<P>text");
        EXPECT_FALSE(modified(d));
        if (row.moved) EXPECT_EQ(readBytes(path + ".moved"), "<P>text");
        activateMain();
        EXPECT_TRUE(asked().empty());
        ASSERT_TRUE(documents().closeDocument(d));
    }
}

TEST_F(FileChangesTest, SavingOverAnotherProgramsChangeAsksFirst) {
    const struct {
        const char* what;
        Answer answer;
        bool saved;
    } rows[] = {{"Yes replaces it", Answer::Yes, true}, {"No saves nothing", Answer::No, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Document& d = open("save.htm", "<P>first");
        const std::string path = d.fileName();
        setText(d, "<P>mine");
        asked();
        writeBytes(path, "<P>theirs");
        // Saved before the user came back to the window: the question comes first.
        prompter.answer(row.answer);
        dispatch(cmd::Save);
        EXPECT_EQ(asked(), std::vector<std::string>{path + replaceIt});
        EXPECT_EQ(prompter.last().title, "Orvel v 3");
        EXPECT_EQ(prompter.last().icon, MessageIcon::Question);
        EXPECT_EQ(prompter.last().buttons, MessageButtons::YesNo);
        EXPECT_EQ(readBytes(path), row.saved ? "<P>mine" : "<P>theirs");
        EXPECT_EQ(modified(d), !row.saved);
        // Either way the change was told: coming back asks nothing more.
        activateMain();
        EXPECT_TRUE(asked().empty());
        d.markSaved();
        ASSERT_TRUE(documents().closeDocument(d));
    }
    EXPECT_TRUE(prompter.unscripted().empty());
}

TEST_F(FileChangesTest, BeforeASaveTheOtherDocumentsAreCheckedToo) {
    Document& a = open("a.htm", "<P>a");
    Document& b = open("b.htm", "<P>b");
    asked();
    writeBytes(a.fileName(), "<P>a, theirs");
    setText(b, "<P>b, mine");
    prompter.answer(Answer::KeepMine);
    windows().activate(b.window());
    dispatch(cmd::Save);
    EXPECT_EQ(asked(), std::vector<std::string>{a.fileName() + changedSince});
    EXPECT_EQ(readBytes(b.fileName()), "<P>b, mine");
    EXPECT_TRUE(prompter.unscripted().empty());
}

TEST_F(FileChangesTest, TheProgramsOwnSavesAskNothing) {
    Document& d = open("own.htm", "<P>one");
    asked();
    for (const char* text : {"<P>two", "<P>three, longer", "<P>four"}) {
        setText(d, text);
        dispatch(cmd::Save);
        activateMain();
        EXPECT_EQ(readBytes(d.fileName()), text);
    }
    // Under another name too.
    prompter.files.push_back(folder.path() + "other.htm");
    dispatch(cmd::SaveAs);
    activateMain();
    setText(d, "<P>five");
    dispatch(cmd::Save);
    activateMain();
    EXPECT_EQ(readBytes(folder.path() + "other.htm"), "<P>five");
    // The file chooser of Save As alone.
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0].kind, "save");
}

// A document that takes another name (a text page made HTML, a recovered
// text) knows nothing yet of the file under that name: a file there is no
// change of another program, and the save writes over it; from then on that
// file is the document's.
TEST_F(FileChangesTest, UnderANewNameTheFileThereIsNoChangeUntilItIsSaved) {
    Document& d = open("notes.txt", "<P>mine");
    const std::string other = folder.path() + "notes.htm";
    writeBytes(other, "<P>another page");
    backdate(other);
    asked();
    d.setFileName(other);
    activateMain();
    EXPECT_TRUE(asked().empty());
    dispatch(cmd::Save);
    EXPECT_TRUE(asked().empty());
    EXPECT_EQ(readBytes(other), "<P>mine");
    writeBytes(other, "<P>theirs");
    prompter.answer(Answer::KeepMine);
    activateMain();
    EXPECT_EQ(asked(), std::vector<std::string>{other + changedSince});
}

TEST_F(FileChangesTest, ChangesMadeWhileADialogIsOpen) {
    // While the Reload question is open the file changes again: Reload takes it as it is then.
    Document& d = open("during.htm", "<P>first");
    const std::string path = d.fileName();
    asked();
    writeBytes(path, "<P>second");
    prompter.whileOpen = [&](const PromptCall&) { writeBytes(path, "<P>third, while asked"); };
    prompter.answer(Answer::Reload);
    activateMain();
    prompter.whileOpen = nullptr;
    EXPECT_EQ(asked(), std::vector<std::string>{path + changedSince});
    EXPECT_EQ(textOf(d), "<P>third, while asked");
    activateMain();
    EXPECT_TRUE(asked().empty());

    // Kept while it changed again: that is a change of its own, asked about next time.
    writeBytes(path, "<P>fourth");
    prompter.whileOpen = [&](const PromptCall&) { writeBytes(path, "<P>fifth, while asked"); };
    prompter.answer(Answer::KeepMine);
    activateMain();
    prompter.whileOpen = nullptr;
    EXPECT_EQ(asked().size(), 1u);
    prompter.answer(Answer::KeepMine);
    activateMain();
    EXPECT_EQ(asked(), std::vector<std::string>{path + changedSince});

    // Changed again while "Save and replace it?" is open: Yes writes the text here.
    setText(d, "<P>mine");
    prompter.whileOpen = [&](const PromptCall&) { writeBytes(path, "<P>sixth, while asked"); };
    prompter.answer(Answer::Yes);
    dispatch(cmd::Save);
    prompter.whileOpen = nullptr;
    EXPECT_EQ(asked(), std::vector<std::string>{path + replaceIt});
    EXPECT_EQ(readBytes(path), "<P>mine");

    // While another dialog runs nothing is asked; once it has ended, coming back asks.
    writeBytes(path, "<P>seventh");
    {
        QWidget dialog;
        framework::LoopGuard guard(loops, &dialog);
        activateMain();
        EXPECT_TRUE(asked().empty());
    }
    prompter.answer(Answer::KeepMine);
    activateMain();
    EXPECT_EQ(asked(), std::vector<std::string>{path + changedSince});
    EXPECT_TRUE(prompter.unscripted().empty());
}

TEST_F(FileChangesTest, ActivatingADocumentWindowChecksToo) {
    Document& a = open("first.htm", "<P>a");
    Document& b = open("second.htm", "<P>b");
    asked();
    writeBytes(a.fileName(), "<P>a, theirs");
    prompter.answer(Answer::KeepMine);
    windows().activate(a.window());
    settle();
    EXPECT_EQ(asked(), std::vector<std::string>{a.fileName() + changedSince});
    windows().activate(b.window());
    settle();
    EXPECT_TRUE(asked().empty());
}

TEST_F(FileChangesTest, AFileThatCannotBeReadAgainIsReportedAndTheTextStays) {
    RUN_AS_UNPRIVILEGED_USER();
    Document& d = open("locked.htm", "<P>first");
    const std::string path = d.fileName();
    asked();
    replaceByRename(path, "<P>theirs, which this user may not read");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    prompter.answer(Answer::Reload);
    prompter.answer(Answer::Ok);
    activateMain();
    EXPECT_EQ(asked(),
              (std::vector<std::string>{path + changedSince, "Unable to load file\n" + path + "\nPermission denied."}));
    EXPECT_EQ(prompter.last().title, "Orvel3 Error");
    EXPECT_EQ(prompter.last().icon, MessageIcon::Error);
    EXPECT_EQ(textOf(d), "<P>first");
    EXPECT_FALSE(modified(d));
    ::chmod(path.c_str(), 0644);
}

}  // namespace documents
