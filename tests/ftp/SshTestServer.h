// SPDX-License-Identifier: GPL-3.0-or-later
// OpenSSH's server on 127.0.0.1 for SFTP tests, with a login user of its own.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "TestUsers.h"

namespace ftp::ftptest {

struct SshOptions {
    // Host keys made fresh for the server, by ssh-keygen's type names.
    std::vector<std::string> keyTypes = {"ed25519"};
    // Public key lines ("ssh-ed25519 AAAA... comment") that may log in.
    std::vector<std::string> authorizedKeys;
    // Takes RSA logins signed with SHA-1, as OpenSSH did before 8.8.
    bool acceptSha1Rsa = false;
};

// sshd serving root (the login folder, the user's home) over internal-sftp
// for a user made for this server alone, whose password is `password`. The
// config, host keys, log and allowed keys live in a folder of the server's
// own. Needs root. The destructor stops the server, ends what its user still
// runs and removes the user.
class SshServer {
public:
    // Why SSH servers cannot run here, or "" when they can.
    static std::string unavailable();

    explicit SshServer(const std::string& root, SshOptions options = {});
    ~SshServer();
    SshServer(const SshServer&) = delete;
    SshServer& operator=(const SshServer&) = delete;

    int port() const { return port_; }
    std::string link() const { return "sftp://127.0.0.1:" + std::to_string(port_); }
    const std::string& user() const { return user_->name(); }
    static constexpr const char* password = "Sftp-s3cret";
    const std::string& root() const { return root_; }

    // The public key file of the host key of a type, and its fingerprint as
    // ssh-keygen -lf prints it ("SHA256:...").
    std::string hostKeyFile(const std::string& type) const;
    std::string fingerprint(const std::string& type) const;
    // The "type base64" part of that public key.
    std::string hostPublicKey(const std::string& type) const;
    // Makes new host keys of the same types and restarts the server on the same port.
    void renewHostKeys();

    // The server's log so far, and how many of its lines hold text.
    std::string log() const;
    int countInLog(const std::string& text) const;
    // Gives what was made under root since the start to the server's user.
    void handOver() const;
    // Stops (or lets go on) every process the server runs for its user: a
    // server that stalls in the middle of a session.
    void pauseSessions(bool pause) const;

private:
    static std::unique_ptr<TestUser> makeUser(const std::string& root);
    void start();
    void stop();

    std::string root_;
    std::string dir_;  // config, keys, log
    SshOptions options_;
    std::unique_ptr<TestUser> user_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// A fresh key pair for a client without a passphrase; returns the private key's path.
std::string makeClientKey(const std::string& folder, const std::string& type);
// The first line of a file, without its line end.
std::string firstLine(const std::string& path);

}  // namespace ftp::ftptest
