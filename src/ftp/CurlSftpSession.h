// SPDX-License-Identifier: GPL-3.0-or-later
// The SFTP connection of the transfer window: libcurl (over libssh2) on a
// worker thread, one SSH connection kept for the session's life, the server's
// host key checked against the known_hosts files before any login is sent.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "ftp/CurlSession.h"

namespace ftp {

class CurlSftpSession final : public CurlSession {
public:
    explicit CurlSftpSession(SessionSettings settings);
    ~CurlSftpSession() override;

    // Logs in with the password, else through the SSH agent, else with each
    // key file in turn; the start folder is the login folder.
    void beginConnect() override;
    void beginList(const RemoteFolder& folder) override;
    HostKey hostKey() const override;

private:
    struct Login {
        long methods = 0;     // CURLSSH_AUTH_...
        std::string keyFile;  // for a key file
    };

    std::string folderUrl(const RemoteFolder& folder) const override;
    void protocolOptions() override;
    Failure protocolFailure(CURLcode code, bool connecting) const override;
    std::string commandPath(const RemoteFolder& folder, const std::string& name) const override;
    std::vector<std::string> renameCommands(const std::string& from, const std::string& to) const override;
    std::string commandFor(Verb verb, const std::string& path) const override;
    std::string setTimeCommand(const std::string& path, std::int64_t modified) const override;
    OpResult logIn(const Login& login);
    void preferKnownKeyType();

    static int checkHostKey(void* self, int type, const char* key, std::size_t length);

    Login login_;             // the way in that worked, used again when libcurl reconnects
    std::string knownHosts_;  // the known_hosts files' text, read at connect
    // A one-line known_hosts file in memory naming a key type the server is
    // known by, so that libcurl asks the server for a key of that type.
    int preferenceFd_ = -1;
    std::string preferencePath_;
    bool keySeen_ = false;
    mutable std::mutex keyMutex_;
    HostKey shownKey_;
    HostKeyStatus keyStatus_ = HostKeyStatus::Unknown;
};

}  // namespace ftp
