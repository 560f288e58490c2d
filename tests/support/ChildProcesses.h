// SPDX-License-Identifier: GPL-3.0-or-later
// Child processes for tests: bodies run as an unprivileged user, processes killed at chosen moments,
// and waits that end at a deadline.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>

namespace testsupport {

// The account that permission tests run as when the test itself runs as root
// (root's permission override would hide every refusal): "nobody".
struct Account {
    uid_t uid;
    gid_t gid;
    std::string name;
};
const Account& unprivilegedAccount();
bool runningAsRoot();

// Gives path to the unprivileged account when running as root (nothing
// otherwise: the current user already owns it), so bodies run as that account
// can use it.
void handOver(const std::string& path);

// Runs body in a forked child, as the unprivileged account when the test runs
// as root (as the current user otherwise), with a home folder of its own then. Failures that body records
// (EXPECT_*, ASSERT_*) are printed by the child and fail the calling test with
// the child's output; so do a crash and a child that outlives the deadline.
// The body must not use Qt: threads do not survive fork. Test programs with Qt
// use RUN_AS_UNPRIVILEGED_USER() instead.
void runUnprivileged(const std::function<void()>& body, std::chrono::seconds deadline = std::chrono::seconds(60));
// The same without dropping privileges: for limits that must stay in the child.
void runInChild(const std::function<void()>& body, std::chrono::seconds deadline = std::chrono::seconds(60));

// A forked child that runs body and ends with the code it returns; its output
// is collected. The destructor kills and reaps a child still running.
class ChildProcess {
public:
    explicit ChildProcess(const std::function<int()>& body);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    void kill(int signal = SIGKILL);
    // Waits until the child has ended; fails, naming what, when it has not
    // within deadline (it is then killed).
    ::testing::AssertionResult waitForEnd(std::chrono::milliseconds deadline, const std::string& what);
    // Waits until the child has written text; fails, naming what, when it has
    // not within deadline or ended first.
    ::testing::AssertionResult waitForOutput(const std::string& text, std::chrono::milliseconds deadline,
                                             const std::string& what);
    bool exited() const { return WIFEXITED(status_); }
    int exitCode() const { return WEXITSTATUS(status_); }
    bool killed() const { return WIFSIGNALED(status_); }
    int signal() const { return WTERMSIG(status_); }
    const std::string& output() const { return output_; }

private:
    void drain(bool block);

    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = 0;
    bool reaped_ = false;
    std::string output_;
};

enum class Rerun { Here, Done, Skipped };
// For test programs with Qt (a running application cannot be forked safely):
// as root, runs the current test again in a fresh process of this test
// program as the unprivileged account, with a home, cache and runtime folder
// of its own, and reports its outcome here (Done, or Skipped when it skipped
// itself). Here when not running as root: the body goes on in this process.
Rerun rerunUnprivileged(std::chrono::seconds deadline = std::chrono::seconds(90));

// Runs the current test again in a fresh process of this test program started
// by the shell under `ulimit -v kib` (an address-space limit of kib KiB), and
// reports its outcome here: Done, or Skipped when it skipped itself. In that
// process itself it gives Here, and the body goes on under the limit.
Rerun rerunUnderAddressSpaceLimit(std::uint64_t kib, std::chrono::seconds deadline = std::chrono::seconds(90));

// Runs the current test again in a fresh process of this test program with a
// mount namespace of its own (unshare --mount), so that the file systems it
// mounts (support/ScratchMounts.h) go with it however it ends. Skipped when
// not running as root, or where no private mount namespace can be had (in a
// chroot, whose "/" is no mount point). In that process itself it gives Here.
Rerun rerunWithOwnMounts(std::chrono::seconds deadline = std::chrono::seconds(120));

}  // namespace testsupport

// At the start of a test body: the rest of the body runs with mounts of its own.
#define RUN_WITH_OWN_MOUNTS()                                                                                \
    if (const ::testsupport::Rerun rerun_ = ::testsupport::rerunWithOwnMounts();                             \
        rerun_ == ::testsupport::Rerun::Skipped)                                                             \
        GTEST_SKIP() << "mounting a file system of the test's own needs root and a private mount namespace"; \
    else if (rerun_ == ::testsupport::Rerun::Done)                                                           \
    return

// At the start of a test body: the rest of the body runs as an unprivileged user.
#define RUN_AS_UNPRIVILEGED_USER()                                                             \
    if (const ::testsupport::Rerun rerun_ = ::testsupport::rerunUnprivileged();                \
        rerun_ == ::testsupport::Rerun::Skipped)                                               \
        GTEST_SKIP() << "skipped in the run as " << ::testsupport::unprivilegedAccount().name; \
    else if (rerun_ == ::testsupport::Rerun::Done)                                             \
    return
