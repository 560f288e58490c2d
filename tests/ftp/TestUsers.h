// SPDX-License-Identifier: GPL-3.0-or-later
// Login users made for one test server alone, and the small process and port helpers the servers share.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace ftp::ftptest {

// Runs a program (no shell) with input on its standard input; its exit code,
// what it printed in output.
int runProgram(const std::vector<std::string>& argv, const std::string& input = "", std::string* output = nullptr);
// The same, throwing with what it printed when it fails.
void mustRun(const std::vector<std::string>& argv, const std::string& input = "");

// A port on 127.0.0.1 that nobody listens on just now.
int freePort();
// Whether something accepts connections on 127.0.0.1:port.
bool acceptsConnections(int port);
// Lets other users reach path: every folder above it gets the search bit for others.
void openPathTo(const std::string& path);
// Removes /tmp/<prefix><pid>-... folders whose program has ended.
void removeStaleFolders(const std::string& prefix);

// A user named prefix + this process's id + a counter, with home as its home
// folder (not made) and a login shell from /etc/shells. Users of the same
// prefix left by test programs that were killed are removed first. The
// destructor ends what the user still runs and removes the user. Needs root.
class TestUser {
public:
    TestUser(const std::string& prefix, const std::string& home, const std::string& password);
    ~TestUser();
    TestUser(const TestUser&) = delete;
    TestUser& operator=(const TestUser&) = delete;

    const std::string& name() const { return name_; }
    // Gives path and everything below it to the user.
    void handOver(const std::string& path) const;
    // The processes the user runs now.
    std::vector<pid_t> processes() const;
    // Stops (or lets go on) every process of the user.
    void pauseProcesses(bool pause) const;
    void endProcesses() const;

private:
    std::string name_;
};

}  // namespace ftp::ftptest
