// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the editing-control check, settings files of every shape and the command-line file.
#include <sys/stat.h>
#include <unistd.h>
#include <QMdiArea>

#include "app/MainWindow.h"
#include "common/IniFile.h"
#include "documents/Documents.h"
#include "editor/Editor.h"
#include "framework/CommandIds.h"
#include "support/ChildProcesses.h"
#include "support/OrvelFixture.h"

namespace app {

// Starts the whole application against a temporary folder and checks what start-up reads, opens,
// reports and leaves on disk. A test first writes the settings file and queues the answers for
// expected message boxes, then calls startOrvel with the command-line parameters, and last looks
// at the settings, the documents and the recorded prompts. The fixture's settings, prompter and
// application object are shared by all steps of a test. A test that starts more than once must
// therefore end the previous run first, and clear the recorded prompts if there were any.
class StartupTest : public testsupport::OrvelFixture {};

TEST_F(StartupTest, WithoutAnEditingControlItEndsAtOnceAndWritesNothing) {
    // The pass without a file comes first; the second pass writes one that would still be there
    // afterwards.
    for (const bool iniExists : {false, true}) {
        const std::string before = "; mine\r\n[Window]\r\nDefX = 5\r\n";
        if (iniExists) testsupport::writeBytes(settings.settingsFile, before);
        editorCheck = [] { return false; };
        // The answer has to be queued before the start, because the message appears while
        // startOrvel is still running.
        prompter.answer(framework::Answer::Ok);
        EXPECT_FALSE(startOrvel());
        ASSERT_EQ(prompter.calls.size(), 1u);
        EXPECT_EQ(prompter.last().title, "Scintilla Error");
        EXPECT_EQ(prompter.last().text, "Unable to load Scintilla.dll");
        EXPECT_EQ(prompter.last().icon, framework::MessageIcon::Error);
        EXPECT_EQ(prompter.last().buttons, framework::MessageButtons::Ok);
        EXPECT_EQ(loops.mainWindow(), nullptr);
        orvel->shutdown();
        // Checked after shutdown, so that saving on the way out would be noticed too: a missing
        // file must not be created, and an existing one must keep its bytes.
        EXPECT_EQ(testsupport::fileExists(settings.settingsFile), iniExists);
        if (iniExists) {
            EXPECT_EQ(ini(), before);
        }
        // The next pass again expects exactly one prompt, so the recorded one has to go.
        prompter.calls.clear();
    }
}

TEST_F(StartupTest, SettingsFilesOfEveryShapeStartAndStayUntouched) {
    // Damaged lines are skipped and reading goes on after them. LF, CR and CRLF all end a line,
    // and a byte order mark does not hide the first group. A number too large for an int stops at
    // 2147483647, the first of two equal keys wins (11, not 12), and a key counts only inside its
    // own group, so Tag under Other leaves the default 255. The noise row passes a length because
    // a plain C string would end at its leading NUL.
    const struct {
        const char* name;
        std::string bytes;
        int expectTag;     // "Tag" colour expected
        int expectHeight;  // stored height read
    } rows[] = {
        {"junk_lines", "garbage\r\n[Colors\r\n=\r\n[Colors]\r\nnot a key\r\nTag = 7\r\n", 7, 0},
        {"bom", "\xEF\xBB\xBF[Colors]\r\nTag = 8\r\n", 8, 0},
        {"lf_only", "[Colors]\nTag = 9\n[Window]\nDefHeight = 222\n", 9, 222},
        {"cr_only", "[Colors]\rTag = 10\r[Window]\rDefHeight = 223\r", 10, 223},
        {"huge_and_negative", "[Colors]\r\nTag = 99999999999\r\n[Window]\r\nDefHeight = -50\r\n", 2147483647, -50},
        {"duplicate_keys", "[Colors]\r\nTag = 11\r\nTag = 12\r\n", 11, 0},
        {"missing_groups", "[Other]\r\nTag = 13\r\n", 255, 0},
        {"binary_noise", std::string("\0\xFF[\x01]\n=\n", 9), 255, 0},
    };
    for (const auto& row : rows) {
        testsupport::writeBytes(settings.settingsFile, row.bytes);
        ASSERT_TRUE(startOrvel()) << row.name;
        EXPECT_EQ(settings.editor.tagColour, row.expectTag) << row.name;
        EXPECT_EQ(settings.storedGeometry.height, row.expectHeight) << row.name;
        EXPECT_EQ(ini(), row.bytes) << row.name;  // reading writes nothing
        EXPECT_TRUE(prompter.calls.empty()) << row.name;
        // The application must be gone before the next row replaces the settings file and starts a
        // new one.
        orvel.reset();
        testsupport::settle();
    }
}

TEST_F(StartupTest, EmptyStartHasDefaultsAndAnEmptyRecentMenu) {
    ASSERT_TRUE(startOrvel());
    EXPECT_EQ(settings.documentFolder, folder.path());
    EXPECT_TRUE(documents().empty());
    // All ten recent commands exist even with no files remembered; each shows its number and the
    // separator with nothing behind it.
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(window().action(framework::cmd::recentCommandOf(n))->text().toStdString(), std::to_string(n) + " - ");
}

TEST_F(StartupTest, RecentEntriesAreReadFromTheFilesGroup) {
    testsupport::writeBytes(settings.settingsFile, "[Files]\r\nFile1 = /w/a&b.htm\r\nFile2 = /w/b.txt\r\n");
    ASSERT_TRUE(startOrvel());
    // The stored path keeps its single ampersand, but the menu text doubles it, because Qt takes a
    // single one as the mark of a shortcut letter and would not show it.
    EXPECT_EQ(documents().recent().entry(1), "/w/a&b.htm");
    EXPECT_EQ(window().action(framework::cmd::recentCommandOf(1))->text(), "1 - /w/a&&b.htm");
    EXPECT_EQ(window().action(framework::cmd::recentCommandOf(2))->text(), "2 - /w/b.txt");
}

TEST_F(StartupTest, CommandLineFileOpensAndSetsTheDocumentFolder) {
    const std::string sub = folder.path() + "my web site/";
    mkdir(sub.c_str(), 0700);
    // The name has two spaces in a row, which decides how the parameters below must be split to
    // reach it.
    const std::string path = sub + "a page  here.htm";
    testsupport::writeBytes(path, "<P>");
    prompter.answer(framework::Answer::Ok);
    // Parameters are joined with one space between them until an empty one is met. Here that gives
    // "my web site/a page", and here.htm is dropped.
    ASSERT_TRUE(startOrvel({folder.path() + "my", "web", "site/a", "page", "", "here.htm"}));
    // An empty parameter ends the name; this one names nothing.
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.last().text, "Unable to load file\n" + folder.path() + "my web site/a page");
    orvel.reset();
    testsupport::settle();
    prompter.calls.clear();

    // The last parameter carries a space of its own. Together with the joining space it restores
    // the double space, so the name matches the file.
    ASSERT_TRUE(startOrvel({folder.path() + "my", "web", "site/a", "page", " here.htm"}));
    EXPECT_TRUE(prompter.calls.empty());
    ASSERT_EQ(documents().size(), 1u);
    EXPECT_EQ(documents().at(0).fileName(), path);
    EXPECT_EQ(settings.documentFolder, sub);
    EXPECT_EQ(textOf(*activeEditor()), "<P>");
}

TEST_F(StartupTest, ARelativeCommandLineNameIsOpenedAndRememberedAsAnAbsoluteOne) {
    const std::string site = folder.path() + "site/";
    mkdir(site.c_str(), 0700);
    testsupport::writeBytes(site + "page.htm", "<P>here</P>");
    // getcwd fills this buffer and ends the path with a NUL; the chdir below uses c_str(), which
    // stops there and ignores the rest of the 4096 bytes.
    std::string before(4096, '\0');
    ASSERT_NE(::getcwd(before.data(), before.size()), nullptr);
    ASSERT_EQ(::chdir(site.c_str()), 0);
    const bool started = startOrvel({"page.htm"});
    // The working folder belongs to the whole process. It is put back before the result of the
    // start is asserted, since a failed assertion leaves the test at once and later tests would
    // run in the wrong folder.
    ASSERT_EQ(::chdir(before.c_str()), 0);
    ASSERT_TRUE(started);
    ASSERT_EQ(documents().size(), 1u);
    EXPECT_EQ(documents().at(0).fileName(), site + "page.htm");
    EXPECT_EQ(settings.documentFolder, site);
    // The recent list and the settings file must hold the full path too, because a bare page.htm
    // would point elsewhere when the next start happens in another folder.
    EXPECT_EQ(documents().recent().entry(1), site + "page.htm");
    EXPECT_NE(ini().find("File1 = " + site + "page.htm\r\n"), std::string::npos);
}

TEST_F(StartupTest, CommandLineRefusals) {
    const std::string exact = folder.path() + "exact.txt";
    const std::string over = folder.path() + "over.txt";
    testsupport::writeBytes(exact, std::string(64000, 'x'));
    testsupport::writeBytes(over, std::string(64001, 'x'));
    const struct {
        const char* name;
        std::vector<std::string> parameters;
        std::string text;  // "" when the file opens
        framework::MessageIcon icon;
    } rows[] = {
        {"exactly_64000_opens", {exact}, "", framework::MessageIcon::None},
        {"64001_is_too_large", {over}, "File Too Large", framework::MessageIcon::Error},
        {"folder", {folder.path()}, "Unable to load file\n" + folder.path(), framework::MessageIcon::None},
        {"two_paths_join", {exact, over}, "Unable to load file\n" + exact + " " + over, framework::MessageIcon::None},
        {"missing",
         {folder.path() + "n\xC3\xBC.txt"},
         "Unable to load file\n" + folder.path() + "n\xC3\xBC.txt",
         framework::MessageIcon::None},
    };
    for (const auto& row : rows) {
        // Only a row that expects a message gets an answer; the row that opens its file must run
        // without a prompt.
        if (!row.text.empty()) prompter.answer(framework::Answer::Ok);
        ASSERT_TRUE(startOrvel(row.parameters)) << row.name;
        if (row.text.empty()) {
            EXPECT_TRUE(prompter.calls.empty()) << row.name;
            EXPECT_EQ(documents().size(), 1u) << row.name;
        } else {
            // Stops the test if no prompt was recorded, since the checks below read the last one.
            ASSERT_EQ(prompter.calls.size(), 1u) << row.name;
            EXPECT_EQ(prompter.last().title, "Orvel") << row.name;
            EXPECT_EQ(prompter.last().text, row.text) << row.name;
            EXPECT_EQ(prompter.last().icon, row.icon) << row.name;
            EXPECT_EQ(prompter.last().buttons, framework::MessageButtons::Ok) << row.name;
            EXPECT_TRUE(documents().empty()) << row.name;
            EXPECT_EQ(settings.documentFolder, folder.path()) << row.name;
        }
        orvel.reset();
        testsupport::settle();
        prompter.calls.clear();
    }
}

TEST_F(StartupTest, UnreadableCommandLineFileStillSetsTheDocumentFolder) {
    // Root can read a file whatever its permission bits say, so removing them below has an effect
    // only for an ordinary user.
    RUN_AS_UNPRIVILEGED_USER();
    const std::string sub = folder.path() + "locked/";
    mkdir(sub.c_str(), 0700);
    testsupport::writeBytes(sub + "a.txt", "a");
    chmod((sub + "a.txt").c_str(), 0);
    prompter.answer(framework::Answer::Ok);
    ASSERT_TRUE(startOrvel({sub + "a.txt"}));
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.last().title, "Orvel3 Error");
    // The folder moves to locked/ even though reading the file in it failed, so the document
    // folder follows the name given and not the success of the load.
    EXPECT_EQ(settings.documentFolder, sub);
}

}  // namespace app
