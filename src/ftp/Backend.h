// SPDX-License-Identifier: GPL-3.0-or-later
// The part of FTP that needs the network and secret-store libraries, made in a module of its own.
//
// libcurl, OpenSSL, libssh2 and QtKeychain cost every start of the editor time
// and memory when linked into the program; in this module they load with the
// first transfer or the first password read, as the web engine loads with the
// first preview.
#pragma once

#include <memory>
#include <string>

#include "ftp/FtpAccounts.h"
#include "ftp/TransferController.h"

namespace ftp {

struct Backend {
    // A session for the settings' link: FTP, FTPS or SFTP.
    std::unique_ptr<RemoteSession> (*openSession)(const SessionSettings& settings);
    // The desktop's secret store.
    std::unique_ptr<SecretStore> (*secretStore)();
};

// The one function the module exports, by this name, with C linkage.
using BackendEntry = const Backend* (*)();
inline constexpr const char* backendEntrySymbol = "orvelFtpBackend";
// The module's file, beside the program.
inline constexpr const char* backendModuleName = "orvel_ftp.so";

// The module's backend, loaded on the first call and kept; nothing when it
// cannot be loaded (error then says why).
const Backend* loadBackend(std::string& error);

// A session factory and a secret store that go through the module.
std::unique_ptr<RemoteSession> openSessionThroughModule(const SessionSettings& settings);
std::unique_ptr<SecretStore> secretStoreThroughModule();

}  // namespace ftp
