// SPDX-License-Identifier: GPL-3.0-or-later
// FTP users and accounts: the lists, their form in "Orvel.ini", and the
// passwords, which live in the desktop's secret store and never in the file.
#include "ftp/FtpAccounts.h"

#include <map>

#include "common/SafeFile.h"

namespace ftp {
namespace {

// The percent sign is escaped as well, or two names could meet: "a|b" becomes "a%7Cb", while a
// name that is literally "a%7Cb" becomes "a%257Cb".
std::string escapePart(const std::string& part) {
    std::string out;
    for (char c : part) {
        if (c == '%')
            out += "%25";
        else if (c == '|')
            out += "%7C";
        else
            out += c;
    }
    return out;
}

std::string numbered(const char* key, std::size_t n) { return key + std::to_string(n); }

// The first user with the id wins. The pointer leads into lists.users, so it must not be kept
// across a change to that vector.
const FtpUser* ownerOf(const AccountLists& lists, std::int32_t userId) {
    for (const auto& user : lists.users)
        if (user.id == userId) return &user;
    return nullptr;
}

// An empty secret counts as none, so the plain text from the file is still used then.
std::string storedOrPlain(SecretStore& store, const std::string& key, const std::string& plain) {
    auto secret = store.read(key);
    if (secret && !secret->empty()) return *secret;
    return plain;
}

}  // namespace

std::optional<std::string> StoreForOneTask::read(const std::string& key) {
    if (away_) return std::nullopt;
    auto secret = store_.read(key);
    // A missing entry alone does not set the flag; only a store that reports itself unreachable
    // does, and then the remaining calls skip it.
    away_ = store_.unreachable();
    return secret;
}

bool StoreForOneTask::write(const std::string& key, const std::string& secret) {
    if (away_) return false;
    const bool ok = store_.write(key, secret);
    // Stricter than read(): any failed write, whatever its cause, stops the later calls of this
    // task.
    away_ = !ok;
    return ok;
}

bool StoreForOneTask::remove(const std::string& key) {
    if (away_) return false;
    const bool ok = store_.remove(key);
    away_ = !ok;
    return ok;
}

std::string secretKey(const std::string& user, const std::string& account, const std::string& link) {
    // User "a", account "b|c" and link "d" give "orvel-ftp|a|b%7Cc|d". Changing this form would
    // leave the existing entries unfound.
    return "orvel-ftp|" + escapePart(user) + "|" + escapePart(account) + "|" + escapePart(link);
}

void renumberUsers(AccountLists& lists) {
    // The new owners are gathered apart, because writing them into the accounts at once would mix
    // old and new ids. With users holding ids 1 and 0, an account of user 1 would become 0 in the
    // first pass and then be taken for the second user's in the next.
    std::vector<std::int32_t> newOwner(lists.accounts.size(), -1);
    for (std::size_t p = 0; p < lists.users.size(); ++p) {
        const std::int32_t oldId = lists.users[p].id;
        lists.users[p].id = static_cast<std::int32_t>(p);
        for (std::size_t a = 0; a < lists.accounts.size(); ++a)
            if (lists.accounts[a].userId == oldId) newOwner[a] = static_cast<std::int32_t>(p);
    }
    // An account that matched no user still has -1 here and goes to 0, even when the user list is
    // empty.
    for (std::size_t a = 0; a < lists.accounts.size(); ++a)
        lists.accounts[a].userId = newOwner[a] < 0 ? 0 : newOwner[a];
}

SelectedAccount readSelectedAccount(const common::ini::IniDocument& doc, SecretStore& store) {
    SelectedAccount s;
    s.user = doc.text(keys::ftpUsers, keys::user, "");
    s.name = doc.text(keys::ftpUsers, keys::name, "");
    s.link = doc.text(keys::ftpUsers, keys::link, "");
    s.access = doc.text(keys::ftpUsers, keys::access, "");
    const std::string plain = doc.text(keys::ftpUsers, keys::password, "");
    // The key is built from the three texts just read, so they have to be filled in first.
    s.password = storedOrPlain(store, secretKey(s.user, s.name, s.link), plain);
    return s;
}

AccountLists readAccountLists(const common::ini::IniDocument& doc, SecretStore& store) {
    AccountLists lists;
    // The file numbers its entries from 1, and a missing or zero count gives an empty list.
    const std::int32_t users = doc.number(keys::ftpUsers, keys::count, 0);
    for (std::int32_t n = 1; n <= users; ++n) {
        FtpUser user;
        user.name = doc.text(keys::users, numbered(keys::user, n), "");
        user.id = doc.number(keys::users, numbered(keys::id, n), -1);
        lists.users.push_back(std::move(user));
    }
    const std::int32_t accounts = doc.number(keys::accounts, keys::count, 0);
    for (std::int32_t k = 1; k <= accounts; ++k) {
        FtpAccount account;
        account.name = doc.text(keys::accounts, numbered(keys::name, k), "");
        account.userId = doc.number(keys::accounts, numbered(keys::id, k), 0);
        account.link = doc.text(keys::accounts, numbered(keys::link, k), "");
        account.access = doc.text(keys::accounts, numbered(keys::acc, k), "");
        // This lookup needs the users already loaded. An account without an owner gets a key with
        // an empty user part, and saveAccounts() builds its keys the same way.
        const FtpUser* owner = ownerOf(lists, account.userId);
        account.storedKey = secretKey(owner ? owner->name : "", account.name, account.link);
        account.password =
            storedOrPlain(store, account.storedKey, doc.text(keys::accounts, numbered(keys::pass, k), ""));
        lists.accounts.push_back(std::move(account));
    }
    return lists;
}

std::string loginPassword(const std::string& password) { return password == "-" ? std::string() : password; }

SaveOutcome saveAccounts(const std::string& settingsPath, const SelectedAccount& selected, AccountLists& lists,
                         SecretStore& store) {
    SaveOutcome outcome;
    // Entries that must not outlive this save: those of deleted accounts, and
    // those an account was read from under another user, name or link.
    std::vector<std::string> stale;
    // Collected before the erasing below, which would lose the keys. New accounts have no stored
    // key and so nothing to remove.
    for (const auto& account : lists.accounts)
        if (account.deleted && !account.storedKey.empty()) stale.push_back(account.storedKey);

    // Accounts of deleted users were marked with them; an account is removed with its mark only.
    std::erase_if(lists.users, [](const FtpUser& u) { return u.deleted; });
    std::erase_if(lists.accounts, [](const FtpAccount& a) { return a.deleted; });
    // Must come after the erasing, so that ids match the final positions, and before the loop
    // below, which finds owners by the new ids.
    renumberUsers(lists);

    std::map<std::string, std::string> toStore;  // key -> password; empty: remove
    for (auto& account : lists.accounts) {
        const FtpUser* owner = ownerOf(lists, account.userId);
        const std::string key = secretKey(owner ? owner->name : "", account.name, account.link);
        // Renaming a user changes the key of each of its accounts, so their old entries are marked
        // here as well.
        if (!account.storedKey.empty() && account.storedKey != key) stale.push_back(account.storedKey);
        // Accounts with the same user, name and link share one entry, and the last one's password
        // is kept.
        toStore[key] = account.password;
        account.storedKey = key;
    }
    if (!selected.name.empty() || !selected.link.empty()) {
        const std::string key = secretKey(selected.user, selected.name, selected.link);
        // The password in the account list goes first; the selected account's own fills in only
        // when the list has none for that key.
        if (!toStore.count(key) || toStore[key].empty()) toStore[key] = selected.password;
    }

    // The file is read afresh and changed in place, so that groups not set here are carried over.
    common::ini::IniDocument doc = common::ini::readIniFile(settingsPath);
    // Taken before the accounts group is set below, which replaces this count.
    const std::int32_t oldAccountCount = doc.number(keys::accounts, keys::count, 0);
    bool valid = doc.set(keys::ftpUsers, {{keys::user, selected.user},
                                          {keys::count, std::to_string(lists.users.size())},
                                          {keys::name, selected.name},
                                          {keys::link, selected.link},
                                          {keys::password, ""},
                                          {keys::access, selected.access}});
    std::vector<common::ini::KeyValue> users;
    for (const auto& user : lists.users) {
        // After renumbering, id is the list position, so id + 1 gives the file's numbering from 1:
        // the user at position 0 is written under number 1 with id 0.
        users.emplace_back(numbered(keys::user, user.id + 1), user.name);
        users.emplace_back(numbered(keys::id, user.id + 1), std::to_string(user.id));
    }
    // The call stands before && valid so that it runs even after an earlier failure; the other way
    // round it would be skipped.
    if (!users.empty()) valid = doc.set(keys::users, users) && valid;
    std::vector<common::ini::KeyValue> accounts{{keys::count, std::to_string(lists.accounts.size())}};
    for (std::size_t p = 0; p < lists.accounts.size(); ++p) {
        const auto& account = lists.accounts[p];
        const std::size_t k = p + 1;
        accounts.emplace_back(numbered(keys::name, k), account.name);
        accounts.emplace_back(numbered(keys::id, k), std::to_string(account.userId));
        accounts.emplace_back(numbered(keys::link, k), account.link);
        accounts.emplace_back(numbered(keys::pass, k), "");
        accounts.emplace_back(numbered(keys::acc, k), account.access);
    }
    // Keys past the new count are ignored on reading, but a plain password left
    // there by an older file must not stay in the clear.
    for (std::int32_t k = static_cast<std::int32_t>(lists.accounts.size()) + 1;; ++k) {
        const auto plain = doc.value(keys::accounts, numbered(keys::pass, k));
        // With 2 accounts now and 5 before, numbers 3 to 5 are looked at even if some are missing;
        // from 6 on, the first number with neither a password nor a name key ends the loop.
        if (k > oldAccountCount && !plain && !doc.value(keys::accounts, numbered(keys::name, k))) break;
        if (plain && !plain->empty()) accounts.emplace_back(numbered(keys::pass, k), "");
    }
    valid = doc.set(keys::accounts, accounts) && valid;
    // A name or link with a line break cannot be stored in the file form.
    if (valid) {
        const std::string bytes = doc.serialize();
        outcome.fileWritten = common::safefile::writeFileSafely(settingsPath, bytes.data(), bytes.size());
    }

    // The wrapper lives for this save only, so a store that fails now is tried again at the next
    // one.
    StoreForOneTask task(store);
    // A key given up by one account may now belong to another, for instance after two accounts
    // swap names; such an entry is left for the loop below to set.
    for (const auto& key : stale)
        if (!toStore.count(key)) task.remove(key);
    for (const auto& [key, password] : toStore) {
        const bool ok = password.empty() ? task.remove(key) : task.write(key, password);
        // Only a password that could not be written is reported; a failed removal leaves the
        // outcome as it is.
        if (!ok && !password.empty()) outcome.secretsStored = false;
    }
    return outcome;
}

}  // namespace ftp
