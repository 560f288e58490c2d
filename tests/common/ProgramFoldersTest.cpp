// SPDX-License-Identifier: GPL-3.0-or-later
// The folder rule both programs follow: beside the programs, or one per-user folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <set>
#include <string>

#include "common/ProgramFolders.h"
#include "support/ChildProcesses.h"
#include "support/TestSupport.h"

namespace common {

using namespace programfolders;

namespace {

// A made-up machine: the files that exist and the folders the user may write.
std::set<std::string> existing, writableFolders;
// Names are compared as plain text, so "/usr/bin/../share/orvel/orvel3hlp.htm" is found only under
// that very spelling; the rows must list files and folders in the form the rule asks for.
bool exists(const std::string& path) { return existing.count(path) > 0; }
bool writable(const std::string& folder) { return writableFolders.count(folder) > 0; }

// The two callbacks look at the sets above when they are called, so a test must fill the sets
// before it calls locate or moduleFile.
Surroundings machine(const std::string& xdg, const std::string& home) {
    Surroundings s;
    s.xdgConfigHome = xdg;
    s.home = home;
    s.exists = exists;
    s.writable = writable;
    return s;
}

}  // namespace

TEST(ProgramFolders, ACopyOfItsOwnKeepsEverythingBesideAndAnInstalledCopyPerUser) {
    const struct {
        const char* name;
        std::string program;
        std::set<std::string> files, writableFolders;
        std::string xdg, home;
        // What the rule finds.
        std::string settings, data;
        // True when settings go to the per-user folder. A help file under ../share decides that
        // even for a writable program folder. With no help file at all, as for the lone program, a
        // writable folder is enough to keep both beside it. /opt/orvel/ splits the two: data stays
        // beside the program and settings go to the home folder.
        bool perUser;
    } rows[] = {
        {"the build folder",
         "/src/build/bin/",
         {"/src/build/bin/orvel3hlp.htm"},
         {"/src/build/bin/"},
         "",
         "/home/u",
         "/src/build/bin/",
         "/src/build/bin/",
         false},
        {"a lone program file in a folder of the user's",
         "/home/u/tools/",
         {},
         {"/home/u/tools/"},
         "",
         "/home/u",
         "/home/u/tools/",
         "/home/u/tools/",
         false},
        {"a copy the user may not write",
         "/opt/orvel/",
         {"/opt/orvel/orvel3hlp.htm"},
         {},
         "",
         "/home/u",
         "/home/u/.config/orvel/",
         "/opt/orvel/",
         true},
        {"installed, even where the user may write (root)",
         "/usr/bin/",
         {"/usr/bin/../share/orvel/orvel3hlp.htm"},
         {"/usr/bin/"},
         "",
         "/root",
         "/root/.config/orvel/",
         "/usr/bin/../share/orvel/",
         true},
        {"installed, XDG_CONFIG_HOME set",
         "/usr/bin/",
         {"/usr/bin/../share/orvel/orvel3hlp.htm"},
         {},
         "/home/u/cfg",
         "/home/u",
         "/home/u/cfg/orvel/",
         "/usr/bin/../share/orvel/",
         true},
        {"a relative XDG_CONFIG_HOME is ignored",
         "/usr/bin/",
         {"/usr/bin/../share/orvel/orvel3hlp.htm"},
         {},
         "cfg",
         "/home/u",
         "/home/u/.config/orvel/",
         "/usr/bin/../share/orvel/",
         true},
        {"no home folder at all",
         "/usr/bin/",
         {"/usr/bin/../share/orvel/orvel3hlp.htm"},
         {},
         "",
         "",
         "",
         "/usr/bin/../share/orvel/",
         true},
        {"a prefix with blanks, the folder given without its slash",
         "/a b/usr/bin",
         {"/a b/usr/bin/../share/orvel/orvel3hlp.htm"},
         {},
         "",
         "/home/u",
         "/home/u/.config/orvel/",
         "/a b/usr/bin/../share/orvel/",
         true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        existing = r.files;
        writableFolders = r.writableFolders;
        // With no XDG_CONFIG_HOME and no home, settings comes back empty, which
        // prepareSettingsFolder answers with CannotCreate.
        const Folders f = locate(r.program, machine(r.xdg, r.home));
        EXPECT_EQ(f.program.back(), '/');
        EXPECT_EQ(f.settings, r.settings);
        EXPECT_EQ(f.data, r.data);
        EXPECT_EQ(f.perUser, r.perUser);
    }
    existing = {"/u/bin/orvel_browser.so"};
    // The file beside the program comes first. Without one the answer is the ../lib/orvel/ path,
    // even when nothing exists there: the set holds a single name, and the second call still gets
    // a path.
    EXPECT_EQ(moduleFile("/u/bin/", "orvel_browser.so", machine("", "")), "/u/bin/orvel_browser.so");
    EXPECT_EQ(moduleFile("/usr/bin", "pathlet-browser.so", machine("", "")),
              "/usr/bin/../lib/orvel/pathlet-browser.so");
}

class SettingsFolderTest : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so each starts with a folder of its own.
    // The path ends in a slash, so names are simply appended.
    testsupport::TempFolder tmp;
    std::string path(const std::string& name) const { return tmp.path() + name; }
};

TEST_F(SettingsFolderTest, MissingFoldersAreMadePrivateAndAFileInTheWayIsRefused) {
    const std::string folder = path("config/deeper/orvel/");
    // Three levels are missing here, config, deeper and orvel, so one call has to make the whole
    // chain.
    EXPECT_EQ(prepareSettingsFolder(folder), FolderUse::Ready);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(path("config").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "a missing parent is private too";
    EXPECT_EQ(prepareSettingsFolder(folder), FolderUse::Ready) << "an existing folder is used as it is";

    testsupport::writeBytes(path("file"), "x");
    EXPECT_EQ(prepareSettingsFolder(path("file/")), FolderUse::NotAFolder);
    EXPECT_EQ(prepareSettingsFolder(path("file/orvel/")), FolderUse::NotAFolder) << "a file where a parent should be";
    EXPECT_EQ(testsupport::readBytes(path("file")), "x");
    EXPECT_EQ(prepareSettingsFolder(""), FolderUse::CannotCreate) << "no folder known at all";

    EXPECT_EQ(folderProblemText(FolderUse::NotAFolder, "/h/.config/orvel/"),
              "Unable to use the settings folder\n/h/.config/orvel/\nA file of that name is in the way.");
    // Ready has no text, so an empty string means there is nothing to report.
    EXPECT_EQ(folderProblemText(FolderUse::Ready, "/h/"), "");
}

// Permission cases run as an ordinary user, also when the suite runs as root.
TEST_F(SettingsFolderTest, AFolderTheUserMayNotWriteIsRefused) {
    // Lets another account walk into the test folder, so that the refusals below come from the
    // folders being tried and not from their parent.
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
    const std::string locked = path("locked/");
    ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
    const std::string lockedWithFolder = path("locked2/");
    ASSERT_EQ(::mkdir(lockedWithFolder.c_str(), 0755), 0);
    // Here orvel exists but belongs to the account that made it, so the answer is NotWritable.
    // Under locked/ it is missing and cannot be made, which is CannotCreate.
    ASSERT_EQ(::mkdir((lockedWithFolder + "orvel").c_str(), 0755), 0);
    testsupport::runUnprivileged([&] {
        EXPECT_EQ(prepareSettingsFolder(locked + "orvel/"), FolderUse::CannotCreate);
        EXPECT_EQ(prepareSettingsFolder(lockedWithFolder + "orvel/"), FolderUse::NotWritable);
        EXPECT_EQ(prepareSettingsFolder(path("mine/orvel/")), FolderUse::CannotCreate) << "root owns the test folder";
    });
}

}  // namespace common
