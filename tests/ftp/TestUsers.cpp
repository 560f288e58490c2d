// SPDX-License-Identifier: GPL-3.0-or-later
// Login users made for one test server alone, and the small process and port helpers the servers share.
#include "TestUsers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "common/FileLock.h"
#include "support/TestSupport.h"

namespace ftp::ftptest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Held while users are added or removed, so that test programs running side
// by side do not meet in /etc/passwd.
constexpr const char* usersLock = "/tmp/orvel-test-users.lock";

// Runs a user-database command, again while another process holds the database.
void runOnUsers(const std::vector<std::string>& argv, const std::string& input = "") {
    std::string output;
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (runProgram(argv, input, &output) == 0) return;
        std::this_thread::sleep_for(100ms);
    }
    throw std::runtime_error(argv[0] + " failed: " + output);
}

bool processRuns(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// The owner's process id in a name made as prefix + pid + ...; 0 when none.
pid_t ownerOf(const std::string& name, const std::string& prefix) {
    return name.rfind(prefix, 0) == 0 ? static_cast<pid_t>(std::atol(name.c_str() + prefix.size())) : 0;
}

// Users of earlier test programs that were killed before they could remove theirs.
void removeStaleUsers(const std::string& prefix) {
    std::ifstream passwd("/etc/passwd");
    std::string line;
    std::vector<std::string> stale;
    while (std::getline(passwd, line)) {
        const std::string name = line.substr(0, line.find(':'));
        const pid_t owner = ownerOf(name, prefix);
        if (owner > 0 && !processRuns(owner)) stale.push_back(name);
    }
    for (const auto& name : stale) runProgram({"/usr/sbin/userdel", "-f", name});
}

std::vector<pid_t> processesOf(uid_t uid) {
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        struct stat st {};
        if (stat(entry.path().c_str(), &st) != 0 || st.st_uid != uid) continue;
        // A process that has ended but is not reaped yet runs nothing.
        const std::string status = testsupport::readBytes(entry.path().string() + "/stat");
        const auto close = status.rfind(')');
        if (close != std::string::npos && status.compare(close, 3, ") Z") == 0) continue;
        found.push_back(std::atoi(name.c_str()));
    }
    return found;
}

}  // namespace

int runProgram(const std::vector<std::string>& argv, const std::string& input, std::string* output) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    for (std::size_t done = 0; done < input.size();) {
        const ssize_t n = write(in[1], input.data() + done, input.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    close(in[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void mustRun(const std::vector<std::string>& argv, const std::string& input) {
    std::string output;
    if (runProgram(argv, input, &output) != 0) throw std::runtime_error(argv[0] + " failed: " + output);
}

int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

bool acceptsConnections(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

void openPathTo(const std::string& path) {
    for (fs::path p = fs::path(path); p != p.root_path(); p = p.parent_path()) {
        struct stat st {};
        if (stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH)) continue;
        chmod(p.c_str(), (st.st_mode & 07777) | S_IXGRP | S_IXOTH | S_IRGRP | S_IROTH);
    }
}

void removeStaleFolders(const std::string& prefix) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/tmp", ec)) {
        const pid_t owner = ownerOf(entry.path().filename().string(), prefix);
        if (owner > 0 && !processRuns(owner)) fs::remove_all(entry.path(), ec);
    }
}

TestUser::TestUser(const std::string& prefix, const std::string& home, const std::string& password) {
    static std::atomic<int> made{0};
    name_ = prefix + std::to_string(getpid()) + "x" + std::to_string(made++);
    common::filelock::FileLock lock(usersLock, 10s);
    removeStaleUsers(prefix);
    runOnUsers({"/usr/sbin/useradd", "-M", "-d", home, "-s", "/bin/sh", name_});
    runOnUsers({"/usr/sbin/chpasswd"}, name_ + ":" + password + "\n");
}

TestUser::~TestUser() {
    endProcesses();
    common::filelock::FileLock lock(usersLock, 10s);
    runProgram({"/usr/sbin/userdel", "-f", name_});
}

void TestUser::handOver(const std::string& path) const { mustRun({"/bin/chown", "-R", name_ + ":", path}); }

std::vector<pid_t> TestUser::processes() const {
    const passwd* pw = getpwnam(name_.c_str());
    return pw ? processesOf(pw->pw_uid) : std::vector<pid_t>{};
}

void TestUser::pauseProcesses(bool pause) const {
    for (pid_t pid : processes()) kill(pid, pause ? SIGSTOP : SIGCONT);
}

void TestUser::endProcesses() const {
    for (int round = 0; round < 50; ++round) {
        const std::vector<pid_t> left = processes();
        if (left.empty()) return;
        if (round == 0)
            for (pid_t pid : left) kill(pid, SIGCONT);
        for (pid_t pid : left) kill(pid, round < 10 ? SIGTERM : SIGKILL);
        std::this_thread::sleep_for(20ms);
    }
}

}  // namespace ftp::ftptest
