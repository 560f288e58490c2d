// SPDX-License-Identifier: GPL-3.0-or-later
// The servers publish tests run against, behind one face: pyftpdlib (with
// MLSD and without), vsftpd and OpenSSH's server on 127.0.0.1.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "FtpTestServers.h"
#include "SshTestServer.h"
#include "VsftpdTestServer.h"
#include "ftp/FtpAccounts.h"

namespace site::sitetest {

enum class ServerKind { PyFtp, PyFtpList, Vsftpd, Sshd };
const char* kindName(ServerKind kind);

// An environment variable set for one test and put back after it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

class PublishServer {
public:
    // Why servers of this kind cannot run here; "" when they can.
    static std::string unavailable(ServerKind kind);

    // Serves root; Orvel's own known_hosts beside settingsPath gets an SSH
    // server's key, so that no question comes first.
    // pyftpdlib writes every command to log when one is named.
    PublishServer(ServerKind kind, const std::string& root, const std::string& settingsPath,
                  const std::string& log = "");
    ~PublishServer();

    ServerKind kind() const { return kind_; }
    ftp::SelectedAccount account() const;
    // Gives what the test wrote under root to the server's user.
    void handOver() const;
    // Whether the server lets a client set a file's modification time.
    bool takesTimes() const { return kind_ != ServerKind::Vsftpd; }
    // pyftpdlib only: killed at once, every connection with it; and started
    // again on the same port.
    void kill();
    void restart();
    // Stops every process of the server, or lets them go on (vsftpd and sshd).
    void pause(bool on) const;

private:
    ServerKind kind_;
    std::string root_;
    std::string log_;
    int port_ = 0;
    std::unique_ptr<ftp::ftptest::PyFtpServer> py_;
    std::unique_ptr<ftp::ftptest::VsftpdServer> vsftpd_;
    std::unique_ptr<ftp::ftptest::SshServer> sshd_;
};

}  // namespace site::sitetest
