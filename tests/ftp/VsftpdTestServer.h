// SPDX-License-Identifier: GPL-3.0-or-later
// vsftpd on 127.0.0.1 for FTP and FTPS tests, with a login user of its own.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "TestUsers.h"

namespace ftp::ftptest {

struct VsftpdOptions {
    enum class Tls { None, Explicit, Implicit };
    Tls tls = Tls::None;
    // The PEM file with the key and the certificate (makeSelfSignedCertificate).
    std::string certificate;
    // vsftpd's own default: a data connection must reuse the control connection's TLS session.
    bool requireSslReuse = true;
};

// vsftpd serving root (the user's home and so the login folder, an absolute
// path) for a user made for this server alone. Every command and reply goes
// to its log. Needs root. The destructor stops the server and removes the user.
class VsftpdServer {
public:
    // Why vsftpd cannot run here, or "" when it can.
    static std::string unavailable();

    explicit VsftpdServer(const std::string& root, VsftpdOptions options = {});
    ~VsftpdServer();
    VsftpdServer(const VsftpdServer&) = delete;
    VsftpdServer& operator=(const VsftpdServer&) = delete;

    int port() const { return port_; }
    // "127.0.0.1:port", or "ftps://127.0.0.1:port" with TLS from the first byte.
    std::string link() const;
    std::string hostPort() const { return "127.0.0.1:" + std::to_string(port_); }
    const std::string& user() const { return user_->name(); }
    static constexpr const char* password = "Vs-s3cret";

    // Stops the server and starts it again on the same port with other options.
    void restart(VsftpdOptions options);
    // Stops every process of the server (the listener and every session) or
    // lets them go on: a server that stalls in the middle of a session.
    void pause(bool pause) const;
    // Gives what was made under root since the start to the server's user.
    void handOver() const { user_->handOver(root_); }

    // The commands the clients sent so far, one a line ("USER name", "STOR x").
    std::string commands() const;

private:
    void start();
    void stop();

    std::string root_;
    std::string dir_;  // config, log, the empty folder vsftpd needs
    VsftpdOptions options_;
    std::unique_ptr<TestUser> user_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace ftp::ftptest
