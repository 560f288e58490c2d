// SPDX-License-Identifier: GPL-3.0-or-later
// The account and transfer windows in a running editor, against a real FTP
// server and a private secret service.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>

#include "FtpTestServers.h"
#include "SshTestServer.h"
#include "app/MainWindow.h"
#include "framework/CommandIds.h"
#include "ftp/AccountWindow.h"
#include "ftp/Ftp.h"
#include "ftp/FtpTexts.h"
#include "ftp/KeychainStore.h"
#include "ftp/TransferWindow.h"
#include "support/OrvelFixture.h"

namespace ftp {

namespace fs = std::filesystem;

namespace {

// Drives the account, progress and transfer windows of a running editor and checks what they show,
// what they ask and what ends up in the settings, the secret store and the folders. Dispatching a
// command that opens a window does not return until that window is done, so a test first registers
// an action with whenShown and queues the answers to coming prompts, then dispatches. The action
// runs from a timer inside the dispatch, works the controls and closes the window. Answers are
// queued before the click or command that asks for them, in the order of the questions.
struct Control {
    const char* name;
    QRect geometry;
    const char* caption;  // nullptr: the control has none
    const char* tip;
};

// Buttons and labels have text(); for the rest the "title" property is tried, which is how the
// "Account Setup" frame yields its caption. A widget with none of these gives an empty string.
QString captionOf(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (const QVariant g = w->property("title"); g.isValid()) return g.toString();
    return {};
}

// Every control at its place with its caption and tooltip, created (and so
// tabbed through) in this order, each with an accessible name.
void checkControls(QWidget* window, const std::vector<Control>& expected) {
    // children() also holds layouts, timers and other plain objects, which the cast drops, and
    // isWindow() leaves out dialogs that merely have this window as parent. What remains is in
    // creation order unless a control was raised or lowered.
    std::vector<QWidget*> made;
    for (QObject* child : window->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) made.push_back(w);
    // The loop below indexes both lists with i, so a differing count has to end the check here.
    ASSERT_EQ(made.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        QWidget* w = made[i];
        EXPECT_EQ(w->objectName(), expected[i].name);
        EXPECT_EQ(w->geometry(), expected[i].geometry);
        if (expected[i].caption) EXPECT_EQ(captionOf(w), expected[i].caption);
        EXPECT_EQ(w->toolTip(), expected[i].tip);
        // Controls that cannot take focus, such as plain labels, are exempt from the name check.
        if (w->focusPolicy() != Qt::NoFocus) EXPECT_FALSE(w->accessibleName().isEmpty());
    }
    // Tab walks the focusable controls in creation order.
    std::vector<QWidget*> focusable;
    // The mask keeps controls that accept Tab; one that takes focus by click alone is left out of
    // the order.
    for (QWidget* w : made)
        if (w->focusPolicy() & Qt::TabFocus) focusable.push_back(w);
    ASSERT_FALSE(focusable.empty());
    std::vector<QWidget*> chain{focusable[0]};
    // The focus chain is a ring, so the walk ends on coming back to its start. It also passes
    // through widgets that are not in the list, such as inner parts of a control, and these are
    // skipped before the comparison.
    for (QWidget* w = focusable[0]->nextInFocusChain(); w != focusable[0]; w = w->nextInFocusChain())
        if (std::find(focusable.begin(), focusable.end(), w) != focusable.end()) chain.push_back(w);
    EXPECT_EQ(chain, focusable);
}

// Runs act on the first visible top-level widget of the class once ready(w) holds.
template <typename W>
void whenShown(std::function<bool(W*)> ready, std::function<void(W*)> act) {
    // The timer lives on the heap because it has to outlast this call: it fires later, in the
    // event loop of the window that the test goes on to open. ready and act are copied into the
    // lambda, but what act captures by reference must still exist at that time, so tests keep
    // those variables outside the dispatch.
    auto* timer = new QTimer;
    timer->setInterval(10);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    QObject::connect(timer, &QTimer::timeout, [timer, ready, act, deadline] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* w = qobject_cast<W*>(top);
            if (w && w->isVisible() && ready(w)) {
                // Stopped before act runs, since act clicks buttons that start event loops of
                // their own and a live timer would call act a second time. deleteLater puts off
                // the deletion because this lambda belongs to the timer's connection.
                timer->stop();
                timer->deleteLater();
                act(w);
                // act may have closed and destroyed windows, so the list taken before it must not
                // be walked further.
                return;
            }
        }
        if (std::chrono::steady_clock::now() > deadline) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the window " << W::staticMetaObject.className() << " did not come within 60 s";
            // Closing the modal window lets the blocked dispatch return, so the test ends with a
            // failure instead of hanging.
            QWidget* modal = QApplication::activeModalWidget();
            if (modal) modal->close();
        }
    });
    timer->start();
}

// Callers check results on the next line, so they count on the button's handler finishing its work
// inside mouseClick. A missing button ends this helper but not the caller.
void click(QWidget* window, const char* name) {
    auto* b = window->findChild<QPushButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

void type(QWidget* window, const char* field, const char* text) {
    auto* f = window->findChild<QLineEdit*>(field);
    ASSERT_NE(f, nullptr) << field;
    // Clears the old content first, so the text replaces it instead of being added to it. Real key
    // events go through the same path as a user's typing, which setText would bypass.
    f->selectAll();
    QTest::keyClick(f, Qt::Key_Delete);
    QTest::keyClicks(f, text);
}

class FtpWindowsTest : public testsupport::OrvelFixture {
protected:
    // Declared before root because members are initialised in declaration order and root is built
    // from it. The served files stay apart from the editor's own folder.
    ftptest::TempDir remote;
    std::string root = remote / "root";

    // Hides the base fixture's member of the same name, which is why SetUp names the base class
    // when it installs this recorder.
    testsupport::RecordingHelp help;
    void SetUp() override {
        testsupport::OrvelFixture::SetUp();
        testsupport::OrvelFixture::help = &help;
        fs::create_directories(root);
    }
    FtpCommands& ftpCommands() { return *orvel->ftp(); }
    // An account whose password is in the secret store, selected in the settings.
    void storeAccount(const std::string& link, const std::string& password, const std::string& access = "",
                      const std::string& name = "alice") {
        // The account appears twice: in FTPUsers as the selected one and in Accounts as an entry
        // of the list. Both password entries stay empty, so a test that connects proves the
        // password came from the store. Tests call this before startOrvel, so the file is there
        // when the editor starts.
        testsupport::writeBytes(
            programFile("Orvel.ini"),
            "[FTPUsers]\r\nUser = me\r\nCount = 1\r\nName = " + name + "\r\nLink = " + link +
                "\r\nPassword = \r\nAccess = " + access +
                "\r\n[Users]\r\nUser1 = me\r\nID1 = 0\r\n[Accounts]\r\nCount = 1\r\nName1 = " + name +
                "\r\nID1 = 0\r\nLink1 = " + link + "\r\nPass1 = \r\nAcc1 = " + access + "\r\n");
        // The key is made of user, account name and link, so these must match the settings text
        // exactly; a link with another port would be another key.
        KeychainStore().write(secretKey("me", name, link), password);
    }
};

}  // namespace

TEST_F(FtpWindowsTest, AccountWindowHasEveryControlAndCancelSavesNothing) {
    ASSERT_TRUE(startOrvel());
    // Emptied after the start, so whatever the start wrote is gone and the last check sees what
    // the window itself writes.
    testsupport::writeBytes(programFile("Orvel.ini"), "");
    // Catches a command that returns without opening a window. In that case no event loop runs,
    // and the timer in whenShown cannot report its own timeout.
    bool seen = false;
    // The window needs no connection, so being visible is enough.
    whenShown<AccountWindow>(
        [](AccountWindow*) { return true; },
        [&](AccountWindow* w) {
            seen = true;
            EXPECT_EQ(w->windowTitle(), "Internet File Transfer Account Management");
            EXPECT_EQ(w->size(), QSize(328, 179));
            EXPECT_EQ(w->parentWidget(), loops.mainWindow());
            EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
            checkControls(w, {
                                 {"userBox", {70, 20, 130, 20}, nullptr, "Select Local User"},
                                 {"userLabel", {20, 20, 40, 20}, "User:", ""},
                                 {"accountLabel", {20, 50, 40, 20}, "Account", ""},
                                 {"siteLabel", {20, 80, 50, 20}, "FTP Site", ""},
                                 {"passwordLabel", {20, 110, 50, 20}, "Password", ""},
                                 {"accountBox", {70, 50, 130, 20}, nullptr, "Select Web Account (User name)"},
                                 {"siteField", {70, 80, 130, 20}, nullptr, "FTP Access Protocals"},
                                 {"passwordField", {70, 110, 130, 20}, nullptr, "FTP Account Password"},
                                 {"newUserButton", {210, 20, 40, 20}, "New", "New User"},
                                 {"newAccountButton", {210, 50, 40, 20}, "New", "New Account for User"},
                                 {"setupFrame", {10, 0, 250, 170}, "Account Setup", ""},
                                 {"okButton", {270, 20, 50, 30}, "OK", "Save Changes"},
                                 {"cancelButton", {270, 60, 50, 30}, "Cancel", "Cancel Changes"},
                                 {"deleteAccountButton", {210, 80, 40, 20}, "Del", "Delete User Account"},
                                 {"deleteUserButton", {270, 100, 50, 30}, "Del", "Delete User and Accounts"},
                                 {"helpButton", {210, 110, 40, 20}, "Help", "Account Management Help"},
                                 {"accessLabel", {20, 140, 40, 20}, "Access", ""},
                                 {"accessField", {70, 140, 130, 20}, nullptr, "Public Access Methode"},
                             });
            EXPECT_EQ(w->findChild<QLineEdit*>("passwordField")->echoMode(), QLineEdit::Password);
            // A new account needs a user first.
            prompter.answer(framework::Answer::Ok);
            click(w, "newAccountButton");
            EXPECT_EQ(prompter.last().text, texts::userRequired);
            EXPECT_EQ(prompter.last().icon, framework::MessageIcon::Error);
            // Adds a user before Cancel, which gives the window an unsaved change to discard;
            // without it the final check would prove little.
            prompter.texts.push_back(std::string("Somebody"));
            click(w, "newUserButton");
            EXPECT_EQ(prompter.last().preset, "NewUser");
            click(w, "cancelButton");
        });
    dispatch(framework::cmd::FtpAccounts);
    EXPECT_TRUE(seen);
    EXPECT_EQ(testsupport::readBytes(programFile("Orvel.ini")), "") << "Cancel writes nothing";
}

TEST_F(FtpWindowsTest, AccountsMadeInTheWindowAreSavedWithThePasswordInTheStore) {
    ASSERT_TRUE(startOrvel());
    whenShown<AccountWindow>([](AccountWindow*) { return true; },
                             [&](AccountWindow* w) {
                                 prompter.texts.push_back(std::string("me"));
                                 click(w, "newUserButton");
                                 // Each New button takes its name from one prompt, so the text is
                                 // queued just before the click.
                                 prompter.texts.push_back(std::string("alice"));
                                 click(w, "newAccountButton");
                                 EXPECT_EQ(prompter.last().preset, "MyAccount");
                                 type(w, "siteField", "127.0.0.1:2121");
                                 type(w, "passwordField", "typed secret");
                                 type(w, "accessField", "http://site.example/");
                                 // The new account is the current one in the box, so the site,
                                 // password and access typed above belong to it.
                                 EXPECT_EQ(w->findChild<QComboBox*>("accountBox")->currentText(), "alice");
                                 click(w, "helpButton");
                                 EXPECT_EQ(help.topics, std::vector<std::string>{"#FTPfiles"});
                                 click(w, "okButton");
                             });
    dispatch(framework::cmd::FtpAccounts);
    const std::string bytes = ini();
    // The file must hold the link and an empty password entry, and the typed password must appear
    // nowhere in it.
    EXPECT_NE(bytes.find("Link1 = 127.0.0.1:2121\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Pass1 = \r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("typed secret"), std::string::npos);
    // The key has to use the link as typed into the field, not the one the account had when it was
    // created, or a later lookup would find nothing.
    EXPECT_EQ(KeychainStore().read(secretKey("me", "alice", "127.0.0.1:2121")), "typed secret");
    // The account saved with OK is also the selected one in memory, complete with its password, so
    // a transfer could start without asking.
    EXPECT_EQ(ftpCommands().selected().password, "typed secret");
}

TEST_F(FtpWindowsTest, TransferFilesAsksForTheAccountOrItsPassword) {
    ASSERT_TRUE(startOrvel());
    // First of three stages, each getting one step further: no account, an account without a
    // password, an account with one.
    prompter.answer(framework::Answer::Ok);
    dispatch(framework::cmd::TransferFiles);
    EXPECT_EQ(prompter.last().text, "You need to sellect an account first");
    EXPECT_EQ(prompter.last().icon, framework::MessageIcon::Information);

    // No password anywhere: the masked prompt with the details; a cancel ends.
    ftpCommands().selected() = {"me", "alice", "ftp.example", "", ""};
    // nullopt stands for a cancelled prompt, which differs from an empty text that was confirmed.
    prompter.texts.push_back(std::nullopt);
    dispatch(framework::cmd::TransferFiles);
    EXPECT_EQ(prompter.last().text, "Enter password for Account\nUser - me\nAccount - alice\nLink - ftp.example");
    EXPECT_TRUE(prompter.last().masked);
    EXPECT_EQ(prompter.last().preset, "");

    // "-" is a password: the confirmation, and No ends.
    ftpCommands().selected().password = "-";
    // Since the password is not empty, the masked prompt is skipped and the confirmation comes
    // instead. Answering No ends the command before it tries to reach ftp.example.
    prompter.answer(framework::Answer::No);
    dispatch(framework::cmd::TransferFiles);
    EXPECT_EQ(prompter.last().text,
              "Is this the account you wish to access?\nUser - me\nAccount - alice\nLink - ftp.example");
    EXPECT_EQ(prompter.last().buttons, framework::MessageButtons::YesNo);
    // No message came beyond those given an answer above, so neither the cancel nor the No led to
    // an error.
    EXPECT_TRUE(prompter.unscripted().empty());
}

TEST_F(FtpWindowsTest, TransferWindowShowsTheTreeAndTheInterfaceMovesDuringALargeDownload) {
    ftptest::writeFile(root + "/a/b/c.txt", "c");
    ftptest::writeFile(root + "/big.bin", "");
    // 1ull << 30 is 1,073,741,824 bytes. Resizing an empty file extends it with zeros, on many
    // file systems without storing them, so the setup is quick while the transfer stays long
    // enough to interrupt.
    fs::resize_file(root + "/big.bin", 1ull << 30);
    ftptest::PyFtpServer server(root);
    // The public address is needed for the View button, which puts it before the path of the
    // selected file.
    storeAccount(server.link(), ftptest::PyFtpServer::password, "http://site.example/");
    ASSERT_TRUE(startOrvel());
    const std::string down = folder.path() + "down";
    fs::create_directories(down);
    // Put there first to bring up the question about replacing it and to show later that an
    // aborted download leaves it alone.
    ftptest::writeFile(down + "/big.bin", "old local copy");

    bool seen = false;
    // Visible is not enough here: the action reads the tree at once, so it waits until the window
    // reports ready.
    whenShown<TransferWindow>(
        [](TransferWindow* w) { return w->ready(); },
        [&](TransferWindow* w) {
            seen = true;
            EXPECT_EQ(w->windowTitle(), "File Transfers");
            EXPECT_EQ(w->size(), QSize(491, 411));
            checkControls(
                w, {
                       {"accountLabel", {10, 10, 230, 20}, "FTP Account:alice", "User Account"},
                       {"remoteTree", {10, 40, 230, 280}, nullptr, "FTP Directory File List"},
                       {"downloadButton", {170, 330, 70, 30}, ">>Download", "Download Checked  files to selected path"},
                       {"uploadButton", {250, 330, 70, 30}, "<<Upload", "Upload selected files to current directory"},
                       {"uploadQueue", {250, 40, 230, 280}, nullptr, "Files to be transfered or recieved"},
                       {"pathLabel", {250, 10, 230, 20}, "Local Files:", "Path to Recieve files to"},
                       {"addFilesButton", {410, 330, 70, 30}, "Add Files", "Select files to be uploaded"},
                       {"resetButton", {250, 370, 70, 30}, "Reset", "Remove all files from list"},
                       {"helpButton", {330, 370, 70, 30}, "Help", "Show addition help file"},
                       {"closeButton", {410, 370, 70, 30}, "Close", "Close Connection and exit"},
                       {"deleteButton", {10, 330, 70, 30}, "Delete", "Delete File or Directory"},
                       {"uncheckButton", {90, 330, 70, 30}, "UnCheck", "UnCheck all files"},
                       {"addDirButton", {10, 370, 70, 30}, "Add Dir", "Add a new Directory"},
                       {"renameButton", {90, 370, 70, 30}, "Rename", "Rename selected file"},
                       {"removeButton", {330, 330, 70, 30}, "Remove", "Remove selected file from list"},
                       {"viewButton", {170, 370, 70, 30}, "View", "View selected file"},
                   });
            EXPECT_TRUE(w->findChild<QPushButton*>("closeButton")->isDefault());
            // The tree: 'a' holding 'b' holding 'c.txt', each a level deeper.
            QTreeWidget* tree = w->tree();
            const auto a = tree->findItems("a", Qt::MatchExactly);
            ASSERT_EQ(a.size(), 1);
            ASSERT_EQ(a[0]->childCount(), 1);
            EXPECT_EQ(a[0]->child(0)->text(0), "b");
            ASSERT_EQ(a[0]->child(0)->childCount(), 1);
            EXPECT_EQ(a[0]->child(0)->child(0)->text(0), "c.txt");
            EXPECT_TRUE(a[0]->flags() & Qt::ItemIsUserCheckable);

            // View: the public address of the selected file.
            tree->setCurrentItem(a[0]->child(0)->child(0));
            // Selecting the file shows the folder that holds it, "/a/b", not the path of the file
            // itself.
            EXPECT_EQ(w->findChild<QLabel*>("pathLabel")->text(), "/a/b");
            click(w, "viewButton");
            // The address ends with a slash and the path "/a/b/c.txt" begins with one; the result
            // holds a single slash between them.
            EXPECT_EQ(opener.opened.back(), "http://site.example/a/b/c.txt");

            // A gigabyte while the window goes on answering; closing the progress
            // window aborts it and keeps the old local file.
            auto* big = tree->findItems("big.bin", Qt::MatchExactly)[0];
            // Download goes by the check marks, while c.txt is still the current item from the
            // steps before; big.bin alone is checked.
            big->setCheckState(0, Qt::Checked);
            // Queued in the order they are asked for: the target folder, the question about the
            // existing file, then the closing message.
            prompter.files.push_back(down);
            prompter.answer(framework::Answer::Yes);  // replace the local file
            prompter.answer(framework::Answer::Ok);
            // ticks can grow only if the transfer lets the event loop run, so it measures whether
            // the window goes on answering.
            int ticks = 0;
            QTimer beat;
            QObject::connect(&beat, &QTimer::timeout, [&] {
                ++ticks;
                // Testing visibility first keeps later beats from closing the window again after
                // the bar's value has reached 30.
                if (w->progress().isVisible() && w->progress().findChild<QProgressBar*>()->value() >= 30)
                    w->progress().close();
            });
            beat.start(5);
            click(w, "downloadButton");
            // The click returns once the transfer is over, so the beats counted all fell within
            // it, and the timer must not go on firing into the checks below.
            beat.stop();
            // At least four beats of 5 ms, which a transfer that blocked the interface could not
            // give.
            EXPECT_GT(ticks, 3) << "the event loop ran during the transfer";
            EXPECT_GE(w->progress().updates(), 3) << "the progress moved";
            EXPECT_EQ(prompter.last().text, texts::someNotDownloaded);
            // No longer checked, and marked.
            EXPECT_EQ(big->checkState(0), Qt::Unchecked);
            EXPECT_EQ(big->toolTip(0), texts::notDownloaded);
            EXPECT_FALSE(big->icon(0).isNull());
            click(w, "helpButton");
            EXPECT_EQ(help.topics, std::vector<std::string>{"#FTPfiles"});
            click(w, "closeButton");
        });
    // Answers the question whether this is the right account. It comes before the window opens, so
    // it is used up before the answers queued inside the action.
    prompter.answer(framework::Answer::Yes);
    dispatch(framework::cmd::TransferFiles);
    EXPECT_TRUE(seen);
    EXPECT_EQ(testsupport::readBytes(down + "/big.bin"), "old local copy");
    // The old copy is the sole entry, so the aborted transfer left no partial file beside it.
    EXPECT_EQ(ftptest::listFolder(down), std::vector<std::string>{"big.bin"});
    EXPECT_TRUE(prompter.unscripted().empty());
}

TEST_F(FtpWindowsTest, ConnectingShowsTheProgressWindowWhoseCloseBoxCancelsIt) {
    // The test needs a server on which the login does not complete, so that the progress window is
    // still showing the connecting text when it is inspected.
    ftptest::HostileServer stalled("stall-login");
    const std::string hostPort = "127.0.0.1:" + std::to_string(stalled.port());
    storeAccount(hostPort, "pw");
    ASSERT_TRUE(startOrvel());
    bool seen = false, commandRan = false;
    // Waits for the text as well as the window, since the progress window is used for other
    // activities too.
    whenShown<ProgressWindow>([](ProgressWindow* w) { return w->activity() == texts::connecting; },
                              [&](ProgressWindow* w) {
                                  seen = true;
                                  EXPECT_EQ(w->windowTitle(), "Scanning");
                                  EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
                                  EXPECT_EQ(w->findChild<QLabel*>("folderText")->text().toStdString(), hostPort);
                                  EXPECT_EQ(w->findChild<QLabel*>("nameText")->text(), "alice");
                                  // Closing during the connection must cancel it and let the outer
                                  // dispatch return without a transfer window left on screen.
                                  w->close();
                                  // A command given as soon as the windows have gone is carried out.
                                  auto* later = new QTimer;
                                  later->setInterval(5);
                                  QObject::connect(later, &QTimer::timeout, [this, later, &commandRan] {
                                      // A tick that still finds a visible transfer window does
                                      // nothing, and the next one looks again 5 ms later. The
                                      // first tick without one stops the timer before dispatching
                                      // New, so events handled by that command cannot start it
                                      // twice.
                                      for (QWidget* top : QApplication::topLevelWidgets())
                                          if (qobject_cast<TransferWindow*>(top) && top->isVisible()) return;
                                      later->stop();
                                      later->deleteLater();
                                      dispatch(framework::cmd::New);
                                      // An active editor shows that New was carried out and not
                                      // just accepted.
                                      commandRan = activeEditor() != nullptr;
                                  });
                                  later->start();
                              });
    prompter.answer(framework::Answer::Yes);
    dispatch(framework::cmd::TransferFiles);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The dispatch may return before the timer has had its turn, so events are processed here
    // until the command has run or 20 s have passed. This also keeps commandRan alive for the
    // lambda that refers to it.
    while (!commandRan && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(commandRan) << "the New command given after Close was dropped";
    // The one call is the confirmation of the account; an error message about the broken
    // connection would make it two.
    EXPECT_EQ(prompter.calls.size(), 1u) << "nothing is said once cancelled";
    EXPECT_TRUE(prompter.unscripted().empty());
}

TEST_F(FtpWindowsTest, TheTreeFollowsUploadsNewFoldersRenamesAndDeletions) {
    ftptest::writeFile(root + "/a/old.htm", "o");
    ftptest::writeFile(root + "/z.txt", "z");
    // Local names in capitals, to check that the upload gives them lower case on the server.
    ftptest::writeFile(folder.path() + "Index.HTM", "<html>");
    ftptest::writeFile(folder.path() + "Logo.GIF", "GIF89a");
    ftptest::PyFtpServer server(root);
    storeAccount(server.link(), ftptest::PyFtpServer::password);
    ASSERT_TRUE(startOrvel());
    // Lists the direct children in the order shown, so the checks below cover position as well as
    // presence.
    auto names = [](QTreeWidgetItem* parent) {
        std::vector<std::string> out;
        for (int i = 0; i < parent->childCount(); ++i) out.push_back(parent->child(i)->text(0).toStdString());
        return out;
    };
    bool seen = false;
    whenShown<TransferWindow>(
        [](TransferWindow* w) { return w->ready(); },
        [&](TransferWindow* w) {
            seen = true;
            QTreeWidget* tree = w->tree();
            QTreeWidgetItem* a = tree->findItems("a", Qt::MatchExactly)[0];
            // One entry answers one file dialog, here with two files at once.
            prompter.fileLists.push_back({folder.path() + "Index.HTM", folder.path() + "Logo.GIF"});
            click(w, "addFilesButton");
            EXPECT_EQ(w->findChild<QListWidget*>("uploadQueue")->count(), 2);
            // The current folder is the target of the upload and later gives "/a/" as the start of
            // the new folder's path.
            tree->setCurrentItem(a);
            prompter.answer(framework::Answer::Yes);
            click(w, "uploadButton");
            // The new files are placed by name among the existing ones, not added at the end:
            // index, logo, old.
            EXPECT_EQ(names(a), (std::vector<std::string>{"index.htm", "logo.gif", "old.htm"}));
            EXPECT_EQ(w->findChild<QListWidget*>("uploadQueue")->count(), 0);

            prompter.texts.push_back(std::string("/a/new dir"));
            click(w, "addDirButton");
            EXPECT_EQ(prompter.last().preset, "/a/");
            // The folder comes before the files although "new dir" would sort after "logo.gif" by
            // name alone.
            EXPECT_EQ(names(a), (std::vector<std::string>{"new dir", "index.htm", "logo.gif", "old.htm"}));

            // Index 3 is old.htm now: 0 is the new folder, 1 index.htm and 2 logo.gif. The new
            // name also belongs after logo.gif, so the item stays at 3.
            tree->setCurrentItem(a->child(3));
            prompter.texts.push_back(std::string("renamed.htm"));
            click(w, "renameButton");
            EXPECT_EQ(a->child(3)->text(0), "renamed.htm");

            // Checking the folder and one file asks once; Yes takes the rest with it.
            a->setCheckState(0, Qt::Checked);
            // index.htm lies inside the checked folder, so it must not be asked about or counted a
            // second time.
            a->child(1)->setCheckState(0, Qt::Checked);
            // The first Yes answers the question about the folder, the second the summary of what
            // will be deleted.
            prompter.answer(framework::Answer::Yes);
            prompter.answer(framework::Answer::Yes);
            click(w, "deleteButton");
            EXPECT_EQ(prompter.calls[prompter.calls.size() - 2].text, texts::deleteFolderQuestion("/a"));
            // The 3 files are index.htm, logo.gif and renamed.htm, the 2 directories /a and
            // "/a/new dir". rfind from position 0 tests that the text begins this way without
            // fixing the rest of the list.
            EXPECT_EQ(prompter.last().text.rfind("You have selected to delete 3 files and 2 directories:\n/a\n", 0),
                      0u);
            EXPECT_TRUE(tree->findItems("a", Qt::MatchExactly).isEmpty());
            // z.txt is what remains at the top level.
            EXPECT_EQ(tree->topLevelItemCount(), 1);
            click(w, "closeButton");
        });
    prompter.answer(framework::Answer::Yes);
    dispatch(framework::cmd::TransferFiles);
    EXPECT_TRUE(seen);
    // The tree could be changed in the window alone, so the served folder is checked as well.
    EXPECT_FALSE(fs::exists(root + "/a"));
    EXPECT_TRUE(prompter.unscripted().empty());
}

TEST_F(FtpWindowsTest, AnSftpAccountAsksAboutTheHostKeyOnceAndListsTheLoginFolder) {
    // unavailable() returns the reason as text, or an empty string when the server can be run.
    if (const std::string why = ftptest::SshServer::unavailable(); !why.empty()) GTEST_SKIP() << why;
    ftptest::writeFile(root + "/a/b/c.txt", "c");
    ftptest::SshServer server(root);
    // The account is named after the server's user instead of the default "alice", since that name
    // is what logs in.
    storeAccount(server.link(), ftptest::SshServer::password, "http://site.example/", server.user());
    ASSERT_TRUE(startOrvel());
    int windows = 0;
    // Shared by both connections. The address it expects holds the path below the login folder, so
    // a listing that began at the root of the file system would fail here.
    auto look = [&](TransferWindow* w) {
        ++windows;
        const auto a = w->tree()->findItems("a", Qt::MatchExactly);
        ASSERT_EQ(a.size(), 1);
        ASSERT_EQ(a[0]->childCount(), 1);
        ASSERT_EQ(a[0]->child(0)->childCount(), 1);
        w->tree()->setCurrentItem(a[0]->child(0)->child(0));
        click(w, "viewButton");
        EXPECT_EQ(opener.opened.back(), "http://site.example/a/b/c.txt");
        click(w, "closeButton");
    };
    whenShown<TransferWindow>([](TransferWindow* w) { return w->ready(); }, look);
    // The order matters: the account is confirmed before anything connects, and the key is not
    // known until the server has been reached.
    prompter.answer(framework::Answer::Yes);  // the account
    prompter.answer(framework::Answer::Yes);  // its server's key
    dispatch(framework::cmd::TransferFiles);
    EXPECT_EQ(windows, 1);
    ASSERT_EQ(prompter.calls.size(), 2u);
    EXPECT_EQ(prompter.calls[1].title, texts::manager);
    EXPECT_EQ(prompter.calls[1].icon, framework::MessageIcon::Question);
    EXPECT_EQ(prompter.calls[1].buttons, framework::MessageButtons::YesNo);
    // The address and the port are passed apart, and the fingerprint comes from the server itself,
    // so a question showing some other key would fail.
    EXPECT_EQ(prompter.calls[1].text,
              texts::trustHostKey("127.0.0.1", server.port(), "ED25519", server.fingerprint("ed25519")));
    // Remembered in Orvel's own list beside its settings file.
    EXPECT_NE(testsupport::readBytes(programFile("known_hosts")).find(server.hostPublicKey("ed25519")),
              std::string::npos);

    // A watcher is used up by its first window, so the second connection needs its own.
    whenShown<TransferWindow>([](TransferWindow* w) { return w->ready(); }, look);
    prompter.answer(framework::Answer::Yes);
    dispatch(framework::cmd::TransferFiles);
    EXPECT_EQ(windows, 2);
    // calls keeps the prompts of the whole test: two from the first connection and one from this
    // one. A repeated question about the key would make four.
    EXPECT_EQ(prompter.calls.size(), 3u) << "only the account is confirmed the second time";
    EXPECT_TRUE(prompter.unscripted().empty());
}

// Run where the secret store cannot be used (see the CMake file).
class FtpWindowsNoStore : public FtpWindowsTest {};

TEST_F(FtpWindowsNoStore, OkClearsThePlainPasswordsAndSaysOnceThatTheyWillBeAskedFor) {
    const char* mode = std::getenv("ORVEL_TEST_NO_STORE");
    // An ordinary run has no such variable and skips. Where it is set, its value goes into the
    // trace to tell the runs apart.
    if (!mode) GTEST_SKIP() << "runs only where the secret store cannot be used";
    SCOPED_TRACE(mode);
    // Both accounts have plain passwords and the selected one, site2, has its own in two places,
    // so OK has three entries to clear.
    testsupport::writeBytes(
        programFile("Orvel.ini"),
        "[FTPUsers]\r\nUser = me\r\nCount = 1\r\nName = site2\r\nLink = ftp.two.example\r\n"
        "Password = plainTwo\r\nAccess = \r\n[Users]\r\nUser1 = me\r\nID1 = 0\r\n[Accounts]\r\nCount = 2\r\n"
        "Name1 = site1\r\nID1 = 0\r\nLink1 = ftp.one.example\r\nPass1 = plainOne\r\nAcc1 = \r\n"
        "Name2 = site2\r\nID2 = 0\r\nLink2 = ftp.two.example\r\nPass2 = plainTwo\r\nAcc2 = \r\n");
    ASSERT_TRUE(startOrvel());
    whenShown<AccountWindow>([](AccountWindow*) { return true; },
                             [&](AccountWindow* w) {
                                 // A password still in the settings file is read and shown for the
                                 // selected account.
                                 EXPECT_EQ(w->findChild<QLineEdit*>("passwordField")->text(), "plainTwo");
                                 // One answer for two accounts: a message for each password would
                                 // find no second answer.
                                 prompter.answer(framework::Answer::Ok);
                                 click(w, "okButton");
                             });
    dispatch(framework::cmd::FtpAccounts);
    ASSERT_EQ(prompter.calls.size(), 1u) << "told once";
    EXPECT_EQ(prompter.calls[0].title, texts::manager);
    EXPECT_EQ(prompter.calls[0].text, texts::passwordsNotStored);
    EXPECT_EQ(prompter.calls[0].icon, framework::MessageIcon::Information);
    EXPECT_EQ(prompter.calls[0].buttons, framework::MessageButtons::Ok);
    const std::string bytes = ini();
    // plainOne belongs to an account the window did not show, so clearing just the selected one
    // would fail here.
    for (const char* pw : {"plainOne", "plainTwo"}) EXPECT_EQ(bytes.find(pw), std::string::npos) << pw;

    // In a later run nothing remembers the password: the transfer asks for it.
    ftpCommands().selected() = {};
    prompter.texts.push_back(std::nullopt);
    dispatch(framework::cmd::TransferFiles);
    EXPECT_EQ(prompter.last().text, texts::passwordPrompt({"me", "site2", "ftp.two.example", "", ""}));
    EXPECT_TRUE(prompter.last().masked);
    EXPECT_TRUE(prompter.unscripted().empty());
}

TEST_F(FtpWindowsTest, ToolbarButtonAndMenuItemRunTheCommands) {
    ASSERT_TRUE(startOrvel());
    bool found = false;
    for (QAction* a : loops.mainWindow()->findChild<QToolBar*>("toolBar")->actions()) {
        // The button is found by its tooltip, as the actions are not looked up by name here.
        if (a->toolTip() != "Transfer files over internet") continue;
        found = true;
        // With no account selected the command ends in one message, which shows that the button
        // reached it without needing a server.
        prompter.answer(framework::Answer::Ok);
        a->trigger();
        EXPECT_EQ(prompter.last().text, "You need to sellect an account first");
    }
    // Without this check the test would pass if no action had the tooltip.
    EXPECT_TRUE(found);
}

}  // namespace ftp
