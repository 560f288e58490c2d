// SPDX-License-Identifier: GPL-3.0-or-later
// What the account management window shows and how its events change the
// user and account lists; the window itself only mirrors this.
#pragma once

#include <string>
#include <vector>

#include "ftp/FtpAccounts.h"

namespace ftp {

class AccountEditor {
public:
    struct Fields {
        std::string link;
        std::string password;
        std::string access;
    };

    // Fills the lists and boxes from the settings as the window opens.
    void open(const common::ini::IniDocument& doc, SecretStore& store);

    // Rows of the user box (indices into lists().users) and the chosen row, -1 for none.
    const std::vector<std::size_t>& userBox() const { return userBox_; }
    int userRow() const { return userRow_; }
    // Rows of the account box (indices into lists().accounts).
    const std::vector<std::size_t>& accountBox() const { return accountBox_; }
    int accountRow() const { return accountRow_; }
    const Fields& fields() const { return fields_; }
    const AccountLists& lists() const { return lists_; }
    // The account read from "FTPUsers" as the window opened.
    const SelectedAccount& selectedAtOpen() const { return selectedAtOpen_; }

    void chooseUser(int row);
    void chooseAccount(int row);
    void editLink(const std::string& text);
    void editPassword(const std::string& text);
    void editAccess(const std::string& text);

    void newUser(const std::string& name);  // an empty name does nothing
    bool hasUser() const { return userRow_ >= 0; }
    void newAccount(const std::string& name);  // needs hasUser(); an empty name does nothing
    void deleteAccount();
    void deleteUser();

    // The OK button: the selected account from the boxes and fields, then saveAccounts.
    SaveOutcome save(const std::string& settingsPath, SecretStore& store, SelectedAccount& selected);

private:
    FtpAccount* shownAccount();
    void showAccount(int row);
    void listAccountsOfUser();

    AccountLists lists_;
    SelectedAccount selectedAtOpen_;
    std::vector<std::size_t> userBox_;
    std::vector<std::size_t> accountBox_;
    int userRow_ = -1;
    int accountRow_ = -1;
    Fields fields_;
};

}  // namespace ftp
