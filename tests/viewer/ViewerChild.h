// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one test of this program again in a child process, as an ordinary user when the tests run as root.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "viewer/ViewerFixture.h"

extern char** environ;

namespace viewer::viewertest {

// Set in the environment of a child that must drop to the nobody user (see the test main).
inline constexpr const char* unprivilegedChild = "PATHLET_TEST_UNPRIVILEGED";
inline constexpr uid_t nobodyUser = 65534;
inline constexpr gid_t nobodyGroup = 65534;

struct ChildResult {
    bool exited = false;
    int code = -1;
    std::string output;
};

// Runs this test program with only the test named filter, the variables in
// extraEnv added to its environment, and home as its home folder; waits for
// it at most deadline and kills it after that.
inline ChildResult runTestInChild(const std::string& filter, const std::vector<std::string>& extraEnv,
                                  const std::string& home, const std::string& outputFile,
                                  std::chrono::seconds deadline = std::chrono::seconds(90)) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_", 0) != 0) env.push_back(entry);
    }
    env.push_back("HOME=" + home);
    env.push_back(std::string(unprivilegedChild) + "=1");
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filterArg = "--gtest_filter=" + filter;
    char* argv[] = {program.data(), filterArg.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ChildResult result;
    if (spawned != 0) {
        result.output = "the child could not be started";
        return result;
    }
    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.output = "the child did not end in time\n";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    result.exited = WIFEXITED(status);
    result.code = result.exited ? WEXITSTATUS(status) : -1;
    result.output += ProgramFolder::read(outputFile);
    return result;
}

}  // namespace viewer::viewertest
