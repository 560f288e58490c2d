// SPDX-License-Identifier: GPL-3.0-or-later
// The FTP commands of a running editor: "Accounts" and "Transfer Files".
#pragma once

#include <memory>

#include "framework/CommandTable.h"
#include "ftp/FtpAccounts.h"
#include "ftp/FtpServices.h"
#include "ftp/TransferController.h"

namespace ftp {

class FtpCommands {
public:
    FtpCommands(const Services& services, std::unique_ptr<SecretStore> store, SessionFactory sessions);
    ~FtpCommands();
    void registerCommands(framework::CommandTable& table);

    // Command 10: the account management window.
    void openAccountManager();
    // Command 11: confirm the selected account or ask for its password, then the transfer window.
    void transferFilesCommand();
    // The selected account, confirmed or with its password asked for (kept for
    // this run only); false when none is chosen (the user is told) or the user
    // declined.
    bool settleAccount();

    // The account chosen for transfers, for the whole run.
    SelectedAccount& selected() { return selected_; }
    SecretStore& store() { return *store_; }
    // Tests put in sessions of their own (shorter time limits).
    void setSessionFactory(SessionFactory sessions) { sessions_ = std::move(sessions); }

private:
    Services services_;
    std::unique_ptr<SecretStore> store_;
    SessionFactory sessions_;
    SelectedAccount selected_;
};

// Puts both commands into the table, with passwords in the desktop's secret
// store and libcurl sessions.
std::unique_ptr<FtpCommands> installFtp(framework::CommandTable& table, const Services& services);

}  // namespace ftp
