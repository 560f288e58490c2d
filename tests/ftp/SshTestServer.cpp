// SPDX-License-Identifier: GPL-3.0-or-later
// OpenSSH's server on 127.0.0.1 for SFTP tests, with a login user of its own.
#include "SshTestServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/TestSupport.h"

namespace ftp::ftptest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* sshd = "/usr/sbin/sshd";
constexpr const char* userPrefix = "orvsftp";

}  // namespace

std::string SshServer::unavailable() {
    if (geteuid() != 0) return "an SSH server with a user of its own needs root";
    if (access(sshd, X_OK) != 0) return "openssh-server is not installed (scripts/install-deps.sh installs it)";
    return {};
}

SshServer::SshServer(const std::string& root, SshOptions options)
    : root_(root), options_(std::move(options)), user_(makeUser(root_)) {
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
    testsupport::writeBytes(dir_ + "authorized_keys", keys);
    chmod((dir_ + "authorized_keys").c_str(), 0644);
    openPathTo(root_);
    handOver();
    start();
}

std::unique_ptr<TestUser> SshServer::makeUser(const std::string& root) {
    if (const std::string why = unavailable(); !why.empty()) throw std::runtime_error(why);
    removeStaleFolders("orvel-sshd-");
    return std::make_unique<TestUser>(userPrefix, root, password);
}

SshServer::~SshServer() {
    stop();
    user_->endProcesses();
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
              user_->name() +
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
        testsupport::writeBytes(dir_ + "sshd_config", config + "Port " + std::to_string(port_) + "\n");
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
            if (acceptsConnections(port_)) return;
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
    // Only the listener is waited for; sessions are separate processes, which the destructor ends.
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
    runProgram({"/usr/bin/ssh-keygen", "-lf", hostKeyFile(type)}, "", &output);
    std::istringstream fields(output);
    std::string bits, print;
    fields >> bits >> print;
    return print;
}

std::string SshServer::hostPublicKey(const std::string& type) const {
    std::istringstream fields(firstLine(hostKeyFile(type)));
    std::string kind, base64;
    // The comment at the end of the key line is dropped, since the known_hosts lines in the tests
    // hold only the kind and the key.
    fields >> kind >> base64;
    return kind + " " + base64;
}

std::string SshServer::log() const { return testsupport::readBytes(dir_ + "sshd.log"); }

int SshServer::countInLog(const std::string& text) const {
    std::istringstream lines(log());
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

void SshServer::pauseSessions(bool pause) const { user_->pauseProcesses(pause); }

void SshServer::handOver() const { user_->handOver(root_); }

std::string makeClientKey(const std::string& folder, const std::string& type) {
    fs::create_directories(folder);
    const std::string path = folder + "/id_" + type;
    mustRun({"/usr/bin/ssh-keygen", "-q", "-t", type, "-N", "", "-C", "orvel-test-client", "-f", path});
    return path;
}

std::string firstLine(const std::string& path) {
    std::string text = testsupport::readBytes(path);
    return text.substr(0, text.find('\n'));
}

}  // namespace ftp::ftptest
