// SPDX-License-Identifier: GPL-3.0-or-later
// The "Internet File Transfer Account Management" window: local users and their FTP accounts.
#pragma once

#include <QDialog>

#include "ftp/AccountEditor.h"
#include "ftp/FtpServices.h"

class QComboBox;
class QLineEdit;

namespace ftp {

class AccountWindow : public QDialog {
    Q_OBJECT
public:
    // Reads the lists and `selected` from the settings as the window opens.
    AccountWindow(const Services& services, SecretStore& store, SelectedAccount& selected);
    // Runs the window's own loop until OK, Cancel or its close box.
    void run();
    const AccountEditor& editor() const { return editor_; }

private:
    void showEditor();
    void newUserPressed();
    void newAccountPressed();
    void okPressed();

    const Services& services_;
    SecretStore& store_;
    SelectedAccount& selected_;
    AccountEditor editor_;
    QComboBox* userBox_ = nullptr;
    QComboBox* accountBox_ = nullptr;
    QLineEdit* siteField_ = nullptr;
    QLineEdit* passwordField_ = nullptr;
    QLineEdit* accessField_ = nullptr;
    bool saving_ = false;
};

void openAccountManager(const Services& services, SecretStore& store, SelectedAccount& selected);

}  // namespace ftp
