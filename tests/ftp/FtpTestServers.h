// SPDX-License-Identifier: GPL-3.0-or-later
// FTP servers on 127.0.0.1 started by the tests: pyftpdlib and the scripted hostile server.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace ftp::ftptest {

// A temporary folder (removed with its contents), with a short way to name a file in it.
struct TempDir : testsupport::TempFolder {
    std::string operator/(const std::string& name) const { return path() + name; }
};

// A child process that prints "PORT <n>" when it is ready; stopped at destruction.
class ServerProcess {
public:
    explicit ServerProcess(const std::vector<std::string>& argv);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

struct PyFtpOptions {
    bool noMlsd = false;
    std::string password = "s3cret";
    std::string log;
    int port = 0;  // 0: one the system picks
};

// pyftpdlib serving root for user "alice" / password "s3cret".
class PyFtpServer {
public:
    explicit PyFtpServer(const std::string& root, PyFtpOptions options = {});
    int port() const { return process_.port(); }
    std::string link() const { return "127.0.0.1:" + std::to_string(port()); }
    static constexpr const char* user = "alice";
    static constexpr const char* password = "s3cret";  // unless the options name another

private:
    ServerProcess process_;
};

class HostileServer {
public:
    // extra: the certificate file for the "tls" modes, then the command log where a mode keeps one.
    explicit HostileServer(const std::string& mode, const std::string& extra = "");
    HostileServer(const std::string& mode, const std::vector<std::string>& extra);
    int port() const { return process_.port(); }

private:
    ServerProcess process_;
};

// A fresh self-signed certificate and key for 127.0.0.1 in one PEM file.
std::string makeSelfSignedCertificate(const std::string& folder, const std::string& name);
// A certificate authority of its own and a server certificate for 127.0.0.1
// (its address in the certificate, as a verifying client checks) signed by it.
struct SignedCertificate {
    std::string pem;        // the server's key and certificate in one PEM file
    std::string authority;  // the authority's certificate
};
SignedCertificate makeAuthoritySignedCertificate(const std::string& folder, const std::string& name);
// The SHA-256 fingerprint openssl prints for it ("AB:CD:...").
std::string opensslFingerprint(const std::string& pemFile);

inline std::string readFile(const std::string& path) { return testsupport::readBytes(path); }
// Writes the file, making the folders above it first.
void writeFile(const std::string& path, const std::string& bytes);
inline bool exists(const std::string& path) { return testsupport::fileExists(path); }
std::vector<std::string> listFolder(const std::string& path);  // names, sorted
std::string allByteValues(std::size_t repeat);

}  // namespace ftp::ftptest
