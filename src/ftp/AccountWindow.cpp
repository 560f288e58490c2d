// SPDX-License-Identifier: GPL-3.0-or-later
// The "Internet File Transfer Account Management" window: local users and their FTP accounts.
#include "ftp/AccountWindow.h"

#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/DialogLook.h"
#include "common/QtText.h"
#include "framework/HelpService.h"
#include "framework/LoopGuard.h"
#include "framework/ModalLoops.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "ftp/FtpTexts.h"
#include "ftp/WindowPlacement.h"
#include "help/HelpTopics.h"

namespace ftp {

using common::qttext::toBytes;
using common::qttext::toQString;

// Builds the controls, connects them to editor_, then loads the settings and shows them. Each
// event changes editor_ first and the widgets are refilled from it, so the widgets hold no state
// of their own. The services, the store and selected are kept by reference and must outlive the
// window.
AccountWindow::AccountWindow(const Services& services, SecretStore& store, SelectedAccount& selected)
    : QDialog(services.loops.mainWindow(), dialogFlags), services_(services), store_(store), selected_(selected) {
    setObjectName("accountWindow");
    setWindowTitle(texts::accountWindowTitle);
    setWindowModality(Qt::ApplicationModal);
    // The controls have fixed positions and no layout, so the window cannot be resized.
    setFixedSize(328, 179);

    // The helpers give each control this window as parent, which deletes it, so the plain new
    // needs no matching delete.
    auto label = [this](const char* text, const char* name, QRect where) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setGeometry(where);
        return l;
    };
    auto field = [this](const char* name, const char* tip, QRect where) {
        auto* f = new QLineEdit(this);
        f->setObjectName(name);
        f->setToolTip(tip);
        f->setGeometry(where);
        return f;
    };
    auto button = [this](const char* text, const char* name, const char* tip, QRect where) {
        return makeButton(this, text, name, tip, where);
    };
    // Created in the order of the window's controls, which is also the Tab order.
    userBox_ = new QComboBox(this);
    userBox_->setObjectName("userBox");
    userBox_->setToolTip("Select Local User");
    userBox_->setGeometry(70, 20, 130, 20);
    label("User:", "userLabel", {20, 20, 40, 20});
    label("Account", "accountLabel", {20, 50, 40, 20});
    label("FTP Site", "siteLabel", {20, 80, 50, 20});
    label("Password", "passwordLabel", {20, 110, 50, 20});
    accountBox_ = new QComboBox(this);
    accountBox_->setObjectName("accountBox");
    accountBox_->setToolTip("Select Web Account (User name)");
    accountBox_->setGeometry(70, 50, 130, 20);
    siteField_ = field("siteField", "FTP Access Protocals", {70, 80, 130, 20});  // the program's own spelling
    passwordField_ = field("passwordField", "FTP Account Password", {70, 110, 130, 20});
    passwordField_->setEchoMode(QLineEdit::Password);
    auto* newUser = button("New", "newUserButton", "New User", {210, 20, 40, 20});
    auto* newAccount = button("New", "newAccountButton", "New Account for User", {210, 50, 40, 20});
    auto* frame = new QGroupBox("Account Setup", this);
    frame->setObjectName("setupFrame");
    frame->setGeometry(10, 0, 250, 170);
    // It lies over the controls it frames; clicks go through to them.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* ok = button("OK", "okButton", "Save Changes", {270, 20, 50, 30});
    auto* cancel = button("Cancel", "cancelButton", "Cancel Changes", {270, 60, 50, 30});
    auto* delAccount = button("Del", "deleteAccountButton", "Delete User Account", {210, 80, 40, 20});
    auto* delUser = button("Del", "deleteUserButton", "Delete User and Accounts", {270, 100, 50, 30});
    auto* help = button("Help", "helpButton", "Account Management Help", {210, 110, 40, 20});
    label("Access", "accessLabel", {20, 140, 40, 20});
    accessField_ = field("accessField", "Public Access Methode", {70, 140, 130, 20});  // the program's own spelling
    common::dialoglook::prepare(this);
    centreOnScreen(this);

    // Only what the user does is acted on; the window's own refills send nothing.
    connect(userBox_, &QComboBox::activated, this, [this](int row) {
        editor_.chooseUser(row);
        showEditor();
    });
    connect(accountBox_, &QComboBox::activated, this, [this](int row) {
        editor_.chooseAccount(row);
        showEditor();
    });
    // The three text handlers do not call showEditor: setText would put the cursor at the end of
    // the field after each key typed.
    connect(siteField_, &QLineEdit::textEdited, this, [this](const QString& t) { editor_.editLink(toBytes(t)); });
    connect(passwordField_, &QLineEdit::textEdited, this,
            [this](const QString& t) { editor_.editPassword(toBytes(t)); });
    connect(accessField_, &QLineEdit::textEdited, this, [this](const QString& t) { editor_.editAccess(toBytes(t)); });
    connect(newUser, &QPushButton::clicked, this, &AccountWindow::newUserPressed);
    connect(newAccount, &QPushButton::clicked, this, &AccountWindow::newAccountPressed);
    connect(delAccount, &QPushButton::clicked, this, [this] {
        editor_.deleteAccount();
        showEditor();
    });
    connect(delUser, &QPushButton::clicked, this, [this] {
        editor_.deleteUser();
        showEditor();
    });
    connect(help, &QPushButton::clicked, this, [this] { services_.help.showTopic(help::topics::ftpFiles); });
    // OK goes through okPressed rather than straight to accept, because the changes have to be
    // saved before the dialog finishes.
    connect(ok, &QPushButton::clicked, this, &AccountWindow::okPressed);
    // Nothing is written to the settings file before OK, so closing is enough to drop the changes;
    // they go away with editor_.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    editor_.open(common::ini::readIniFile(services_.settings.settingsFile), store_);
    // The caller's account is set already here, so after Cancel it holds the account as it was
    // read at opening.
    selected_ = editor_.selectedAtOpen();
    showEditor();
}

// Copies the state of editor_ into the widgets, to be called after each change of rows. The items
// are added in the order of the editor's boxes, so a row number means the same in the widget and
// in editor_.
void AccountWindow::showEditor() {
    const AccountLists& lists = editor_.lists();
    userBox_->clear();
    for (std::size_t u : editor_.userBox()) userBox_->addItem(toQString(lists.users[u].name));
    // Needed even for -1: a combo box that was empty selects its first item by itself when one is
    // added, which would show a user that editor_ does not have chosen.
    userBox_->setCurrentIndex(editor_.userRow());
    accountBox_->clear();
    for (std::size_t a : editor_.accountBox()) accountBox_->addItem(toQString(lists.accounts[a].name));
    accountBox_->setCurrentIndex(editor_.accountRow());
    siteField_->setText(toQString(editor_.fields().link));
    passwordField_->setText(toQString(editor_.fields().password));
    accessField_->setText(toQString(editor_.fields().access));
}

void AccountWindow::newUserPressed() {
    // The pause is an object on the stack, so it lasts until the method returns and covers the
    // whole time the question is open.
    OnTopPause pause(this);
    const auto name = services_.prompter.textInput(texts::manager, texts::addUserPrompt, texts::addUserPreset);
    // No value means the question was given up, and nothing changes. An empty name is a value and
    // gets past this test, but editor_ ignores it.
    if (!name) return;
    editor_.newUser(*name);
    showEditor();
}

void AccountWindow::newAccountPressed() {
    OnTopPause pause(this);
    // Checked before the name is asked for, since newAccount would drop the name when no user is
    // chosen.
    if (!editor_.hasUser()) {
        services_.prompter.message(texts::manager, texts::userRequired, framework::MessageIcon::Error,
                                   framework::MessageButtons::Ok);
        return;
    }
    const auto name = services_.prompter.textInput(texts::manager, texts::addAccountPrompt, texts::addAccountPreset);
    if (!name) return;
    editor_.newAccount(*name);
    showEditor();
}

void AccountWindow::okPressed() {
    // The secret store answers through the event loop: a second OK meanwhile is ignored.
    if (saving_) return;
    // The flag is not cleared again, because the window closes after this one save. A second save
    // would find the boxes already emptied and record a selection without user and account names.
    saving_ = true;
    // Besides writing the settings, this fills the caller's account through selected_ with what
    // the boxes and fields show.
    const SaveOutcome saved = editor_.save(services_.settings.settingsFile, store_, selected_);
    // Secrets that could not be stored do not keep the window open: the user is told, and the
    // dialog is accepted all the same.
    if (!saved.secretsStored) {
        OnTopPause pause(this);
        services_.prompter.message(texts::manager, texts::passwordsNotStored, framework::MessageIcon::Information,
                                   framework::MessageButtons::Ok);
    }
    accept();
}

// Shows the window and returns when it is finished. It runs a loop of its own instead of
// QDialog::exec; accept and reject both emit finished, which ends that loop. The inner braces end
// the guard before the main window is brought forward.
void AccountWindow::run() {
    {
        framework::LoopGuard guard(services_.loops, this);
        QEventLoop loop;
        // Connected before show, so that no finish can be missed once the window is visible.
        connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
        show();
        raise();
        activateWindow();
        // If the dialog has already finished, its quit came before the loop ran and would have no
        // effect; exec would then wait for a signal that does not come again.
        if (isVisible()) loop.exec();
        hide();
    }
    // There may be no main window, so the pointer is tested before use.
    if (QWidget* main = services_.loops.mainWindow()) {
        main->raise();
        main->activateWindow();
    }
}

// Blocks until the window is finished. Afterwards selected holds the account chosen in the window
// if it was closed with OK, or else the one read from the settings at opening.
void openAccountManager(const Services& services, SecretStore& store, SelectedAccount& selected) {
    AccountWindow window(services, store, selected);
    window.run();
}

}  // namespace ftp
