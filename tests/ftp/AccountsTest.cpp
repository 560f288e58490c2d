// SPDX-License-Identifier: GPL-3.0-or-later
// Users and accounts in "Orvel.ini" and their passwords in the desktop's secret
// store (a private secret service started for these tests).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <map>

#include "FtpTestServers.h"
#include "ftp/AccountEditor.h"
#include "ftp/KeychainStore.h"

namespace ftp {

using namespace ftptest;

namespace {

// Count says 3, yet a fourth name and password follow, which a save must blank as well. The ID
// under an account is the ID of its user, so site1 belongs to alice and the next two to bob.
// "FTPUsers" repeats the chosen account, with its own copy of the password.
const char* const olderFile =
    "[FTPUsers]\r\nUser = bob\r\nCount = 2\r\nName = site2\r\nLink = ftp.two.example\r\nPassword = plainTwo\r\n"
    "Access = http://two.example/\r\n"
    "[Users]\r\nUser1 = alice\r\nID1 = 0\r\nUser2 = bob\r\nID2 = 1\r\n"
    "[Accounts]\r\nCount = 3\r\n"
    "Name1 = site1\r\nID1 = 0\r\nLink1 = ftp.one.example\r\nPass1 = plainOne\r\nAcc1 = http://one.example/\r\n"
    "Name2 = site2\r\nID2 = 1\r\nLink2 = ftp.two.example\r\nPass2 = plainTwo\r\nAcc2 = http://two.example/\r\n"
    "Name3 = site3\r\nID3 = 1\r\nLink3 = ftp.three.example\r\nPass3 = -\r\nAcc3 = \r\n"
    "Name4 = stale\r\nPass4 = staleSecret\r\n";

std::string value(const std::string& ini, const char* group, const std::string& key) {
    return common::ini::readIniFile(ini).value(group, key).value_or("<missing>");
}

class AccountsTest : public ::testing::Test {
protected:
    TempDir tmp;
    std::string ini = tmp / "Orvel.ini";
    // Each test gets its own service name, so entries never leak between tests.
    KeychainStore store{QStringLiteral("Orvel FTP test ") +
                        QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name())};

    AccountEditor openEditor() {
        AccountEditor editor;
        editor.open(common::ini::readIniFile(ini), store);
        return editor;
    }
    std::string value(const char* group, const std::string& key) {
        return common::ini::readIniFile(ini).value(group, key).value_or("<missing>");
    }
};

}  // namespace

TEST_F(AccountsTest, StoreRoundTripsEveryByte) {
    // The length is given because the text has a zero byte inside. The 12 bytes are the eleven
    // written ones and the zero that ends the literal, so a zero at the end is tested too. E4
    // followed by "s" is not valid UTF-8, so a store that went through text conversion would
    // change it.
    const std::string secret = std::string("p\xE4ss w\0rd|%", 12);
    ASSERT_TRUE(store.write("k1", secret));
    EXPECT_EQ(store.read("k1"), secret);
    // A missing entry is no value, not an empty password.
    EXPECT_EQ(store.read("nothing"), std::nullopt);
    EXPECT_TRUE(store.remove("k1"));
    EXPECT_EQ(store.read("k1"), std::nullopt);
    EXPECT_TRUE(store.remove("k1")) << "removing a missing entry leaves it missing";
    // Joined by plain bars both would read "a|b|c|d", and two accounts would share one password.
    // The key has to keep the borders of its parts.
    EXPECT_NE(secretKey("a|b", "c", "d"), secretKey("a", "b|c", "d"));
}

TEST_F(AccountsTest, TwoUsersAndThreeAccountsAreWrittenExactly) {
    AccountEditor editor = openEditor();
    editor.newUser("alice");
    editor.newAccount("site1");
    editor.editLink("ftp.one.example");
    editor.editPassword("pw1");
    editor.editAccess("http://one.example/");
    editor.newUser("bob");
    editor.newAccount("site2");
    editor.editLink("ftp.two.example");
    editor.editPassword("pw2");
    editor.newAccount("site3");
    editor.editLink("ftp.three.example");
    editor.editPassword("pw3");
    SelectedAccount selected;
    const SaveOutcome saved = editor.save(ini, store, selected);
    ASSERT_TRUE(saved.fileWritten);
    EXPECT_TRUE(saved.secretsStored);

    const std::map<std::pair<std::string, std::string>, std::string> expected = {
        {{"FTPUsers", "User"}, "bob"},
        {{"FTPUsers", "Count"}, "2"},
        {{"FTPUsers", "Name"}, "site3"},
        {{"FTPUsers", "Link"}, "ftp.three.example"},
        {{"FTPUsers", "Password"}, ""},
        {{"FTPUsers", "Access"}, ""},
        {{"Users", "User1"}, "alice"},
        {{"Users", "ID1"}, "0"},
        {{"Users", "User2"}, "bob"},
        {{"Users", "ID2"}, "1"},
        // A new account goes after the chosen one, or first when none is chosen:
        // bob's accounts land before alice's.
        {{"Accounts", "Count"}, "3"},
        {{"Accounts", "Name1"}, "site2"},
        {{"Accounts", "ID1"}, "1"},
        {{"Accounts", "Link1"}, "ftp.two.example"},
        {{"Accounts", "Pass1"}, ""},
        {{"Accounts", "Acc1"}, ""},
        {{"Accounts", "Name2"}, "site3"},
        {{"Accounts", "ID2"}, "1"},
        {{"Accounts", "Link2"}, "ftp.three.example"},
        {{"Accounts", "Pass2"}, ""},
        {{"Accounts", "Name3"}, "site1"},
        {{"Accounts", "ID3"}, "0"},
        {{"Accounts", "Link3"}, "ftp.one.example"},
        {{"Accounts", "Pass3"}, ""},
        {{"Accounts", "Acc3"}, "http://one.example/"},
    };
    for (const auto& [where, text] : expected)
        EXPECT_EQ(value(where.first.c_str(), where.second), text) << where.first << "/" << where.second;
    EXPECT_EQ(store.read(secretKey("alice", "site1", "ftp.one.example")), "pw1");
    EXPECT_EQ(store.read(secretKey("bob", "site3", "ftp.three.example")), "pw3");
    const std::string bytes = readFile(ini);
    for (const char* pw : {"pw1", "pw2", "pw3"}) EXPECT_EQ(bytes.find(pw), std::string::npos) << pw;
    EXPECT_NE(bytes.find("\r\n"), std::string::npos);

    // The selected account as the next opening shows it.
    AccountEditor again = openEditor();
    ASSERT_EQ(again.userRow(), 1);
    ASSERT_EQ(again.accountRow(), 1);
    EXPECT_EQ(again.fields().password, "pw3");
    EXPECT_EQ(readSelectedAccount(common::ini::readIniFile(ini), store).password, "pw3");
}

TEST_F(AccountsTest, AnOlderFileWithPlainPasswordsIsMovedIntoTheStore) {
    writeFile(ini, olderFile);
    AccountEditor editor = openEditor();
    // The store has no entry yet, so the plain key in the file is used.
    EXPECT_EQ(editor.lists().accounts[0].password, "plainOne");
    EXPECT_EQ(editor.selectedAtOpen().password, "plainTwo");
    // bob is selected; his accounts are listed, site2 chosen; the fields are those of "FTPUsers".
    EXPECT_EQ(editor.userRow(), 1);
    // The box holds indexes into lists().accounts, not copies: entries 1 and 2 are the ones owned
    // by bob.
    EXPECT_EQ(editor.accountBox(), (std::vector<std::size_t>{1, 2}));
    // This is a row in the box, so 0 stands for account 1 of the list.
    EXPECT_EQ(editor.accountRow(), 0);
    EXPECT_EQ(editor.fields().link, "ftp.two.example");
    EXPECT_EQ(editor.fields().password, "plainTwo");

    SelectedAccount selected;
    ASSERT_TRUE(editor.save(ini, store, selected).fileWritten);
    const std::string bytes = readFile(ini);
    // The third password lies beyond Count, so clearing just the counted accounts would leave it
    // readable.
    for (const char* pw : {"plainOne", "plainTwo", "staleSecret"})
        EXPECT_EQ(bytes.find(pw), std::string::npos) << pw << " left in the clear";
    EXPECT_EQ(value("Accounts", "Pass1"), "");
    EXPECT_EQ(value("Accounts", "Pass4"), "");
    EXPECT_EQ(value("FTPUsers", "Password"), "");
    EXPECT_EQ(store.read(secretKey("alice", "site1", "ftp.one.example")), "plainOne");
    EXPECT_EQ(store.read(secretKey("bob", "site2", "ftp.two.example")), "plainTwo");
    // The dash is stored as it stands. It gets its meaning later, in loginPassword.
    EXPECT_EQ(store.read(secretKey("bob", "site3", "ftp.three.example")), "-");

    // The store is read first from now on; a later plain value does not override it.
    AccountEditor reopened = openEditor();
    EXPECT_EQ(reopened.lists().accounts[0].password, "plainOne");
    EXPECT_EQ(reopened.lists().accounts[2].password, "-");
    // A lone dash logs in with an empty password; another text is passed on unchanged.
    EXPECT_EQ(loginPassword("-"), "");
    EXPECT_EQ(loginPassword("x"), "x");
}

TEST_F(AccountsTest, DeletingTheFirstUserRenumbersAndRemovesItsEntries) {
    writeFile(ini, olderFile);
    AccountEditor editor = openEditor();
    // Row 0 is alice, who owns the first account only.
    editor.chooseUser(0);
    EXPECT_EQ(editor.accountBox(), std::vector<std::size_t>{0});
    editor.deleteUser();
    // After a deletion nobody is chosen, and the next user has to be picked by a new call.
    EXPECT_EQ(editor.userRow(), -1);
    EXPECT_TRUE(editor.accountBox().empty());
    editor.chooseUser(0);  // bob is the only user left in the box
    // The indexes are still 1 and 2, so alice's account keeps its place in the list until the save
    // leaves it out. Indexes already held by the box therefore stay valid.
    EXPECT_EQ(editor.accountBox(), (std::vector<std::size_t>{1, 2}));
    SelectedAccount selected;
    ASSERT_TRUE(editor.save(ini, store, selected).fileWritten);
    EXPECT_EQ(value("FTPUsers", "Count"), "1");
    EXPECT_EQ(value("Users", "User1"), "bob");
    // bob had id 1 and moves up to 0. His accounts must follow, or they would name a user who no
    // longer exists.
    EXPECT_EQ(value("Users", "ID1"), "0");
    EXPECT_EQ(value("Accounts", "Count"), "2");
    EXPECT_EQ(value("Accounts", "Name1"), "site2");
    EXPECT_EQ(value("Accounts", "ID1"), "0");
    EXPECT_EQ(value("Accounts", "ID2"), "0");
    // The plain password of the deleted account was not moved into the store during the save.
    EXPECT_EQ(store.read(secretKey("alice", "site1", "ftp.one.example")), std::nullopt);
}

TEST_F(AccountsTest, SelectionAndFieldEvents) {
    writeFile(ini, "[FTPUsers]\r\nUser = twin\r\nName = same\r\nCount = 3\r\nLink = typed\r\n"
                   "[Users]\r\nUser1 = twin\r\nID1 = 7\r\nUser2 = other\r\nID2 = 3\r\nUser3 = twin\r\nID3 = 9\r\n"
                   "[Accounts]\r\nCount = 3\r\nName1 = same\r\nID1 = 9\r\nLink1 = L1\r\n"
                   "Name2 = same\r\nID2 = 9\r\nLink2 = L2\r\nName3 = x\r\nID3 = 7\r\nLink3 = L3\r\n");
    AccountEditor editor = openEditor();
    // The last matching user and the last matching account win; ids are positions afterwards.
    EXPECT_EQ(editor.userRow(), 2);
    EXPECT_EQ(editor.accountBox(), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(editor.accountRow(), 1);
    EXPECT_EQ(editor.fields().link, "typed");
    EXPECT_EQ(editor.lists().users[2].id, 2);
    EXPECT_EQ(editor.lists().accounts[0].userId, 2);
    EXPECT_EQ(editor.lists().accounts[2].userId, 0);

    editor.chooseAccount(0);
    EXPECT_EQ(editor.fields().link, "L1");
    editor.editLink("L1 changed");
    editor.editPassword("pw");
    EXPECT_EQ(editor.lists().accounts[0].link, "L1 changed");
    EXPECT_EQ(editor.lists().accounts[0].password, "pw");

    // A new account goes right after the chosen one in the list and to the end of the box.
    editor.newAccount("");
    EXPECT_EQ(editor.accountBox().size(), 2u);
    editor.newAccount("fresh");
    EXPECT_EQ(editor.lists().accounts[1].name, "fresh");
    EXPECT_EQ(editor.accountBox(), (std::vector<std::size_t>{0, 2, 1}));
    EXPECT_EQ(editor.accountRow(), 2);
    EXPECT_EQ(editor.fields().link, "");

    editor.deleteAccount();
    EXPECT_EQ(editor.accountRow(), -1);
    EXPECT_EQ(editor.accountBox(), (std::vector<std::size_t>{0, 2}));
    // With no account chosen a field edit stays on screen only.
    editor.editLink("nowhere");
    EXPECT_EQ(editor.lists().accounts[0].link, "L1 changed");

    editor.chooseUser(0);
    EXPECT_EQ(editor.accountBox(), std::vector<std::size_t>{3});
    EXPECT_EQ(editor.accountRow(), 0);
    EXPECT_EQ(editor.fields().link, "L3");

    // A new user gets the next position and shows no accounts.
    editor.newUser("");
    EXPECT_EQ(editor.userBox().size(), 3u);
    editor.newUser("newcomer");
    EXPECT_EQ(editor.lists().users.back().id, 3);
    EXPECT_EQ(editor.userRow(), 3);
    EXPECT_TRUE(editor.accountBox().empty());
    editor.newAccount("first");
    EXPECT_EQ(editor.lists().accounts[0].name, "first") << "with no account chosen it goes first";
    EXPECT_EQ(editor.lists().accounts[0].userId, 3);
}

TEST_F(AccountsTest, UnknownSelectedUserShowsNothingAndKeepsAllAccounts) {
    writeFile(ini, std::string(olderFile) + "");
    common::ini::writeIniText(ini, "FTPUsers", "User", "nobody");
    AccountEditor editor = openEditor();
    EXPECT_EQ(editor.userRow(), -1);
    EXPECT_TRUE(editor.accountBox().empty());
    EXPECT_EQ(editor.fields().link, "");
    EXPECT_FALSE(editor.hasUser());
    SelectedAccount selected;
    ASSERT_TRUE(editor.save(ini, store, selected).fileWritten);
    EXPECT_EQ(value("Accounts", "Count"), "3");
    EXPECT_EQ(value("Accounts", "Name3"), "site3");
    EXPECT_EQ(value("FTPUsers", "User"), "");
}

TEST(RenumberUsers, OldIdsAreComparedWithTheUnchangedOwners) {
    AccountLists lists;
    // The first two ids are crossed on purpose: u0 has 1 and u1 has 0.
    lists.users = {{"u0", 1, false}, {"u1", 0, false}, {"u2", 5, false}};
    lists.accounts.resize(4);
    // No user has id 42, so the last account has no owner.
    const std::int32_t owners[] = {0, 1, 5, 42};
    for (std::size_t i = 0; i < 4; ++i) lists.accounts[i].userId = owners[i];
    // Changing owners in place would go wrong here. Turning 1 into 0 for u0 gives the owners 0, 0,
    // and turning 0 into 1 for u1 then makes both of them 1, so u0 would lose its account.
    // Comparing with the old owners gives 1, 0.
    renumberUsers(lists);
    EXPECT_EQ(lists.users[0].id, 0);
    EXPECT_EQ(lists.users[2].id, 2);
    // The two first users swap their accounts, not capture each other's.
    EXPECT_EQ(lists.accounts[0].userId, 1);
    EXPECT_EQ(lists.accounts[1].userId, 0);
    EXPECT_EQ(lists.accounts[2].userId, 2);
    EXPECT_EQ(lists.accounts[3].userId, 0) << "an account without an owner goes to the first user";
}

namespace {

// The desktop's store, with the calls it is given counted.
class CountedStore final : public SecretStore {
public:
    int calls = 0;
    std::optional<std::string> read(const std::string& key) override { return ++calls, real_.read(key); }
    bool write(const std::string& key, const std::string& secret) override { return ++calls, real_.write(key, secret); }
    bool remove(const std::string& key) override { return ++calls, real_.remove(key); }
    bool unreachable() const override { return real_.unreachable(); }

private:
    KeychainStore real_;
};

}  // namespace

// Run where the store cannot be used (see the CMake file: no session bus, a
// bus without a secret service, a locked keyring that refuses to open):
// nothing is ever written in the clear, the older file's plain passwords go,
// and a store that fails is not asked again for every account.
TEST(NoStore, OkRemovesThePlainPasswordsAndAsksTheStoreOnce) {
    const char* mode = std::getenv("ORVEL_TEST_NO_STORE");
    if (!mode) GTEST_SKIP() << "runs only where the secret store cannot be used";
    SCOPED_TRACE(mode);
    TempDir tmp;
    const std::string ini = tmp / "Orvel.ini";
    writeFile(ini, olderFile);
    CountedStore store;
    AccountEditor editor;
    editor.open(common::ini::readIniFile(ini), store);
    EXPECT_EQ(editor.lists().accounts[0].password, "plainOne") << "the plain key is used when the store is away";
    EXPECT_EQ(editor.selectedAtOpen().password, "plainTwo");
    // A store that is not there is asked once, not for every account; a locked
    // keyring answers reads at once, as if it held no entry.
    EXPECT_EQ(store.calls, std::string(mode) == "locked" ? 4 : 1);

    store.calls = 0;
    SelectedAccount selected;
    const SaveOutcome saved = editor.save(ini, store, selected);
    EXPECT_TRUE(saved.fileWritten);
    EXPECT_FALSE(saved.secretsStored);
    EXPECT_EQ(store.calls, 1) << "the store that refused the first password is not asked for the others";
    const std::string bytes = readFile(ini);
    for (const char* pw : {"plainOne", "plainTwo", "staleSecret"}) EXPECT_EQ(bytes.find(pw), std::string::npos) << pw;
    EXPECT_EQ(value(ini, "Accounts", "Pass2"), "");
    EXPECT_EQ(value(ini, "FTPUsers", "Password"), "");
    // The password typed this run stays in memory for the transfer; nothing remembers it.
    EXPECT_EQ(selected.password, "plainTwo");
    EXPECT_EQ(readSelectedAccount(common::ini::readIniFile(ini), store).password, "");
}

}  // namespace ftp

int main(int argc, char** argv) {
    // Created before the tests run and kept until they end, because Qt's event handling needs an
    // application object.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
