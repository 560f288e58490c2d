// SPDX-License-Identifier: GPL-3.0-or-later
// FTP users and accounts: the lists, their form in "Orvel.ini", and the
// passwords, which live in the desktop's secret store and never in the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/IniFile.h"
#include "framework/SettingsKeys.h"

namespace ftp {

// The groups and keys of "Orvel.ini" that hold the users and accounts.
namespace keys = framework::settingskeys::ftp;

// The protected per-user store for passwords. Reads give nothing both when
// there is no entry and when the store cannot be reached; unreachable() tells
// the two apart.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual std::optional<std::string> read(const std::string& key) = 0;
    virtual bool write(const std::string& key, const std::string& secret) = 0;
    // True when the entry is gone afterwards (also when there was none).
    virtual bool remove(const std::string& key) = 0;
    // Whether the last call failed for want of a store: none runs, it is
    // locked and refuses to open, or it did not answer.
    virtual bool unreachable() const { return false; }
};

// A store used for one task (reading the lists, one save): once a call finds
// the store unreachable, the others fail at once instead of waiting for it or
// asking the user to unlock it again.
class StoreForOneTask final : public SecretStore {
public:
    explicit StoreForOneTask(SecretStore& store) : store_(store) {}
    std::optional<std::string> read(const std::string& key) override;
    bool write(const std::string& key, const std::string& secret) override;
    bool remove(const std::string& key) override;
    bool unreachable() const override { return away_; }

private:
    SecretStore& store_;
    bool away_ = false;
};

// The store entry of an account: local user, account and link, each with "%"
// and "|" escaped so that no two accounts share an entry.
std::string secretKey(const std::string& user, const std::string& account, const std::string& link);

struct FtpUser {
    std::string name;
    std::int32_t id = -1;
    bool deleted = false;
};

struct FtpAccount {
    std::string name;  // also the login name
    std::string link;
    std::string password;  // "-" logs in with an empty password
    std::int32_t userId = 0;
    bool deleted = false;
    std::string access;     // public web address of the site
    std::string storedKey;  // the store entry it was read from; "" for a new account
};

struct SelectedAccount {
    std::string user;
    std::string name;
    std::string link;
    std::string password;
    std::string access;
};

struct AccountLists {
    std::vector<FtpUser> users;
    std::vector<FtpAccount> accounts;
};

// Ids become list positions; each account follows its owner, comparing the old
// ids with the accounts' unchanged owners; an account without an owner goes to 0.
void renumberUsers(AccountLists& lists);

// The "FTPUsers" account, its password from the store first, else the plain "Password".
SelectedAccount readSelectedAccount(const common::ini::IniDocument& doc, SecretStore& store);

// "Users" and "Accounts" in file order, passwords from the store first, else "Pass" + k.
AccountLists readAccountLists(const common::ini::IniDocument& doc, SecretStore& store);

// The login password of an account: "-" stands for an empty one.
std::string loginPassword(const std::string& password);

struct SaveOutcome {
    bool fileWritten = false;
    bool secretsStored = true;  // false when any password could not reach the store
};

// Removes the deleted entries, renumbers, writes the three groups to the file
// in one safe write, every plain password key empty, and then every password
// to the store (removing the entries of deleted, emptied or moved accounts).
// The file comes first: a store that is slow to answer or fails never keeps
// an older file's plain passwords in it.
SaveOutcome saveAccounts(const std::string& settingsPath, const SelectedAccount& selected, AccountLists& lists,
                         SecretStore& store);

}  // namespace ftp
