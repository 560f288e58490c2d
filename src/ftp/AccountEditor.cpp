// SPDX-License-Identifier: GPL-3.0-or-later
// What the account management window shows and how its events change the
// user and account lists.
#include "ftp/AccountEditor.h"

namespace ftp {

// Sets up the state that the other methods keep in step. The boxes hold indices into lists_, and
// userRow_ and accountRow_ are positions in the boxes, so a chosen row is resolved in two steps:
// row to index, index to record.
void AccountEditor::open(const common::ini::IniDocument& doc, SecretStore& store) {
    // A store that cannot be reached is asked once, not for every account.
    StoreForOneTask task(store);
    selectedAtOpen_ = readSelectedAccount(doc, task);
    lists_ = readAccountLists(doc, task);
    userBox_.clear();
    accountBox_.clear();
    userRow_ = -1;
    accountRow_ = -1;
    fields_ = {};
    for (std::size_t i = 0; i < lists_.users.size(); ++i) {
        userBox_.push_back(i);
        if (lists_.users[i].name == selectedAtOpen_.user) userRow_ = static_cast<int>(i);  // the last match wins
    }
    if (userRow_ >= 0) {
        const std::int32_t ownerId = lists_.users[userBox_[userRow_]].id;
        for (std::size_t a = 0; a < lists_.accounts.size(); ++a) {
            if (lists_.accounts[a].userId != ownerId) continue;
            accountBox_.push_back(a);
            // The row is the position in accountBox_, not the index a. If the owner's accounts are
            // at 2 and 5 and the second one matches, accountRow_ is 1.
            if (lists_.accounts[a].name == selectedAtOpen_.name) accountRow_ = static_cast<int>(accountBox_.size() - 1);
        }
        // The fields come from the remembered selection, not from a list record, so they are
        // filled even when no account row matched its name.
        if (!lists_.accounts.empty())
            fields_ = {selectedAtOpen_.link, selectedAtOpen_.password, selectedAtOpen_.access};
    }
    // This comes last because the loop above compares ownerId with the user ids as they were read.
    renumberUsers(lists_);
}

// The pointer goes into the lists_.accounts vector, so use it at once: an insertion by newAccount
// can move the records.
FtpAccount* AccountEditor::shownAccount() {
    if (accountRow_ < 0) return nullptr;
    return &lists_.accounts[accountBox_[accountRow_]];
}

// The row is not checked here. Callers must pass a valid position in accountBox_.
void AccountEditor::showAccount(int row) {
    accountRow_ = row;
    const FtpAccount& a = lists_.accounts[accountBox_[row]];
    fields_ = {a.link, a.password, a.access};
}

// Rebuilds the account box after the user changed. Deleted accounts are still in the list and have
// to be skipped; the first one left is chosen, and with none left the fields stay empty.
void AccountEditor::listAccountsOfUser() {
    accountBox_.clear();
    accountRow_ = -1;
    fields_ = {};
    if (userRow_ < 0) return;
    const std::int32_t ownerId = lists_.users[userBox_[userRow_]].id;
    for (std::size_t a = 0; a < lists_.accounts.size(); ++a)
        if (!lists_.accounts[a].deleted && lists_.accounts[a].userId == ownerId) accountBox_.push_back(a);
    if (!accountBox_.empty()) showAccount(0);
}

void AccountEditor::chooseUser(int row) {
    // A combo box reports -1 for no choice; that and rows past the end both become -1, which
    // empties the account box too.
    userRow_ = row >= 0 && row < static_cast<int>(userBox_.size()) ? row : -1;
    listAccountsOfUser();
}

void AccountEditor::chooseAccount(int row) {
    if (row < 0 || row >= static_cast<int>(accountBox_.size())) {
        // Only the choice is dropped. The fields keep their text, unlike after chooseUser.
        accountRow_ = -1;
        return;
    }
    showAccount(row);
}

void AccountEditor::editLink(const std::string& text) {
    // The text is kept in the fields even when no account is chosen, because save takes the link,
    // password and access from there.
    fields_.link = text;
    if (auto* a = shownAccount()) a->link = text;
}

void AccountEditor::editPassword(const std::string& text) {
    fields_.password = text;
    if (auto* a = shownAccount()) a->password = text;
}

void AccountEditor::editAccess(const std::string& text) {
    fields_.access = text;
    if (auto* a = shownAccount()) a->access = text;
}

void AccountEditor::newUser(const std::string& name) {
    if (name.empty()) return;
    FtpUser user;
    user.name = name;
    // Deleted users are only marked, so the list never shrinks while editing and its size is an id
    // no earlier newUser has given. With three users in the list, the new one gets id 3.
    user.id = static_cast<std::int32_t>(lists_.users.size());
    lists_.users.push_back(user);
    userBox_.push_back(lists_.users.size() - 1);
    userRow_ = static_cast<int>(userBox_.size() - 1);
    accountBox_.clear();
    accountRow_ = -1;
    fields_ = {};
}

void AccountEditor::newAccount(const std::string& name) {
    if (name.empty() || userRow_ < 0) return;
    FtpAccount account;
    account.name = name;
    account.userId = lists_.users[userBox_[userRow_]].id;
    // The account goes into the list right after the chosen one, or at the front when none is
    // chosen. With box {1, 3, 4} and row 1, at is 4; the old 4 becomes 5 and the box ends as {1,
    // 3, 5, 4}, so the new account shows last.
    const std::size_t at = accountRow_ >= 0 ? accountBox_[accountRow_] + 1 : 0;
    lists_.accounts.insert(lists_.accounts.begin() + static_cast<std::ptrdiff_t>(at), account);
    // Rows after the insertion point now refer one further down the list.
    for (auto& index : accountBox_)
        if (index >= at) ++index;
    accountBox_.push_back(at);
    accountRow_ = static_cast<int>(accountBox_.size() - 1);
    fields_ = {};
}

void AccountEditor::deleteAccount() {
    if (accountRow_ < 0) return;
    // Marked instead of erased: erasing would shift the later records and make the indices in
    // accountBox_ wrong.
    lists_.accounts[accountBox_[accountRow_]].deleted = true;
    accountBox_.erase(accountBox_.begin() + accountRow_);
    accountRow_ = -1;
    fields_ = {};
}

void AccountEditor::deleteUser() {
    if (userRow_ < 0) return;
    FtpUser& user = lists_.users[userBox_[userRow_]];
    user.deleted = true;
    // Goes through the whole list and not accountBox_, matching by owner id, so that no account is
    // left behind without its user.
    for (auto& account : lists_.accounts)
        if (account.userId == user.id) account.deleted = true;
    userBox_.erase(userBox_.begin() + userRow_);
    userRow_ = -1;
    accountBox_.clear();
    accountRow_ = -1;
    fields_ = {};
}

SaveOutcome AccountEditor::save(const std::string& settingsPath, SecretStore& store, SelectedAccount& selected) {
    // The names must be copied before saveAccounts runs, while the rows still refer to the right
    // records.
    selected.user = userRow_ >= 0 ? lists_.users[userBox_[userRow_]].name : std::string();
    selected.name = accountRow_ >= 0 ? lists_.accounts[accountBox_[accountRow_]].name : std::string();
    selected.link = fields_.link;
    selected.password = fields_.password;
    selected.access = fields_.access;
    const SaveOutcome outcome = saveAccounts(settingsPath, selected, lists_, store);
    // The boxes referred to rows that the save removed; the window closes after OK.
    userBox_.clear();
    accountBox_.clear();
    userRow_ = accountRow_ = -1;
    return outcome;
}

}  // namespace ftp
