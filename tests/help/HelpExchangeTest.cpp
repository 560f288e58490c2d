// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's writes to "Pathlet.ini": the help file at start, requests, the quit mark at the end, all locked.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/FileLock.h"
#include "common/PathletIni.h"
#include "help/HelpExchange.h"
#include "support/TestSupport.h"

namespace help {

namespace {

// A temporary folder with the exchange file in it.
struct Folder {
    // temp has to stay declared before path, since members are initialised in declaration order
    // and path takes its value from temp.
    testsupport::TempFolder temp;
    const std::string path = temp.path();
    // Binary mode keeps CR LF as stored, so the tests compare exact bytes. A file that does not
    // exist reads as an empty string.
    std::string ini() const {
        std::ifstream in(path + "Pathlet.ini", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Replaces the whole file. The temporary stream is closed at the end of the statement, so the
    // bytes are on hand for the next reader.
    void setIni(const std::string& bytes) const { std::ofstream(path + "Pathlet.ini", std::ios::binary) << bytes; }
};

}  // namespace

// The last row shows the ordering rule: a key already in the file is changed where it stands, and
// a new key goes to the end. Title therefore keeps its fourth place and HelpFile follows it.
TEST(HelpExchange, HelpFileAndTitleAtStart) {
    const struct {
        const char* name;
        std::string before;
        std::string helpFile;
        std::string title;
        std::string after;
    } rows[] = {
        {"no file yet", "", "orvel3hlp.htm", "Orvel V3.0", "HelpFile = orvel3hlp.htm\r\nTitle = Orvel V3.0\r\n"},
        {"a folder in front is dropped", "", "/opt/orvel/docs/orvel3hlp.htm", "Orvel V3.0",
         "HelpFile = orvel3hlp.htm\r\nTitle = Orvel V3.0\r\n"},
        {"an empty title stores the program file name", "", "orvel3hlp.htm", "",
         "HelpFile = orvel3hlp.htm\r\nTitle = orvel\r\n"},
        {"a running viewer's keys stay", "LASTHELP = #toolbar\r\nLASTTIME = 999\r\nHANDLE = 77\r\nTitle = Old\r\n",
         "orvel3hlp.htm", "Orvel V3.0",
         "LASTHELP = #toolbar\r\nLASTTIME = 999\r\nHANDLE = 77\r\nTitle = Orvel V3.0\r\nHelpFile = orvel3hlp.htm\r\n"},
    };
    for (const auto& r : rows) {
        Folder f;
        // An empty "before" leaves the file absent instead of creating an empty one.
        if (!r.before.empty()) f.setIni(r.before);
        EXPECT_TRUE(help::recordHelpFile(f.path, r.helpFile, r.title, "orvel")) << r.name;
        EXPECT_EQ(f.ini(), r.after) << r.name;
    }
}

// A request changes two keys in place, LASTHELP to the topic and LASTTIME from 999 to 50. The
// title and handle returned come from the same file, and their lines stay as they were.
TEST(HelpExchange, RequestWritesTopicAndMarkAndReadsTitleAndHandle) {
    Folder f;
    f.setIni(
        "HelpFile = orvel3hlp.htm\r\nTitle = Orvel V3.0\r\nLASTHELP = #TOP\r\nLASTTIME = 999\r\nHANDLE = 2097179\r\n");
    const help::RequestFound found = help::recordRequest(f.path, "#Image", "orvel");
    EXPECT_EQ(found.title, "Orvel V3.0");
    EXPECT_EQ(found.handle, 2097179u);
    EXPECT_EQ(
        f.ini(),
        "HelpFile = orvel3hlp.htm\r\nTitle = Orvel V3.0\r\nLASTHELP = #Image\r\nLASTTIME = 50\r\nHANDLE = 2097179\r\n");
}

TEST(HelpExchange, RequestWithoutTitleOrHandle) {
    Folder f;
    const help::RequestFound found = help::recordRequest(f.path, "#Contents", "orvel");
    EXPECT_EQ(found.title, "orvel");
    EXPECT_EQ(found.handle, 0u);
    EXPECT_EQ(f.ini(), "LASTHELP = #Contents\r\nLASTTIME = 50\r\n");

    // This replaces the earlier contents, so the second request finds a HANDLE that is no number
    // and reports 0, the same value as for a missing key.
    f.setIni("HANDLE = not a window\r\n");
    EXPECT_EQ(help::recordRequest(f.path, "#Table", "orvel").handle, 0u);
}

// The return value is the handle found in the file, or 0 without one. The mark 666 is written in
// both cases, and HANDLE itself is left in place.
TEST(HelpExchange, QuitMarkWithOrWithoutAViewer) {
    Folder f;
    EXPECT_EQ(help::recordQuit(f.path), 0u);
    EXPECT_EQ(f.ini(), "LASTTIME = 666\r\n");

    f.setIni("LASTHELP = #dictionary\r\nLASTTIME = 999\r\nHANDLE = 31457291\r\n");
    EXPECT_EQ(help::recordQuit(f.path), 31457291u);
    EXPECT_EQ(f.ini(), "LASTHELP = #dictionary\r\nLASTTIME = 666\r\nHANDLE = 31457291\r\n");
}

TEST(HelpExchange, EveryWriteWaitsForTheLockButNeverHangsOnIt) {
    const struct {
        const char* name;
        // The lambdas in the rows capture nothing, so they convert to this plain function pointer.
        void (*write)(const std::string& folder);
        const char* written;
    } rows[] = {
        {"help file", [](const std::string& d) { help::recordHelpFile(d, "orvel3hlp.htm", "Orvel V3.0", "orvel"); },
         "HelpFile = orvel3hlp.htm"},
        {"request", [](const std::string& d) { help::recordRequest(d, "#Image", "orvel"); }, "LASTTIME = 50"},
        {"quit", [](const std::string& d) { help::recordQuit(d); }, "LASTTIME = 666"},
    };
    for (const auto& r : rows) {
        Folder f;
        f.setIni("LASTTIME = 999\r\n");
        // A viewer that hangs in the middle of its own rewrite.
        const common::filelock::FileLock stuck(f.path + "Pathlet.ini.lock", std::chrono::milliseconds(0));
        // Without a held lock the writes below would not have to wait, and the lower time bound
        // would mean nothing.
        ASSERT_TRUE(stuck.held());
        const auto t0 = std::chrono::steady_clock::now();
        r.write(f.path);
        const auto took = std::chrono::steady_clock::now() - t0;
        // The lock stays held through the whole write, so a write that respects it needs at least
        // lockWait. The upper bound then shows that it gives up waiting, and the file check that
        // it still writes.
        EXPECT_GE(took, common::pathletini::lockWait) << r.name << ": the write took the lock";
        EXPECT_LT(took, testsupport::generousBound(common::pathletini::lockWait)) << r.name << ": but not for ever";
        EXPECT_NE(f.ini().find(r.written), std::string::npos) << r.name << ": written without the lock in the end";
    }
}

}  // namespace help
