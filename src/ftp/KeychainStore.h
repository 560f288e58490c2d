// SPDX-License-Identifier: GPL-3.0-or-later
// The secret store of the desktop (Secret Service, KWallet) through QtKeychain.
#pragma once

#include <QString>

#include "ftp/FtpAccounts.h"

namespace ftp {

// Each call runs one keychain job to its end in a local event loop (the jobs
// answer over D-Bus within milliseconds, or fail at once without a service).
class KeychainStore final : public SecretStore {
public:
    explicit KeychainStore(QString service = QStringLiteral("Orvel FTP"));
    std::optional<std::string> read(const std::string& key) override;
    bool write(const std::string& key, const std::string& secret) override;
    bool remove(const std::string& key) override;
    bool unreachable() const override { return unreachable_; }

private:
    QString service_;
    bool unreachable_ = false;
};

}  // namespace ftp
