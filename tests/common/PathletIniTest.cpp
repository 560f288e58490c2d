// SPDX-License-Identifier: GPL-3.0-or-later
// The file form of "Pathlet.ini": top-level keys, exact rewrites, atomic replaces, no idle rewrite, locked rewrites.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "common/FileLock.h"
#include "common/PathletIni.h"
#include "support/TestSupport.h"

namespace common {

using pathletini::PathletIni;

namespace {

// A file that cannot be opened comes back as an empty string, the same as an empty file. Binary
// mode keeps "\r\n" as two bytes for the exact comparisons.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary object, so the file is flushed and closed when the statement ends. An
// existing file is cut and refilled under the same inode number.
void spit(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

// A default stands in for an absent key, not for a poor value: "50junk" gives 50, and the empty
// HANDLE gives 0 instead of the 7 passed in. The "[Other]" line ends the top level, so Title below
// it counts as absent.
TEST(PathletIni, ReadsTopLevelKeysOnly) {
    const PathletIni ini = PathletIni::parse("; written by hand\r\n"
                                             "  HelpFile   = orvel3hlp.htm\r\n"
                                             "LASTTIME = 50junk\n"
                                             "HANDLE=\r\n"
                                             "[Other]\r\n"
                                             "Title = not a top-level key\r\n");
    EXPECT_EQ(ini.text("HelpFile", "x"), "orvel3hlp.htm");
    EXPECT_EQ(ini.number("LASTTIME", 7), 50);
    EXPECT_EQ(ini.text("HANDLE", "0"), "");
    EXPECT_EQ(ini.number("HANDLE", 7), 0);  // present but not a number
    EXPECT_EQ(ini.text("Title", "Pathlet"), "Pathlet");
    EXPECT_EQ(ini.number("WinX", 100), 100);
}

TEST(PathletIni, ByteOrderMarkDoesNotHideTheFirstKey) {
    // The three mark bytes are skipped when the key is matched but kept when the text is written
    // out. The escape \xBF ends before the H because H is no hex digit; a key starting with A to F
    // would need the literal split there.
    PathletIni ini = PathletIni::parse("\xEF\xBB\xBFHelpFile = a.htm\r\n");
    EXPECT_EQ(ini.text("HelpFile", ""), "a.htm");
    ini.set({{"HelpFile", "b.htm"}});
    EXPECT_EQ(ini.serialize(), "\xEF\xBB\xBFHelpFile = b.htm\r\n");
}

TEST(PathletIni, SetChangesOnlyItsKeysAndAddsNewOnesAtTheTop) {
    const struct {
        const char* name;
        std::string before;
        std::vector<ini::KeyValue> values;
        // The whole text is compared, so a stray change to another line fails too. A written line
        // has the form "Key = value", and "A = 1" without a line end first gets "\r\n" before "B =
        // 2" follows.
        std::string after;
    } rows[] = {
        {"empty file",
         "",
         {{"HelpFile", "orvel3hlp.htm"}, {"Title", "Orvel V3.0"}},
         "HelpFile = orvel3hlp.htm\r\nTitle = Orvel V3.0\r\n"},
        {"replace keeps the line end and the other lines",
         "; note\nLASTTIME = 999\nHANDLE = 42",
         {{"LASTTIME", "50"}},
         "; note\nLASTTIME = 50\nHANDLE = 42"},
        {"new key after the last top-level key, before a group",
         "HANDLE = 1\r\n[G]\r\nLASTHELP = in group\r\n",
         {{"LASTHELP", "#Contents"}},
         "HANDLE = 1\r\nLASTHELP = #Contents\r\n[G]\r\nLASTHELP = in group\r\n"},
        {"empty value", "LASTHELP = #TOP\r\n", {{"LASTHELP", ""}}, "LASTHELP = \r\n"},
        {"last line without line end", "A = 1", {{"B", "2"}}, "A = 1\r\nB = 2\r\n"},
    };
    for (const auto& r : rows) {
        PathletIni ini = PathletIni::parse(r.before);
        EXPECT_TRUE(ini.set(r.values)) << r.name;
        EXPECT_EQ(ini.serialize(), r.after) << r.name;
        EXPECT_TRUE(ini.changed()) << r.name;
    }
}

TEST(PathletIni, LineBreakInAValueIsRefusedWhole) {
    PathletIni ini = PathletIni::parse("LASTHELP = #a\r\n");
    // One bad value refuses the whole list: LASTTIME is fine and comes first, yet it is not set
    // either. Written as it stands, the second value would add a HANDLE line of its own.
    EXPECT_FALSE(ini.set({{"LASTTIME", "50"}, {"LASTHELP", "#b\r\nHANDLE = 99"}}));
    EXPECT_FALSE(ini.changed());
    EXPECT_EQ(ini.serialize(), "LASTHELP = #a\r\n");
}

TEST(PathletIni, CloseWritesOnlyAfterAChangeAndReplacesTheFileAtomically) {
    testsupport::TempFolder f;
    const std::string path = f.path() + "Pathlet.ini";
    spit(path, "LASTTIME = 999\r\n");
    const ino_t before = inodeOf(path);

    PathletIni unchanged = PathletIni::read(path);
    EXPECT_EQ(unchanged.number("LASTTIME", 0), 999);
    EXPECT_TRUE(unchanged.close(path));
    EXPECT_EQ(inodeOf(path), before) << "a file read and not changed is not rewritten";

    PathletIni changed = PathletIni::read(path);
    changed.set({{"LASTTIME", "50"}});
    EXPECT_TRUE(changed.close(path));
    EXPECT_EQ(slurp(path), "LASTTIME = 50\r\n");
    EXPECT_NE(inodeOf(path), before) << "written to a new file renamed over the old one";
    for (const auto& entry : std::filesystem::directory_iterator(f.path()))
        EXPECT_EQ(entry.path().filename(), "Pathlet.ini") << "no temporary file left behind";
}

TEST(PathletIni, MissingFileIsCreatedOnTheFirstWrite) {
    testsupport::TempFolder f;
    const std::string path = f.path() + "Pathlet.ini";
    PathletIni ini = PathletIni::read(path);
    EXPECT_EQ(ini.text("HelpFile", "NoHelp"), "NoHelp");
    ini.set({{"LASTTIME", "666"}});
    EXPECT_TRUE(ini.close(path));
    EXPECT_EQ(slurp(path), "LASTTIME = 666\r\n");
}

TEST(PathletIni, AFileThatCannotBeReadIsNeverReplaced) {
    testsupport::TempFolder f;
    const std::string path = f.path() + "Pathlet.ini";
    std::filesystem::create_directory(path);  // a folder of that name cannot be read as a file
    PathletIni ini = PathletIni::read(path);
    // The failed read has to be remembered until close: the object now holds LASTTIME alone, and
    // writing it would drop whatever the unread file held. A file that is missing has nothing to
    // lose and is written.
    ini.set({{"LASTTIME", "50"}});
    EXPECT_FALSE(ini.close(path));
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(PathletIni, HandleIsTheLeadingDecimalDigits) {
    const struct {
        const char* text;
        // 0 doubles as the answer for no usable number. The largest value that passes is
        // 4294967295, which is 2^32 - 1. The twenty nines show that larger numbers are refused and
        // not wrapped, as their low 32 bits are not 0.
        std::uint32_t id;
    } rows[] = {
        {"0", 0},
        {"", 0},
        {"2097179", 2097179},
        {"123abc", 123},
        {"abc", 0},
        {"-5", 0},
        {"4294967295", 4294967295u},
        {"4294967296", 0},  // beyond 32 bits: no window id
        {"99999999999999999999", 0},
    };
    for (const auto& r : rows) EXPECT_EQ(pathletini::parseHandle(r.text), r.id) << r.text;
}

TEST(PathletIni, StampTellsVersionsOfTheFileApart) {
    testsupport::TempFolder f;
    const std::string path = f.path() + "Pathlet.ini";
    // Two kinds of "nothing" are kept apart: text that came from no file has no stamp at all,
    // while a file that was not there has a stamp with exists false.
    const auto missing = PathletIni::read(path).stamp();
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(missing->exists);
    EXPECT_EQ(PathletIni::read(path).stamp(), missing) << "a file that stays missing stays the same version";
    EXPECT_FALSE(PathletIni::parse("LASTTIME = 50\r\n").stamp().has_value()) << "parsed text is no version of a file";

    spit(path, "LASTTIME = 50\r\n");
    const auto first = PathletIni::read(path).stamp();
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->exists);
    EXPECT_EQ(PathletIni::read(path).stamp(), first) << "read twice, unchanged";
    PathletIni ini = PathletIni::read(path);
    // Setting a key to the value it already has still counts as a change; otherwise close would
    // write nothing and the stamp would stay the same.
    ini.set({{"LASTTIME", "50"}});  // the same bytes, written anew
    ASSERT_TRUE(ini.close(path));
    EXPECT_NE(PathletIni::read(path).stamp(), first) << "rewritten with the same bytes is another version";
}

TEST(PathletIni, TwoProcessesRewritingAtOnceLoseNoKey) {
    // Each process adds its own keys, one locked read-modify-write each, both
    // at once; a rewrite from a copy read before the other's write would drop
    // that key for good. Like either program, a writer pauses a little
    // between two rewrites (neither program rewrites the file back to back),
    // so the one that waits for the lock gets its turn.
    testsupport::TempFolder f;
    const std::string path = f.path() + "Pathlet.ini";
    constexpr int rounds = 1000;
    // The pipe is a starting gate: no byte is sent, and a child's read ends when the last write
    // end is closed. Each child must therefore close its own copy of go[1] first, or it would wait
    // for ever.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> writers;
    for (const char* prefix : {"A", "B"}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // Each way out of the child is _exit, so it does not return into the test runner or run
        // the destructors of the objects it copied from the parent.
        if (pid == 0) {
            ::close(go[1]);
            char c;
            if (::read(go[0], &c, 1) != 0) ::_exit(3);  // starts when the pipe closes
            for (int i = 0; i < rounds; ++i) {
                // On a busy machine a rewrite can fail (update says so); the
                // writer then tries the key again, as a program would at its
                // next change. What matters here is that no write reported
                // done is undone by the other process.
                int tries = 0;
                // tries starts at 0 for each key, so a child gives up, with code 2, after 20
                // failures in a row on one key.
                while (!pathletini::update(path, [&](PathletIni& ini) {
                    ini.set({{prefix + std::to_string(i), "1"}});
                }))
                    if (++tries == 20) ::_exit(2);
                // The pause runs from 100 to 499 microseconds and changes with i: i = 11 gives 407
                // % 400 = 7, so 107.
                std::this_thread::sleep_for(std::chrono::microseconds(100 + (i * 37) % 400));
            }
            ::_exit(0);
        }
        writers.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed to write";
    }
    const PathletIni ini = PathletIni::read(path);
    int lost = 0;
    for (const char* prefix : {"A", "B"})
        for (int i = 0; i < rounds; ++i)
            if (!ini.value(prefix + std::to_string(i))) ++lost;
    EXPECT_EQ(lost, 0);
}

TEST(PathletIni, ARewriteGoesAheadWhenTheLockIsHeldTooLong) {
    testsupport::TempFolder f;
    const std::string path = f.path() + "Pathlet.ini";
    spit(path, "LASTTIME = 999\r\n");
    // A wait of 0 takes the lock at once or not at all. stuck lives to the end of the test, so
    // update cannot get the lock, and a true from it means the file was written without it.
    const filelock::FileLock stuck(path + ".lock", std::chrono::milliseconds(0));
    ASSERT_TRUE(stuck.held());
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(pathletini::update(path, [](PathletIni& ini) { ini.set({{"LASTTIME", "50"}}); }));
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(took, pathletini::lockWait) << "waited for the lock";
    EXPECT_LT(took, testsupport::generousBound(pathletini::lockWait)) << "but not for ever";
    EXPECT_EQ(slurp(path), "LASTTIME = 50\r\n");
}

}  // namespace common
