// SPDX-License-Identifier: GPL-3.0-or-later
// The FTP commands of a running editor: "Accounts" and "Transfer Files".
#include "ftp/Ftp.h"

#include "framework/CommandTable.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "ftp/AccountWindow.h"
#include "ftp/Backend.h"
#include "ftp/FtpTexts.h"
#include "ftp/TransferWindow.h"

namespace ftp {

FtpCommands::FtpCommands(const Services& services, std::unique_ptr<SecretStore> store, SessionFactory sessions)
    : services_(services), store_(std::move(store)), sessions_(std::move(sessions)) {}

FtpCommands::~FtpCommands() = default;

void FtpCommands::registerCommands(framework::CommandTable& table) {
    // Both handlers capture this, so the object has to stay alive for as long as the table can run
    // these commands.
    table.add(framework::cmd::FtpAccounts, framework::Needs::Nothing, [this](int) { openAccountManager(); });
    table.add(framework::cmd::TransferFiles, framework::Needs::Nothing, [this](int) { transferFilesCommand(); });
}

// The qualifier is needed: inside the class the plain name would find this method and not the free
// function.
void FtpCommands::openAccountManager() { ftp::openAccountManager(services_, *store_, selected_); }

void FtpCommands::transferFilesCommand() {
    if (settleAccount()) openTransferWindow(services_, selected_, sessions_);
}

bool FtpCommands::settleAccount() {
    // The settings file is read only while no link is set, so an account already in selected_ is
    // used as it stands.
    if (selected_.link.empty())
        selected_ = readSelectedAccount(common::ini::readIniFile(services_.settings.settingsFile), *store_);
    if (selected_.link.empty()) {
        services_.prompter.message(texts::manager, texts::selectAccountFirst, framework::MessageIcon::Information,
                                   framework::MessageButtons::Ok);
        return false;
    }
    // Typing the password counts as the confirmation. On the next call the password is there, so
    // the yes/no question is asked instead.
    if (selected_.password.empty()) {
        const auto typed = services_.prompter.textInput(texts::manager, texts::passwordPrompt(selected_), "", true);
        // A cancelled prompt and an empty entry both decline; a stored "-" is not empty and never
        // gets here.
        if (!typed || typed->empty()) return false;
        // Kept for this run only; it is not saved.
        selected_.password = *typed;
        return true;
    }
    return services_.prompter.message(texts::manager, texts::confirmAccount(selected_),
                                      framework::MessageIcon::Question,
                                      framework::MessageButtons::YesNo) == framework::Answer::Yes;
}

// The caller must keep the returned object, since the table's handlers point into it.
std::unique_ptr<FtpCommands> installFtp(framework::CommandTable& table, const Services& services) {
    auto commands = std::make_unique<FtpCommands>(services, secretStoreThroughModule(), &openSessionThroughModule);
    commands->registerCommands(table);
    return commands;
}

}  // namespace ftp
