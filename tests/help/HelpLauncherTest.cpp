// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's side of help: "Pathlet.ini" at start and end, every Help command, starting the viewer and its failure.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "app/MainWindow.h"
#include "common/PathletIni.h"
#include "framework/CommandIds.h"
#include "framework/CommandTable.h"
#include "framework/QtPrompter.h"
#include "help/Help.h"
#include "help/HelpLauncher.h"
#include "support/OrvelFixture.h"

namespace help {

namespace {

// The name of the running test binary, which stands in as the message title when "Pathlet.ini" has
// no Title.
std::string programName() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString(); }

class HelpTest : public testsupport::OrvelFixture {
protected:
    // Viewers outlive the editor object, so one still running is killed here. The launcher is
    // reached through orvel, which is why this comes before the base class's teardown. The check
    // for a pid above 0 matters because kill with 0 would signal the test's own process group.
    void TearDown() override {
        if (help::HelpLauncher* l = orvel ? orvel->helpLauncher() : nullptr; l && l->startedViewer() > 0)
            ::kill(static_cast<pid_t>(l->startedViewer()), SIGKILL);
        testsupport::OrvelFixture::TearDown();
    }
    std::string pathletIni() const { return testsupport::readBytes(programFile("Pathlet.ini")); }
    // The file is read afresh on each call. "<absent>" tells a missing key from one that is
    // present but empty.
    std::string key(const char* name) const {
        return common::pathletini::PathletIni::parse(pathletIni()).text(name, "<absent>");
    }
    // A stand-in viewer program: it notes how it was started and then waits.
    static void installRecordingViewer(const std::string& programFolder) {
        // The script writes its argument count to "args" and its working directory to "cwd", in
        // that order, so a filled "cwd" means "args" is complete too. The exec makes sleep take
        // over the shell's process, so killing the started pid ends the sleep as well.
        const std::string path = programFolder + "pathlet";
        testsupport::writeBytes(path, "#!/bin/sh\necho \"$#\" > \"" + programFolder + "args\"\npwd > \"" +
                                          programFolder + "cwd\"\nexec sleep 60\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    static bool waitForFile(const std::string& path) {
        // Polls up to 500 times with 10 ms pauses, about 5 seconds. It waits for content and not
        // for existence, because the shell creates the file before pwd has written to it.
        for (int i = 0; i < 500 && testsupport::readBytes(path).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !testsupport::readBytes(path).empty();
    }
};

}  // namespace

// The keys of a viewer that is already running must survive the editor's start, which adds its own
// two keys after them.
TEST_F(HelpTest, StartRecordsTheHelpFileAndTitle) {
    testsupport::writeBytes(programFile("Pathlet.ini"), "LASTHELP = #Table\r\nLASTTIME = 999\r\nHANDLE = 4242\r\n");
    ASSERT_TRUE(startOrvel());
    EXPECT_EQ(
        pathletIni(),
        "LASTHELP = #Table\r\nLASTTIME = 999\r\nHANDLE = 4242\r\nHelpFile = orvel3hlp.htm\r\nTitle = Orvel V3.0\r\n");
    // With no other handler plugged in, the help interface and the launcher are the same object.
    EXPECT_EQ(orvel->help(), orvel->helpLauncher());
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(HelpTest, EveryHelpCommandAsksForItsTopic) {
    const struct {
        int id;
        const char* topic;
    } rows[] = {
        {framework::cmd::HelpContentsTopic, "#Contents"}, {framework::cmd::HelpFtp, "#FTPACC"},
        {framework::cmd::HelpHtml, "#TagMenu"},           {framework::cmd::HelpToolbar, "#toolbar"},
        {framework::cmd::HelpDictionary, "#dictionary"},  {framework::cmd::HelpScintilla, "#Scintilla"},
    };
    ASSERT_TRUE(startOrvel());
    for (const auto& r : rows) {
        prompter.calls.clear();
        // Each command ends in a failure box that takes one scripted answer, so one is queued per
        // round.
        prompter.answer(framework::Answer::Ok);
        dispatch(r.id);
        EXPECT_EQ(key("LASTHELP"), r.topic);
        EXPECT_EQ(key("LASTTIME"), "50") << "the request stays for a viewer started later";
        // No viewer beside the editor here: the failure names the program file that was tried.
        ASSERT_EQ(prompter.calls.size(), 1u) << r.topic;
        EXPECT_EQ(prompter.last().title, "Orvel V3.0");
        EXPECT_EQ(prompter.last().text, "Can't find help file\n" + folder.path() + "pathlet");
        EXPECT_EQ(prompter.last().icon, framework::MessageIcon::Error);
        EXPECT_EQ(prompter.last().buttons, framework::MessageButtons::Ok);
    }
}

// Both ways in lead to the same topic. Each of them fails to start a viewer, hence the two answers
// queued before the first key press.
TEST_F(HelpTest, F1AndTheToolbarHelpButtonAskForContents) {
    ASSERT_TRUE(startOrvel());
    loops.mainWindow()->activateWindow();
    prompter.answer(framework::Answer::Ok);
    prompter.answer(framework::Answer::Ok);
    QTest::keyClick(loops.mainWindow(), Qt::Key_F1);
    testsupport::settle();
    EXPECT_EQ(key("LASTHELP"), "#Contents");
    // Emptying the file removes the "#Contents" left by F1, so the next check can pass only
    // through the toolbar button's own request.
    testsupport::writeBytes(programFile("Pathlet.ini"), "");
    loops.mainWindow()->findChild<QAction*>("toolButton25")->trigger();
    testsupport::settle();
    EXPECT_EQ(key("LASTHELP"), "#Contents");
    EXPECT_EQ(prompter.calls.size(), 2u);
}

TEST_F(HelpTest, WithoutATitleTheFailureIsTitledWithTheProgramFileName) {
    ASSERT_TRUE(startOrvel());
    // The file is replaced after the start because starting records a Title, which would hide the
    // fallback to the program file name.
    testsupport::writeBytes(programFile("Pathlet.ini"), "HelpFile = orvel3hlp.htm\r\n");
    prompter.answer(framework::Answer::Ok);
    orvel->help()->showTopic("#frame");
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.last().title, programName());
    EXPECT_EQ(key("LASTHELP"), "#frame");
}

TEST_F(HelpTest, ViewerIsStartedFromTheEditorsFolderWithoutArgumentsOrWaiting) {
    // HANDLE names no window that can be checked here (there is no X display), so it counts as no viewer.
    for (const char* handle : {"0", "12345", "junk"}) {
        testsupport::TempFolder program;
        // The folder is set before the start so that the editor's viewer path and "Pathlet.ini"
        // both belong to this round's temporary folder.
        settings.setProgramFolder(program.path());
        installRecordingViewer(program.path());
        testsupport::writeBytes(program.path() + "Pathlet.ini", std::string("HANDLE = ") + handle + "\r\n");
        ASSERT_TRUE(startOrvel());
        // The stand-in never ends by itself: were the editor waiting for it, this would not return.
        dispatch(framework::cmd::HelpToolbar);
        EXPECT_TRUE(prompter.calls.empty()) << handle;
        help::HelpLauncher* launcher = orvel->helpLauncher();
        EXPECT_EQ(launcher->viewerPath(), program.path() + "pathlet");
        ASSERT_GT(launcher->startedViewer(), 0) << handle;
        ASSERT_TRUE(waitForFile(program.path() + "cwd")) << handle;
        // The shell's $# leaves out the program name, so a start without arguments is recorded as
        // 0.
        EXPECT_EQ(testsupport::readBytes(program.path() + "args"), "0\n") << handle;
        std::string cwd = testsupport::readBytes(program.path() + "cwd");
        // Drops the newline written by pwd. The wait above has already made sure that the string
        // is not empty.
        cwd.pop_back();
        // Both sides are made canonical because a temporary folder reached through a symbolic link
        // can have two spellings.
        EXPECT_EQ(std::filesystem::canonical(cwd), std::filesystem::canonical(program.path())) << handle;
        const auto ini = common::pathletini::PathletIni::parse(testsupport::readBytes(program.path() + "Pathlet.ini"));
        EXPECT_EQ(ini.text("LASTHELP", ""), "#toolbar");
        EXPECT_EQ(ini.text("LASTTIME", ""), "50");
        ::kill(static_cast<pid_t>(launcher->startedViewer()), SIGKILL);
        orvel.reset();
        testsupport::settle();
    }
}

// The file exists but has no execute permission. The user sees the same text as when it is absent,
// including the path that was tried.
TEST_F(HelpTest, AViewerFileThatCannotRunIsReported) {
    testsupport::writeBytes(programFile("pathlet"), "not a program");
    std::filesystem::permissions(programFile("pathlet"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_TRUE(startOrvel());
    prompter.answer(framework::Answer::Ok);
    orvel->help()->showTopic("#Image");
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.last().text, "Can't find help file\n" + folder.path() + "pathlet");
}

TEST_F(HelpTest, MessageBoxHelpButtonShowsHelpAndLeavesTheBoxOpen) {
    ASSERT_TRUE(startOrvel());
    // The real box, with its Help button clicked twice and then No.
    framework::QtPrompter real(loops);
    int helpsWhileOpen = 0;
    // message() returns only when the box is closed, so the clicks have to come from a timer that
    // fires inside the box's own event loop. It has to be started before the call.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        QWidget* box = QApplication::activeModalWidget();
        // The timer fires every 10 ms until the box is up. Returning early leaves it running for
        // another try.
        if (!box || !box->isVisible()) return;
        // Stopped before the first click, so that no second tick can enter this code if a click
        // handler runs the event loop.
        timer->stop();
        timer->deleteLater();
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(box->findChild<QPushButton*>("helpButton"), Qt::LeftButton);
            // A press counts only if the box is still open and the request has reached the file,
            // so a Help button that closed the box would leave the count below 2.
            if (box->isVisible() && key("LASTHELP") == "#dictionary") ++helpsWhileOpen;
        }
        QTest::mouseClick(box->findChild<QPushButton*>("noButton"), Qt::LeftButton);
    });
    timer->start();
    prompter.answer(framework::Answer::Ok);
    prompter.answer(framework::Answer::Ok);
    EXPECT_EQ(
        real.message("Dictionary", "Do you wish to configure a new dictionary now?", framework::MessageIcon::Question,
                     framework::MessageButtons::YesNo, help::helpButton(*orvel->help(), help::topics::dictionary)),
        framework::Answer::No);
    EXPECT_EQ(helpsWhileOpen, 2);
    EXPECT_EQ(prompter.calls.size(), 2u);  // each Help press told that the viewer could not be started

    // The other callback, through the scripted boxes: Help first, then the answer.
    prompter.calls.clear();
    // Each entry pairs an answer with the number of Help presses made before it. The first box
    // presses Help once, the failed start then opens a second box that takes the Ok, and after
    // that the first one returns Yes. So calls[0] is the question and calls[1] the failure.
    prompter.answers = {{framework::Answer::Yes, 1}, {framework::Answer::Ok, 0}};
    prompter.message("Lower Case Tags", "Convert?", framework::MessageIcon::Question,
                     framework::MessageButtons::YesNoCancel, help::helpButton(*orvel->help(), help::topics::tagMenu));
    EXPECT_EQ(key("LASTHELP"), "#TagMenu");
    ASSERT_EQ(prompter.calls.size(), 2u);
    EXPECT_TRUE(prompter.calls[0].hasHelp);
    EXPECT_EQ(prompter.calls[1].text, "Can't find help file\n" + folder.path() + "pathlet");
}

TEST_F(HelpTest, EditorEndWritesTheQuitMarkWithNoViewerRunning) {
    ASSERT_TRUE(startOrvel());
    // Replaces what the start wrote with a file whose HANDLE is 0, the state with no viewer. The
    // end of the editor must change LASTTIME alone, from 000 to 666.
    testsupport::writeBytes(programFile("Pathlet.ini"),
                            "HelpFile = orvel3hlp.htm\r\nTitle = Orvel V3.0\r\nLASTTIME = 000\r\nHANDLE = 0\r\n");
    orvel->shutdown();
    EXPECT_EQ(pathletIni(), "HelpFile = orvel3hlp.htm\r\nTitle = Orvel V3.0\r\nLASTTIME = 666\r\nHANDLE = 0\r\n");

    // Also when nothing was ever written.
    std::filesystem::remove(programFile("Pathlet.ini"));
    // Called directly with the file removed: a new one is created, and it holds nothing but the
    // quit mark.
    help::releaseHelpViewer(settings, prompter, nullptr);
    EXPECT_EQ(pathletIni(), "LASTTIME = 666\r\n");
}

TEST_F(HelpTest, AHandlerPluggedInBeforeStartStaysAndAFreshStartGetsAFreshLauncher) {
    testsupport::RecordingHelp recorder;
    // The handler must be set before the start, which otherwise installs a launcher of its own.
    help = &recorder;
    ASSERT_TRUE(startOrvel());
    EXPECT_EQ(orvel->help(), &recorder);
    dispatch(framework::cmd::HelpScintilla);
    EXPECT_EQ(recorder.topics, std::vector<std::string>{"#Scintilla"});
    EXPECT_TRUE(prompter.calls.empty());
    // The editor's end still tells a viewer to quit.
    orvel->shutdown();
    EXPECT_EQ(key("LASTTIME"), "666");

    help = nullptr;
    ASSERT_TRUE(startOrvel());
    ASSERT_NE(orvel->help(), nullptr);
    EXPECT_EQ(orvel->help(), orvel->helpLauncher());
    testsupport::TempFolder other;
    settings.setProgramFolder(other.path());
    ASSERT_TRUE(startOrvel());
    ASSERT_EQ(orvel->help(), orvel->helpLauncher());
    // The new path shows that the launcher was built again for the new folder. One kept from the
    // previous start would still name the old folder.
    EXPECT_EQ(orvel->helpLauncher()->viewerPath(), other.path() + "pathlet");
}

}  // namespace help
