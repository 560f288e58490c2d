// SPDX-License-Identifier: GPL-3.0-or-later
// OpenSSH's server on 127.0.0.1 for SFTP tests, with a login user of its own.
#include "SshTestServer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "common/FileLock.h"
#include "support/TestSupport.h"

namespace ftptest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* sshd = "/usr/sbin/sshd";
constexpr const char* userPrefix = "orvsftp";
// Held while users are added or removed, so that test programs running side
// by side do not meet in /etc/passwd.
constexpr const char* usersLock = "/tmp/orvel-sftp-users.lock";

// Runs a program (no shell) with input on its standard input; its exit code.
int run(const std::vector<std::string>& argv, const std::string& input = "", std::string* output = nullptr) {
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

void mustRun(const std::vector<std::string>& argv, const std::string& input = "") {
    std::string output;
    if (run(argv, input, &output) != 0) throw std::runtime_error(argv[0] + " failed: " + output);
}

// Runs a user-database command, again while another process holds the database.
void runOnUsers(const std::vector<std::string>& argv, const std::string& input = "") {
    std::string output;
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (run(argv, input, &output) == 0) return;
        std::this_thread::sleep_for(100ms);
    }
    throw std::runtime_error(argv[0] + " failed: " + output);
}

bool processRuns(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// The owner's process id in a name made as prefix + pid + ...; 0 when none.
pid_t ownerOf(const std::string& name, const std::string& prefix) {
    return name.rfind(prefix, 0) == 0 ? static_cast<pid_t>(std::atol(name.c_str() + prefix.size())) : 0;
}

// Users and server folders of earlier test programs that were killed before
// they could remove theirs.
void removeStaleLeftovers() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/tmp", ec)) {
        const pid_t owner = ownerOf(entry.path().filename().string(), "orvel-sshd-");
        if (owner > 0 && !processRuns(owner)) fs::remove_all(entry.path(), ec);
    }
    std::ifstream passwd("/etc/passwd");
    std::string line;
    std::vector<std::string> stale;
    while (std::getline(passwd, line)) {
        const std::string name = line.substr(0, line.find(':'));
        const pid_t owner = ownerOf(name, userPrefix);
        if (owner > 0 && !processRuns(owner)) stale.push_back(name);
    }
    for (const auto& name : stale) run({"/usr/sbin/userdel", "-f", name});
}

// The running processes of uid: those the server runs for its user, who runs nothing else.
std::vector<pid_t> processesOf(uid_t uid) {
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        struct stat st {};
        if (stat(entry.path().c_str(), &st) != 0 || st.st_uid != uid) continue;
        // A process that has ended but is not reaped yet runs nothing.
        const std::string status = readBytes(entry.path().string() + "/stat");
        const auto close = status.rfind(')');
        if (close != std::string::npos && status.compare(close, 3, ") Z") == 0) continue;
        found.push_back(std::atoi(name.c_str()));
    }
    return found;
}

void endProcessesOf(uid_t uid) {
    for (int round = 0; round < 50; ++round) {
        const std::vector<pid_t> left = processesOf(uid);
        if (left.empty()) return;
        if (round == 0)
            for (pid_t pid : left) kill(pid, SIGCONT);
        for (pid_t pid : left) kill(pid, round < 10 ? SIGTERM : SIGKILL);
        std::this_thread::sleep_for(20ms);
    }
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

bool accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// Lets the server's user reach root: every folder above it gets the search bit for others.
void openPathTo(const std::string& root) {
    for (fs::path p = fs::path(root); p != p.root_path(); p = p.parent_path()) {
        struct stat st {};
        if (stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH)) continue;
        chmod(p.c_str(), (st.st_mode & 07777) | S_IXGRP | S_IXOTH | S_IRGRP | S_IROTH);
    }
}

}  // namespace

std::string SshServer::unavailable() {
    if (geteuid() != 0) return "an SSH server with a user of its own needs root";
    if (access(sshd, X_OK) != 0) return "openssh-server is not installed (scripts/install-deps.sh installs it)";
    return {};
}

SshServer::SshServer(const std::string& root, SshOptions options) : root_(root), options_(std::move(options)) {
    if (const std::string why = unavailable(); !why.empty()) throw std::runtime_error(why);
    std::string pattern = "/tmp/orvel-sshd-" + std::to_string(getpid()) + "-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern + "/";
    // The server reads the allowed keys as the user; the host keys stay its own (mode 600).
    chmod(dir_.c_str(), 0755);
    fs::create_directories(root_);
    fs::create_directories("/run/sshd");
    for (const auto& type : options_.keyTypes)
        mustRun(
            {"/usr/bin/ssh-keygen", "-q", "-t", type, "-N", "", "-C", "orvel-test-host", "-f", dir_ + "host_" + type});
    std::string keys;
    for (const auto& key : options_.authorizedKeys) keys += key + "\n";
    writeBytes(dir_ + "authorized_keys", keys);
    chmod((dir_ + "authorized_keys").c_str(), 0644);
    {
        static std::atomic<int> made{0};
        user_ = userPrefix + std::to_string(getpid()) + "x" + std::to_string(made++);
        filelock::FileLock lock(usersLock, 10s);
        removeStaleLeftovers();
        runOnUsers({"/usr/sbin/useradd", "-M", "-d", root_, "-s", "/bin/sh", user_});
        runOnUsers({"/usr/sbin/chpasswd"}, user_ + ":" + password + "\n");
    }
    openPathTo(root_);
    handOver();
    start();
}

SshServer::~SshServer() {
    stop();
    if (const passwd* pw = getpwnam(user_.c_str())) endProcessesOf(pw->pw_uid);
    {
        filelock::FileLock lock(usersLock, 10s);
        run({"/usr/sbin/userdel", "-f", user_});
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void SshServer::start() {
    std::string config = "ListenAddress 127.0.0.1\n";
    for (const auto& type : options_.keyTypes) config += "HostKey " + dir_ + "host_" + type + "\n";
    config += "PidFile " + dir_ +
              "sshd.pid\n"
              "PasswordAuthentication yes\n"
              "KbdInteractiveAuthentication no\n"
              "PubkeyAuthentication yes\n"
              "UsePAM yes\n"
              "Subsystem sftp internal-sftp\n"
              "AllowUsers " +
              user_ +
              "\n"
              "AuthorizedKeysFile " +
              dir_ +
              "authorized_keys\n"
              // The allowed keys live in a temporary folder, below the world-writable /tmp.
              "StrictModes no\n"
              "LogLevel VERBOSE\n";
    if (options_.acceptSha1Rsa) config += "PubkeyAcceptedAlgorithms +ssh-rsa\n";
    const bool samePort = port_ != 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!samePort) port_ = freePort();
        writeBytes(dir_ + "sshd_config", config + "Port " + std::to_string(port_) + "\n");
        pid_ = fork();
        if (pid_ == 0) {
            // A test program that is killed takes its server with it.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            execl(sshd, sshd, "-D", "-f", (dir_ + "sshd_config").c_str(), "-E", (dir_ + "sshd.log").c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (accepts(port_)) return;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
        if (pid_ > 0) stop();
        if (samePort) std::this_thread::sleep_for(200ms);
    }
    throw std::runtime_error("sshd did not start; its log: " + log());
}

void SshServer::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void SshServer::renewHostKeys() {
    stop();
    for (const auto& type : options_.keyTypes) {
        fs::remove(dir_ + "host_" + type);
        fs::remove(dir_ + "host_" + type + ".pub");
        mustRun(
            {"/usr/bin/ssh-keygen", "-q", "-t", type, "-N", "", "-C", "orvel-test-host", "-f", dir_ + "host_" + type});
    }
    start();
}

std::string SshServer::hostKeyFile(const std::string& type) const { return dir_ + "host_" + type + ".pub"; }

std::string SshServer::fingerprint(const std::string& type) const {
    std::string output;
    run({"/usr/bin/ssh-keygen", "-lf", hostKeyFile(type)}, "", &output);
    std::istringstream fields(output);
    std::string bits, print;
    fields >> bits >> print;
    return print;
}

std::string SshServer::hostPublicKey(const std::string& type) const {
    std::istringstream fields(firstLine(hostKeyFile(type)));
    std::string kind, base64;
    fields >> kind >> base64;
    return kind + " " + base64;
}

std::string SshServer::log() const { return readBytes(dir_ + "sshd.log"); }

int SshServer::countInLog(const std::string& text) const {
    std::istringstream lines(log());
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

void SshServer::pauseSessions(bool pause) const {
    if (const passwd* pw = getpwnam(user_.c_str()))
        for (pid_t pid : processesOf(pw->pw_uid)) kill(pid, pause ? SIGSTOP : SIGCONT);
}

void SshServer::handOver() const { mustRun({"/bin/chown", "-R", user_ + ":", root_}); }

std::string makeClientKey(const std::string& folder, const std::string& type) {
    fs::create_directories(folder);
    const std::string path = folder + "/id_" + type;
    mustRun({"/usr/bin/ssh-keygen", "-q", "-t", type, "-N", "", "-C", "orvel-test-client", "-f", path});
    return path;
}

std::string firstLine(const std::string& path) {
    std::string text = readBytes(path);
    return text.substr(0, text.find('\n'));
}

}  // namespace ftptest
