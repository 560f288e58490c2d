// SPDX-License-Identifier: GPL-3.0-or-later
// The FTP module's entry: sessions over libcurl and the secret store over QtKeychain.
#include <QtGlobal>

#include "ftp/Backend.h"
#include "ftp/CurlSession.h"
#include "ftp/KeychainStore.h"

namespace ftp {

namespace {

std::unique_ptr<SecretStore> makeKeychainStore() { return std::make_unique<KeychainStore>(); }

const Backend backend{&openCurlSession, &makeKeychainStore};

}  // namespace

}  // namespace ftp

extern "C" Q_DECL_EXPORT const ftp::Backend* orvelFtpBackend() { return &ftp::backend; }
