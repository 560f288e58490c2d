// SPDX-License-Identifier: GPL-3.0-or-later
// The servers publish tests run against.
#include "PublishServers.h"

#include <cstdlib>
#include <stdexcept>

namespace site::sitetest {

// Runs one test server, of the kind given to the constructor, behind a single object. The
// constructor fills just one of the three server pointers, and the other methods test or use
// whichever belongs to that kind. Both pyftpdlib kinds are started through restart(), which stores
// the port, so a server that was killed comes back at the address account() already gave.
// ScopedEnv stands apart: it sets or unsets a variable and its destructor puts the earlier state
// back.
const char* kindName(ServerKind kind) {
    switch (kind) {
    case ServerKind::PyFtp:
        return "pyftpdlib";
    case ServerKind::PyFtpList:
        return "pyftpdlibWithoutMlsd";
    case ServerKind::Vsftpd:
        return "vsftpd";
    case ServerKind::Sshd:
        return "sshd";
    }
    return "";
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied, because setenv or unsetenv may spoil the pointer getenv gave. A variable that was
    // not set leaves old_ empty, and is unset again at the end.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (old_)
        setenv(name_, old_->c_str(), 1);
    else
        unsetenv(name_);
}

std::string PublishServer::unavailable(ServerKind kind) {
    if (kind == ServerKind::Vsftpd) return ftp::ftptest::VsftpdServer::unavailable();
    if (kind == ServerKind::Sshd) return ftp::ftptest::SshServer::unavailable();
    return {};
}

PublishServer::PublishServer(ServerKind kind, const std::string& root, const std::string& settingsPath,
                             const std::string& log)
    : kind_(kind), root_(root), log_(log) {
    switch (kind) {
    case ServerKind::PyFtp:
    case ServerKind::PyFtpList:
        restart();
        break;
    case ServerKind::Vsftpd:
        vsftpd_ = std::make_unique<ftp::ftptest::VsftpdServer>(root);
        break;
    case ServerKind::Sshd: {
        sshd_ = std::make_unique<ftp::ftptest::SshServer>(root);
        // Without a slash rfind gives npos, and npos + 1 wraps to 0: the path is then plain
        // "known_hosts".
        const auto slash = settingsPath.rfind('/');
        ftp::ftptest::writeFile(
            settingsPath.substr(0, slash + 1) + "known_hosts",
            "[127.0.0.1]:" + std::to_string(sshd_->port()) + " " + sshd_->hostPublicKey("ed25519") + "\n");
        break;
    }
    }
}

PublishServer::~PublishServer() = default;

ftp::SelectedAccount PublishServer::account() const {
    switch (kind_) {
    case ServerKind::PyFtp:
    case ServerKind::PyFtpList:
        return {"me", ftp::ftptest::PyFtpServer::user, "127.0.0.1:" + std::to_string(port_),
                ftp::ftptest::PyFtpServer::password, ""};
    case ServerKind::Vsftpd:
        return {"me", vsftpd_->user(), vsftpd_->link(), ftp::ftptest::VsftpdServer::password, ""};
    case ServerKind::Sshd:
        break;
    }
    return {"me", sshd_->user(), sshd_->link(), ftp::ftptest::SshServer::password, ""};
}

void PublishServer::handOver() const {
    if (vsftpd_) vsftpd_->handOver();
    if (sshd_) sshd_->handOver();
}

void PublishServer::kill() {
    // A second kill() without a restart() between them throws as well.
    if (!py_) throw std::logic_error("only pyftpdlib is killed in these tests");
    py_.reset();
}

void PublishServer::restart() {
    ftp::ftptest::PyFtpOptions options;
    options.noMlsd = kind_ == ServerKind::PyFtpList;
    // Still 0 at the first start; later starts ask for the port read back below.
    options.port = port_;
    options.log = log_;
    // The old server has to go first: make_unique would otherwise build the new one while the old
    // one still held the port.
    py_.reset();
    py_ = std::make_unique<ftp::ftptest::PyFtpServer>(root_, options);
    port_ = py_->port();
}

void PublishServer::pause(bool on) const {
    if (vsftpd_) vsftpd_->pause(on);
    if (sshd_) sshd_->pauseSessions(on);
}

}  // namespace site::sitetest
