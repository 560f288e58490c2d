// SPDX-License-Identifier: GPL-3.0-or-later
// The advisory lock beside a shared file: waited for within a bound, dropped with its process, never through links.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <filesystem>

#include "common/FileLock.h"
#include "support/TestSupport.h"

namespace common {

using filelock::FileLock;
using namespace std::chrono_literals;

namespace {

// Checks the lock file that keeps programs from writing a shared file at the same time. A FileLock
// tries to take the lock within the time it is given, held() tells whether it got it, and its end
// of life releases it while the file stays on disk. The tests measure waits with this helper on
// the steady clock, which a change of the system time cannot move.
std::chrono::milliseconds since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
}

}  // namespace

TEST(FileLock, OneHolderAtATimeAndTheOthersWaitOnlyTheirTime) {
    testsupport::TempFolder f;
    const std::string lockPath = f.path() + "shared.ini.lock";
    {
        // A wait of 0ms still makes one attempt, which succeeds on a free lock.
        const FileLock first(lockPath, 0ms);
        ASSERT_TRUE(first.held());
        struct stat st {};
        ASSERT_EQ(::stat(lockPath.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // 0077 covers the rights of group and others: mode 0600 leaves 0, while 0640 would leave
        // 0040 and fail.
        EXPECT_EQ(st.st_mode & 0077, 0u) << "the lock file is the user's alone";

        // Another open of the same file, in the same process or another, is refused until the first lets go.
        const auto t0 = std::chrono::steady_clock::now();
        // The lock has to belong to the open file and not to the process, or this second attempt
        // from the same process would succeed.
        const FileLock second(lockPath, 150ms);
        EXPECT_FALSE(second.held());
        EXPECT_GE(since(t0), 150ms);
        EXPECT_LT(since(t0), testsupport::generousBound(150ms)) << "a held lock is waited for no longer than asked";
    }
    // Free the moment its holder goes: taken without waiting at all.
    const FileLock again(lockPath, 0ms);
    // The inner block has ended, so first is destroyed and its lock is gone, though its file still
    // exists.
    EXPECT_TRUE(again.held()) << "released with its holder";
}

TEST(FileLock, ALockLeftByAKilledProcessIsFreeAtOnce) {
    testsupport::TempFolder f;
    const std::string lockPath = f.path() + "shared.ini.lock";
    // The pipe lets the child report that it has the lock, so the parent need not guess with a
    // sleep.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const FileLock held(lockPath, 1000ms);
        const char c = held.held() ? 'y' : 'n';
        // _exit leaves without running destructors, so the child does not clean up the folder
        // object it copied from the parent.
        if (::write(ready[1], &c, 1) != 1) ::_exit(2);
        // The child never leaves this loop, so its FileLock destructor cannot run and the system
        // alone frees the lock when the process is killed.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    // This blocks until the child reports. The parent has closed its own write end, so a child
    // that died early gives 0 bytes here and not an endless wait.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(c, 'y');
    EXPECT_FALSE(FileLock(lockPath, 0ms).held()) << "the child holds it";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    ASSERT_TRUE(std::filesystem::exists(lockPath)) << "the lock file stays behind";
    // The child has been waited for by now, so its open files are closed; a leftover lock file
    // alone must not count as a held lock.
    EXPECT_TRUE(FileLock(lockPath, 0ms).held()) << "taken without waiting at all";
}

TEST(FileLock, NeverThroughALinkNorOnAnythingButAFile) {
    const struct {
        const char* name;
        // Puts something other than a plain file at the lock path before the lock is tried.
        void (*plant)(const std::string& lockPath, const std::string& elsewhere);
    } rows[] = {
        {"link to another file",
         [](const std::string& lock, const std::string& elsewhere) {
             testsupport::writeBytes(elsewhere, "someone's file");
             std::filesystem::create_symlink(elsewhere, lock);
         }},
        {"link to nothing yet", [](const std::string& lock,
                                   const std::string& elsewhere) { std::filesystem::create_symlink(elsewhere, lock); }},
        {"FIFO", [](const std::string& lock, const std::string&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
        {"folder", [](const std::string& lock, const std::string&) { std::filesystem::create_directory(lock); }},
    };
    for (const auto& r : rows) {
        testsupport::TempFolder f;
        const std::string lockPath = f.path() + "shared.ini.lock";
        const std::string elsewhere = f.path() + "elsewhere";
        r.plant(lockPath, elsewhere);
        // exists() follows links, so this is true just for the row that writes the other file; for
        // the dangling link it is false and must stay false.
        const bool existed = std::filesystem::exists(elsewhere);
        // Asked to wait far longer than a step without waiting may take.
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_FALSE(FileLock(lockPath, 30s).held()) << r.name;
        // A wrong kind of file will not turn into a lock by waiting, so the 30 seconds must not be
        // used up. An open that blocked on the FIFO would show here too.
        EXPECT_LT(since(t0), testsupport::generousBound(0ms)) << r.name << ": no lock to wait for, so no waiting";
        EXPECT_EQ(std::filesystem::exists(elsewhere), existed) << r.name << ": nothing made through the link";
        if (existed) {
            EXPECT_EQ(testsupport::readBytes(elsewhere), "someone's file") << r.name;
        }
    }
}

}  // namespace common
