// SPDX-License-Identifier: GPL-3.0-or-later
// vsftpd on 127.0.0.1 for FTP and FTPS tests, with a login user of its own.
#include "VsftpdTestServer.h"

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

// Runs one real vsftpd process per server object, with a folder of its own for the configuration,
// the log and an empty directory. The constructor sets up that folder, the login user and a port,
// then start() writes the configuration, forks and polls the port until it answers. pid_ ties the
// methods together: it is both the listener's process id and its process group while the server
// runs, and -1 otherwise. restart() keeps folder, user and port and changes the options alone,
// while commands() reads back what clients sent from the log.
constexpr const char* vsftpd = "/usr/sbin/vsftpd";

}  // namespace

std::string VsftpdServer::unavailable() {
    // The first reason that applies is returned, and an empty string means the server can run; the
    // constructor throws the same text.
    if (geteuid() != 0) return "vsftpd with a user of its own needs root";
    if (access(vsftpd, X_OK) != 0) return "vsftpd is not installed (scripts/install-deps.sh installs it)";
    return {};
}

VsftpdServer::VsftpdServer(const std::string& root, VsftpdOptions options) : root_(root), options_(std::move(options)) {
    if (const std::string why = unavailable(); !why.empty()) throw std::runtime_error(why);
    removeStaleFolders("orvel-vsftpd-");
    // mkdtemp writes the final name over the X characters, so the pattern has to be a modifiable
    // string.
    std::string pattern = "/tmp/orvel-vsftpd-" + std::to_string(getpid()) + "-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern + "/";
    fs::create_directories(dir_ + "empty");
    fs::create_directories(root_);
    // root_ has to exist by now because it becomes the user's home, and the user has to exist
    // before handOver() and start().
    user_ = std::make_unique<TestUser>("orvftp", root_, password);
    openPathTo(root_);
    handOver();
    port_ = freePort();
    start();
}

VsftpdServer::~VsftpdServer() {
    stop();
    // The user goes after stop(), which still calls user_->endProcesses().
    user_.reset();
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing out of the destructor.
    fs::remove_all(dir_, ec);
}

std::string VsftpdServer::link() const {
    return (options_.tls == VsftpdOptions::Tls::Implicit ? "ftps://" : "") + hostPort();
}

void VsftpdServer::start() {
    // Built afresh on each start, so that restart() takes effect. background=NO keeps the listener
    // in the forked process, which pid_ relies on.
    std::string config = "listen=YES\n"
                         "listen_address=127.0.0.1\n"
                         "listen_port=" +
                         std::to_string(port_) +
                         "\n"
                         "background=NO\n"
                         "anonymous_enable=NO\n"
                         "local_enable=YES\n"
                         "write_enable=YES\n"
                         "local_umask=022\n"
                         "pasv_enable=YES\n"
                         "pasv_address=127.0.0.1\n"
                         // Runs as root in a container: no sandbox of its own.
                         "seccomp_sandbox=NO\n"
                         "isolate=NO\n"
                         "isolate_network=NO\n"
                         "secure_chroot_dir=" +
                         dir_ +
                         "empty\n"
                         "xferlog_enable=YES\n"
                         "xferlog_std_format=NO\n"
                         "log_ftp_protocol=YES\n"
                         "syslog_enable=NO\n"
                         "vsftpd_log_file=" +
                         dir_ + "vsftpd.log\n";
    if (options_.tls != VsftpdOptions::Tls::None) {
        config += "ssl_enable=YES\nrsa_cert_file=" + options_.certificate + "\n";
        config += std::string("require_ssl_reuse=") + (options_.requireSslReuse ? "YES" : "NO") + "\n";
        if (options_.tls == VsftpdOptions::Tls::Implicit) config += "implicit_ssl=YES\n";
    }
    testsupport::writeBytes(dir_ + "vsftpd.conf", config);
    chmod((dir_ + "vsftpd.conf").c_str(), 0600);
    // An attempt ends early when the process exits and otherwise after 10 seconds, so five hanging
    // attempts take about 51 seconds with the pauses.
    for (int attempt = 0; attempt < 5; ++attempt) {
        pid_ = fork();
        if (pid_ == 0) {
            // A group of its own, so that the sessions it forks can be stopped together.
            setpgid(0, 0);
            // A test program that is killed takes its server with it.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            execl(vsftpd, vsftpd, (dir_ + "vsftpd.conf").c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the exit handlers and buffered output
            // inherited from the test program.
            _exit(127);
        }
        // Parent and child both set the group, so it exists whichever of them runs first and
        // kill(-pid_) finds it.
        setpgid(pid_, pid_);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (acceptsConnections(port_)) return;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // The process has been reaped and its id may be reused, so stop() must not signal
                // it.
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
        stop();
        // The port may still be held by the sessions of the last run.
        std::this_thread::sleep_for(200ms);
    }
    throw std::runtime_error("vsftpd did not start on port " + std::to_string(port_) +
                             "; its log: " + testsupport::readBytes(dir_ + "vsftpd.log"));
}

void VsftpdServer::stop() {
    // Without this check a pid_ of -1 would turn kill(-pid_) into a signal to process 1.
    if (pid_ <= 0) return;
    // The listener and every session it forked.
    kill(-pid_, SIGCONT);
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    user_->endProcesses();
}

void VsftpdServer::restart(VsftpdOptions options) {
    stop();
    options_ = std::move(options);
    start();
}

void VsftpdServer::pause(bool pause) const {
    // SIGSTOP cannot be caught or ignored, and sockets stay open, so clients see silence rather
    // than a closed connection.
    if (pid_ > 0) kill(-pid_, pause ? SIGSTOP : SIGCONT);
    user_->pauseProcesses(pause);
}

std::string VsftpdServer::commands() const {
    // Lines such as: ... FTP command: Client "127.0.0.1", "STOR a.txt"
    std::istringstream lines(testsupport::fileExists(dir_ + "vsftpd.log") ? testsupport::readBytes(dir_ + "vsftpd.log")
                                                                          : "");
    std::string line, out;
    while (std::getline(lines, line)) {
        if (line.find("FTP command: ") == std::string::npos) continue;
        const auto close = line.rfind('"');
        // The command is the last quoted text, so the search runs backwards from the closing
        // quote. A close of 0 is excluded because close - 1 would wrap round and find the same
        // quote again.
        const auto open = close == std::string::npos || close == 0 ? std::string::npos : line.rfind('"', close - 1);
        if (open != std::string::npos) out += line.substr(open + 1, close - open - 1) + "\n";
    }
    return out;
}

}  // namespace ftp::ftptest
