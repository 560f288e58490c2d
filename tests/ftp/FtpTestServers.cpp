// SPDX-License-Identifier: GPL-3.0-or-later
// FTP servers on 127.0.0.1 started by the tests: pyftpdlib and the scripted hostile server.
#include "FtpTestServers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef ORVEL_FTP_TEST_DIR
#error "ORVEL_FTP_TEST_DIR must name the folder of the test servers"
#endif

#ifdef __SANITIZE_ADDRESS__
// The programs that transfer through libcurl record whole stacks for every
// allocation: libcurl is built without frame pointers, and only a whole stack
// shows whether a lost allocation was made inside a transfer (libcurl's own,
// left out by the CI's suppressions) or by a handle of ours. ASAN_OPTIONS
// given by the caller still comes first.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
#endif

namespace ftp::ftptest {

namespace fs = std::filesystem;

// Starts the servers the FTP tests talk to and makes the certificates and files those tests use.
// Building a ServerProcess forks, executes the given argv and blocks until the child has printed
// its port on standard output, so port() is known once construction succeeds. PyFtpServer and
// HostileServer build an argument list and hold one such process as a member, which ties the life
// of the server to the object. The certificate helpers run openssl through a shell and return
// paths or text, so they need that program on the PATH.
ServerProcess::ServerProcess(const std::vector<std::string>& argv) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
        // dup2 gives descriptor 1 no close-on-exec flag, so the write end survives execv as
        // standard output while both original pipe descriptors close.
        dup2(out[1], 1);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached when execv fails. _exit skips the exit handlers and stdio buffers copied from
        // the test program, which would otherwise run or be flushed twice.
        _exit(127);
    }
    // While the parent held this copy of the write end, a child that died early would not show up
    // as end of file.
    close(out[1]);
    // Wait at most 20 s for the "PORT n" line.
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polling in slices of 100 ms lets the deadline be checked while the child is silent. The line
    // may arrive in pieces, so text grows until it holds a newline.
    while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buf[256];
            const ssize_t n = read(out[0], buf, sizeof buf);
            // Zero means the child closed its output, usually by exiting, so waiting out the 20 s
            // is pointless.
            if (n <= 0) break;
            text.append(buf, static_cast<std::size_t>(n));
        }
    }
    close(out[0]);
    // "PORT 2121" sets port_ to 2121. On other text the child is stopped right here, because a
    // constructor that throws gets no destructor call.
    if (std::sscanf(text.c_str(), "PORT %d", &port_) != 1) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        throw std::runtime_error("test server " + argv[1] + " did not report its port within 20 s: " + text);
    }
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        // Reaps the killed child, which would otherwise stay as a zombie until the test program
        // ends.
        waitpid(pid_, nullptr, 0);
    }
}

namespace {
std::vector<std::string> pyftpArgs(const std::string& root, const PyFtpOptions& o) {
    // The script gets the root, user and password by position, then the options. An empty log and
    // port 0 add no option.
    std::vector<std::string> args{"/usr/bin/python3", std::string(ORVEL_FTP_TEST_DIR) + "/pyftpd_server.py", root,
                                  PyFtpServer::user, o.password};
    if (o.noMlsd) args.push_back("--no-mlsd");
    if (!o.log.empty()) args.insert(args.end(), {"--log", o.log});
    if (o.port != 0) args.insert(args.end(), {"--port", std::to_string(o.port)});
    return args;
}
}  // namespace

PyFtpServer::PyFtpServer(const std::string& root, PyFtpOptions options) : process_(pyftpArgs(root, options)) {}

namespace {
std::vector<std::string> hostileArgs(const std::string& mode, const std::vector<std::string>& extra) {
    std::vector<std::string> args{"/usr/bin/python3", std::string(ORVEL_FTP_TEST_DIR) + "/hostile_server.py", mode};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}
}  // namespace

// An empty extra becomes an empty list, so the script receives no argument instead of an empty
// one.
HostileServer::HostileServer(const std::string& mode, const std::string& extra)
    : process_(hostileArgs(mode, extra.empty() ? std::vector<std::string>{} : std::vector<std::string>{extra})) {}

HostileServer::HostileServer(const std::string& mode, const std::vector<std::string>& extra)
    : process_(hostileArgs(mode, extra)) {}

std::string makeSelfSignedCertificate(const std::string& folder, const std::string& name) {
    const std::string pem = folder + "/" + name + ".pem";
    // Writes key and certificate apart, then joins them, key first. -nodes leaves the key without
    // a passphrase, so a server can load it unattended.
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -keyout '" +
                                pem + ".key' -out '" + pem + ".crt' >/dev/null 2>&1 && cat '" + pem + ".key' '" + pem +
                                ".crt' > '" + pem + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
    return pem;
}

SignedCertificate makeAuthoritySignedCertificate(const std::string& folder, const std::string& name) {
    const std::string base = folder + "/" + name;
    const std::string extensions = base + ".ext";
    // A client that connects to an address compares it with the IP entries of the certificate, so
    // the common name alone would not do.
    testsupport::writeBytes(extensions, "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    // Three steps joined by &&: a self-signed authority, a request with the server's own key, then
    // the signature on it. The first failure stops the chain and makes the status nonzero.
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Orvel test authority' -keyout '" + base +
        ".ca.key' -out '" + base +
        ".ca.crt' >/dev/null 2>&1 && openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout '" + base +
        ".key' -out '" + base + ".csr' >/dev/null 2>&1 && openssl x509 -req -days 2 -in '" + base + ".csr' -CA '" +
        base + ".ca.crt' -CAkey '" + base + ".ca.key' -CAcreateserial -extfile '" + extensions + "' -out '" + base +
        ".crt' >/dev/null 2>&1 && cat '" + base + ".key' '" + base + ".crt' > '" + base + ".pem'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a signed certificate");
    return {base + ".pem", base + ".ca.crt"};
}

std::string opensslFingerprint(const std::string& pemFile) {
    const std::string command = "openssl x509 -noout -fingerprint -sha256 -in '" + pemFile + "'";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return {};
    char buf[512] = {};
    const std::size_t n = fread(buf, 1, sizeof buf - 1, p);
    pclose(p);
    std::string text(buf, n);
    // Turns "sha256 Fingerprint=AB:CD" into "AB:CD". A failed openssl prints no '=' to this pipe
    // and so gives an empty string.
    const auto eq = text.find('=');
    if (eq == std::string::npos) return {};
    text = text.substr(eq + 1);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

void writeFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    testsupport::writeBytes(path, bytes);
}

std::vector<std::string> listFolder(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
    // The directory iterator has no set order; sorting lets tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

std::string allByteValues(std::size_t repeat) {
    std::string bytes;
    // A repeat of 2 gives 512 bytes, 0 to 255 twice; 0 gives an empty string.
    for (std::size_t r = 0; r < repeat; ++r)
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes;
}

}  // namespace ftp::ftptest
