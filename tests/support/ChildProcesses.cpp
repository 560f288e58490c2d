// SPDX-License-Identifier: GPL-3.0-or-later
// Forked and re-executed test children, with privileges dropped where the test runs as root.
#include "support/ChildProcesses.h"

#include <gtest/gtest-spi.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

// Runs test code in child processes and turns what happens there into results of the parent's
// test. A ChildProcess forks, collects the child's output through a pipe and waits with a
// deadline. On top of it, one group of functions runs a given body in the fork and passes the
// verdict back as an exit code, and the other executes the test program again for the current test
// alone, with other rights, limits or mounts. The rerun functions return Here when the test is
// already in the wanted state, which also ends the recursion in the child.
extern char** environ;

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Writes straight to the descriptor, going on after partial writes and interruptions. Other errors
// end it silently, as there is nowhere left to report them.
void writeOut(const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Drops to the unprivileged account when running as root. Only system calls:
// it runs between fork and exec in programs with threads.
bool dropPrivileges() {
    if (!runningAsRoot()) return true;
    // The account must have been looked up before the fork, since the first call searches the user
    // database and is more than a system call. The callers in this document do so.
    const Account& a = unprivilegedAccount();
    // Groups, then group id, then user id: once the user is changed, the process no longer has the
    // right to change its groups.
    if (::setgroups(0, nullptr) != 0 || ::setgid(a.gid) != 0 || ::setuid(a.uid) != 0) return false;
    // Refuses to go on if the account itself turns out to have id 0.
    if (::getuid() == 0 || ::geteuid() == 0) return false;
    // Changing the user makes the process undumpable, which would close its
    // own /proc/self/fd to it; a normal user's process has it open.
    ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
    return true;
}

// Gives "Suite.Name", the form a test filter takes, so the rerun functions can pass it on
// unchanged.
std::string currentTestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("(no test)");
}

// A home folder of the unprivileged account's own for one child, removed with the object.
class ChildHome {
public:
    ChildHome() {
        path_ = (std::filesystem::temp_directory_path() / "orvel-home-XXXXXX").string();
        // Replaces the X letters inside path_ itself. On failure the path is emptied, which is
        // what callers and the destructor test.
        if (!::mkdtemp(path_.data())) {
            ADD_FAILURE() << "cannot make a home folder for " << unprivilegedAccount().name;
            path_.clear();
            return;
        }
        // The new folder belongs to root with access for its owner only, so the account couldn't
        // enter it without this.
        handOver(path_);
    }
    ~ChildHome() {
        // The error code form doesn't throw on a file that can't be removed, which matters in a
        // destructor.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The child's exit code carries the verdict: 0 passed, 1 failed, 2 skipped, 3 rights not dropped.
// Details travel as text through the pipe.
void runBodyInChild(const std::function<void()>& body, bool drop, std::chrono::seconds deadline) {
    const bool dropping = drop && runningAsRoot();
    const std::string who = dropping ? " as " + unprivilegedAccount().name : std::string();
    // Declared before the child, so it is destroyed after it: the folder is removed only when the
    // process is gone. The child's own copy removes nothing, because the child leaves through
    // _exit.
    std::optional<ChildHome> home;
    if (dropping) home.emplace();
    ChildProcess child([&] {
        if (drop && !dropPrivileges()) {
            writeOut(std::string("could not drop privileges: ") + std::strerror(errno) + "\n");
            return 3;
        }
        // The account's own home (its cache folder below it); the XDG folders
        // a test set itself stay as they are.
        if (home && !home->path().empty()) ::setenv("HOME", home->path().c_str(), 1);
        ::testing::TestPartResultArray results;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
            // Results are intercepted because the child's copy of the test framework vanishes with
            // it; a failure recorded there would never reach the parent.
            body();
        }
        int failures = 0;
        bool skipped = false;
        for (int i = 0; i < results.size(); ++i) {
            const ::testing::TestPartResult& r = results.GetTestPartResult(i);
            if (r.skipped()) {
                skipped = true;
                continue;
            }
            if (r.failed()) {
                ++failures;
                writeOut(std::string(r.file_name() ? r.file_name() : "?") + ":" + std::to_string(r.line_number()) +
                         ": " + r.message() + "\n");
            }
        }
        // A failure outweighs a skip: a body with one of each gives 1.
        return failures > 0 ? 1 : skipped ? 2 : 0;
    });
    const auto waited = child.waitForEnd(deadline, "the child process of " + currentTestName() + who);
    if (!waited) {
        ADD_FAILURE() << waited.message() << "\nits output:\n" << child.output();
        return;
    }
    if (child.killed()) {
        ADD_FAILURE() << "the child process" << who << " ended by signal " << child.signal() << "; its output:\n"
                      << child.output();
    } else if (child.exitCode() == 1) {
        ADD_FAILURE() << "failed in the child process" << who << ":\n" << child.output();
    } else if (child.exitCode() == 2) {
        // A skip counts as a failure here, or a body that checked nothing would look like a pass.
        ADD_FAILURE() << "the body skipped itself in the child process" << who << ":\n" << child.output();
    } else if (child.exitCode() != 0) {
        // Code 3 ends up here too, with the reason in the output.
        ADD_FAILURE() << "the child process" << who << " ended with code " << child.exitCode() << ":\n"
                      << child.output();
    }
}

}  // namespace

namespace {

// Waits for a test run again in a child and tells how it went.
Rerun outcomeOfRerun(ChildProcess& child, const std::string& name, const std::string& how,
                     std::chrono::seconds deadline) {
    // Failures are added to the current test on the spot, so Done means only that the caller has
    // nothing left to run, not that the test passed.
    const auto waited = child.waitForEnd(deadline, name + " run again" + how);
    const std::string& out = child.output();
    if (!waited) {
        ADD_FAILURE() << waited.message() << "\nits output:\n" << out;
    } else if (child.exited() && child.exitCode() == 3) {
        ADD_FAILURE() << "could not drop to " << unprivilegedAccount().name << " to run " << name;
    } else if (child.exited() && child.exitCode() == 0 && out.find("[  SKIPPED ] 1 test") != std::string::npos) {
        // Shows the child's output, which holds the reason for the skip, before the caller is told
        // of it.
        std::cout << out;
        return Rerun::Skipped;
    } else if (!child.exited() || child.exitCode() != 0 || out.find("[  PASSED  ] 1 test.") == std::string::npos) {
        // Exit code 0 alone isn't enough. A filter that matches nothing also ends with 0, but
        // reports 0 tests passed, and so lands here.
        ADD_FAILURE() << name << " failed when run" << how << ":\n" << out;
    }
    return Rerun::Done;
}

}  // namespace

const Account& unprivilegedAccount() {
    // Looked up once and kept. The ids are copied out, because later user lookups may overwrite
    // the returned record.
    static const Account account = [] {
        if (const passwd* pw = ::getpwnam("nobody")) return Account{pw->pw_uid, pw->pw_gid, "nobody"};
        // Without an entry in the user database, takes the number that usually stands for nobody
        // on Linux.
        return Account{65534, 65534, "nobody"};
    }();
    return account;
}

bool runningAsRoot() { return ::geteuid() == 0; }

// Changes only the path itself, not what lies in it, so each folder made for the child has to be
// handed over separately. Does nothing for a normal user.
void handOver(const std::string& path) {
    if (!runningAsRoot()) return;
    const Account& a = unprivilegedAccount();
    if (::chown(path.c_str(), a.uid, a.gid) != 0)
        ADD_FAILURE() << "could not give " << path << " to " << a.name << ": " << std::strerror(errno);
}

void runUnprivileged(const std::function<void()>& body, std::chrono::seconds deadline) {
    runBodyInChild(body, true, deadline);
}

// Keeps the rights of the parent, root included.
void runInChild(const std::function<void()>& body, std::chrono::seconds deadline) {
    runBodyInChild(body, false, deadline);
}

// In the child the constructor never returns: the body's result becomes the exit code. If the pipe
// or the fork fails, the object stays without a process and the wait functions report that.
ChildProcess::ChildProcess(const std::function<int()>& body) {
    int fds[2];
    // Both ends close on exec, so a program the child starts doesn't inherit them. The copies made
    // on stdout and stderr don't carry the flag and stay open.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return;
    }
    // Text still buffered here would be copied by the fork and written a second time, into the
    // pipe, when the child flushes.
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    if (pid_ == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        const int code = body();
        // _exit skips the flush of normal program end, and with it the exit handlers and static
        // destructors the child copied from its parent, so the buffers are written here.
        std::fflush(nullptr);
        ::_exit(code);
    }
    ::close(fds[1]);
    // The parent closed its write end just before, or the read end would never see the end of the
    // output. Reading is made non-blocking so that drain can return when nothing is waiting.
    out_ = fds[0];
    ::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) | O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
    // Kills and collects a child nobody waited for, so that no process outlives the test.
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
    }
    if (out_ >= 0) ::close(out_);
}

void ChildProcess::kill(int signal) {
    // Both conditions matter: a pid of -1 would signal every process this one may signal, and the
    // number of a collected child may already belong to another process.
    if (pid_ > 0 && !reaped_) ::kill(pid_, signal);
}

// Reads what is there and returns once the pipe is empty; with block set it goes on until the end
// of the output. At that end out_ becomes -1, which the wait functions test.
void ChildProcess::drain(bool block) {
    if (out_ < 0) return;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(out_, buf, sizeof buf);
        if (n > 0) {
            output_.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && block) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 100) >= 0) continue;
        }
        // Comes only when the last holder of the write end has closed it, and that may be a
        // grandchild.
        if (n == 0) {
            ::close(out_);
            out_ = -1;
        }
        return;
    }
}

::testing::AssertionResult ChildProcess::waitForEnd(std::chrono::milliseconds deadline, const std::string& what) {
    if (pid_ <= 0) return ::testing::AssertionFailure() << "no child process was started for " << what;
    const auto end = Clock::now() + deadline;
    while (!reaped_) {
        // Emptied on every round: a child that fills the pipe would block in its write and never
        // end.
        drain(false);
        const pid_t r = ::waitpid(pid_, &status_, WNOHANG);
        if (r == pid_) {
            reaped_ = true;
            break;
        }
        // 0 means still running, and an interrupted call is simply tried again.
        if (r < 0 && errno != EINTR)
            return ::testing::AssertionFailure() << "waitpid for " << what << ": " << std::strerror(errno);
        // Tested after the wait, so a child that has just ended counts as in time even when the
        // deadline has passed.
        if (Clock::now() >= end) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status_, 0);
            reaped_ = true;
            // Fetches what was written up to the kill, so the caller's message can show it.
            drain(false);
            return ::testing::AssertionFailure()
                   << "waited " << deadline.count() << " ms for " << what << " to end; it was killed";
        }
        // Waits at most 5 ms and wakes early on output. A child can close its output and run on,
        // so without a pipe a short sleep keeps the loop from spinning.
        if (out_ >= 0) {
            pollfd p{out_, POLLIN, 0};
            ::poll(&p, 1, 5);
        } else {
            ::usleep(1000);
        }
    }
    // What a grandchild still holding the pipe writes is not waited for.
    drain(false);
    // Success means only that the child ended by itself; how it ended is left for the caller to
    // ask.
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ChildProcess::waitForOutput(const std::string& text, std::chrono::milliseconds deadline,
                                                       const std::string& what) {
    if (pid_ <= 0) return ::testing::AssertionFailure() << "no child process was started for " << what;
    const auto end = Clock::now() + deadline;
    for (;;) {
        drain(false);
        // Searches everything collected so far, so text split over two reads, or printed before
        // this call, is found. It comes before the test for the end, so a child's last words still
        // count.
        if (output_.find(text) != std::string::npos) return ::testing::AssertionSuccess();
        if (out_ < 0)
            return ::testing::AssertionFailure() << "the child ended before " << what << "; its output:\n" << output_;
        // Unlike waitForEnd, running out of time here leaves the child alive.
        if (Clock::now() >= end)
            return ::testing::AssertionFailure()
                   << "waited " << deadline.count() << " ms for " << what << "; the output so far:\n"
                   << output_;
        pollfd p{out_, POLLIN, 0};
        ::poll(&p, 1, 5);
    }
}

Rerun rerunUnprivileged(std::chrono::seconds deadline) {
    // Also the way out of the recursion: the child has dropped root, so the same call there
    // returns Here and the test body runs.
    if (!runningAsRoot()) return Rerun::Here;
    const std::string name = currentTestName();
    const Account& account = unprivilegedAccount();

    // Everything the child needs is made before the fork: between fork and
    // exec a program with threads may only make system calls.
    char exe[PATH_MAX + 1] = {};
    const ssize_t n = ::readlink("/proc/self/exe", exe, PATH_MAX);
    if (n <= 0) {
        ADD_FAILURE() << "cannot find the test program to run " << name << " again";
        return Rerun::Done;
    }
    // Has to outlive the child declared further down, whose home it is.
    const ChildHome childHome;
    const std::string& home = childHome.path();
    if (home.empty()) return Rerun::Done;
    const std::string runtime = home + "/run";
    ::mkdir(runtime.c_str(), 0700);
    // Made by root just above, so it needs its own change of owner.
    handOver(runtime);

    std::vector<std::string> env;
    // The names include "=", so that only whole names match. The folders and session entries
    // belong to root's environment, and a kept GTEST_OUTPUT would let the child write over the
    // parent's report file.
    const char* dropped[] = {"HOME=",          "XDG_RUNTIME_DIR=",          "XDG_CACHE_HOME=", "XDG_CONFIG_HOME=",
                             "XDG_DATA_HOME=", "DBUS_SESSION_BUS_ADDRESS=", "GTEST_OUTPUT=",   "XAUTHORITY="};
    for (char** e = environ; e && *e; ++e) {
        bool keep = true;
        for (const char* d : dropped) keep = keep && std::strncmp(*e, d, std::strlen(d)) != 0;
        if (keep) env.emplace_back(*e);
    }
    env.push_back("HOME=" + home);
    env.push_back("XDG_RUNTIME_DIR=" + runtime);
    env.push_back("XDG_CACHE_HOME=" + home + "/.cache");
    std::vector<char*> envp;
    // The pointers lead into the strings of env, so nothing may be added to env from here on:
    // growth would move the strings.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=" + name;
    std::string color = "--gtest_color=no";
    char* argv[] = {exe, filter.data(), color.data(), nullptr};

    ChildProcess child([&] {
        // The working folder changes as well, since the account may have no access to the one
        // inherited from root.
        if (::chdir(home.c_str()) != 0 || !dropPrivileges()) return 3;
        ::execve(exe, argv, envp.data());
        // Reached only if execve fails; 127 is also what a shell returns for a command it can't
        // find.
        return 127;
    });
    return outcomeOfRerun(child, name, " as " + account.name, deadline);
}

Rerun rerunUnderAddressSpaceLimit(std::uint64_t kib, std::chrono::seconds deadline) {
    constexpr const char* mark = "ORVEL_TEST_ADDRESS_SPACE_LIMIT=";
    // The child finds the variable set and goes on with the test itself.
    if (const char* limited = std::getenv("ORVEL_TEST_ADDRESS_SPACE_LIMIT"); limited && *limited) return Rerun::Here;
    const std::string name = currentTestName();
    char exe[PATH_MAX + 1] = {};
    if (::readlink("/proc/self/exe", exe, PATH_MAX) <= 0) {
        ADD_FAILURE() << "cannot find the test program to run " << name << " again";
        return Rerun::Done;
    }
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        if (std::strncmp(*e, "GTEST_OUTPUT=", 13) != 0) env.emplace_back(*e);
    }
    // The value is the limit, but only its being set and not empty is tested.
    env.push_back(mark + std::to_string(kib));
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // With sh -c, the first argument after the script becomes $0 and the rest "$@". So $0 is the
    // limit in KiB, and "$@" is the test program with its two options. If the limit is refused, &&
    // stops before the program starts and the exit code shows it. exec keeps the same process, so
    // a kill at the deadline hits the test and not a shell around it.
    std::string shell = "/bin/sh", dashC = "-c", script = "ulimit -v \"$0\" && exec \"$@\"";
    std::string limit = std::to_string(kib);
    std::string filter = "--gtest_filter=" + name;
    std::string color = "--gtest_color=no";
    char* argv[] = {shell.data(), dashC.data(), script.data(), limit.data(), exe, filter.data(), color.data(), nullptr};
    ChildProcess child([&] {
        ::execve(shell.c_str(), argv, envp.data());
        return 127;
    });
    return outcomeOfRerun(child, name, " under ulimit -v " + limit, deadline);
}

namespace {

// Whether unshare can give a process mounts of its own that nothing outside
// sees. Inside a chroot "/" is no mount point, its propagation cannot be made
// private, and unshare refuses before it starts anything.
bool ownMountsPossible() {
    // Tried out once per process by letting unshare start /bin/true, as the answer is the same for
    // each test.
    static const bool possible = [] {
        const pid_t pid = ::fork();
        if (pid < 0) return false;
        if (pid == 0) {
            // Keeps the error text of a failed attempt out of the test output.
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) {
                ::dup2(null, STDOUT_FILENO);
                ::dup2(null, STDERR_FILENO);
            }
            char unshare[] = "/usr/bin/unshare", mountFlag[] = "--mount", propagation[] = "--propagation=private",
                 truth[] = "/bin/true";
            char* argv[] = {unshare, mountFlag, propagation, truth, nullptr};
            ::execv(unshare, argv);
            ::_exit(127);
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A missing unshare program ends the child with 127 and so counts as not possible.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    return possible;
}

}  // namespace

Rerun rerunWithOwnMounts(std::chrono::seconds deadline) {
    if (const char* own = std::getenv("ORVEL_TEST_OWN_MOUNTS"); own && *own) return Rerun::Here;
    // The caller gets Skipped without a failure being added, as this depends on the machine and
    // not on the code tested.
    if (!runningAsRoot() || !ownMountsPossible()) return Rerun::Skipped;
    const std::string name = currentTestName();
    char exe[PATH_MAX + 1] = {};
    if (::readlink("/proc/self/exe", exe, PATH_MAX) <= 0) {
        ADD_FAILURE() << "cannot find the test program to run " << name << " again";
        return Rerun::Done;
    }
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        // 13 and 22 are the lengths of the names with their "=". An entry that is set but empty
        // gets past the test at the top, so it is removed here and the new one stands alone.
        if (std::strncmp(*e, "GTEST_OUTPUT=", 13) != 0 && std::strncmp(*e, "ORVEL_TEST_OWN_MOUNTS=", 22) != 0)
            env.emplace_back(*e);
    }
    env.emplace_back("ORVEL_TEST_OWN_MOUNTS=1");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Private propagation keeps mounts made by the test from showing outside, and they vanish with
    // its last process.
    std::string unshare = "/usr/bin/unshare", mountFlag = "--mount", propagation = "--propagation=private";
    std::string filter = "--gtest_filter=" + name;
    std::string color = "--gtest_color=no";
    // unshare replaces itself with the test program, so the exit code read is the test's own. Root
    // is kept, as mounting needs it.
    char* argv[] = {unshare.data(), mountFlag.data(), propagation.data(), exe, filter.data(), color.data(), nullptr};
    ChildProcess child([&] {
        ::execve(unshare.c_str(), argv, envp.data());
        return 127;
    });
    return outcomeOfRerun(child, name, " with mounts of its own", deadline);
}

}  // namespace testsupport
