// SPDX-License-Identifier: GPL-3.0-or-later
// The windows of Publish Changed Files: the list of what will be uploaded,
// what was changed on the server and what would be deleted, with Publish and
// Cancel; the progress window with Cancel; and the command's entry.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <atomic>
#include <memory>
#include <string>

#include "framework/ModalLoops.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "ftp/FtpAccounts.h"
#include "site/Publisher.h"

class QCheckBox;
class QEventLoop;
class QTimer;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace site {

// The parts of the running program the publish uses; each outlives it.
struct PublishServices {
    // The settings file, beside which trusted certificates and Orvel's known
    // hosts live.
    const framework::Settings& settings;
    framework::Prompter& prompter;
    // The loop guard's count, and the main window the windows belong to.
    framework::ModalLoops& loops;
};

// The texts and the bar follow the work a few dozen times a second, not for
// every file: painting the window for each would cost more than sending a
// small file.
class PublishProgress : public QDialog {
    Q_OBJECT
public:
    explicit PublishProgress(QWidget* parent);
    void start(const std::string& activity);
    void setFolder(const std::string& text);
    void setName(const std::string& text);
    void setValue(int value);
    QString activity() const;
    // What the window shows now.
    QString folder() const;
    QString name() const;
    int value() const;

signals:
    // Cancel, the close box or Escape.
    void cancelAsked();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void show(bool now);

    QLabel* activity_ = nullptr;
    QLabel* folder_ = nullptr;
    QLabel* name_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QString folderText_, nameText_;
    int value_ = 0;
    QElapsedTimer shown_;
    QTimer* later_ = nullptr;
};

// The list of what a publish will do. Entries whose server copy was changed
// by someone else, and the ones to delete, carry a tick box each.
class PublishListDialog : public QDialog {
    Q_OBJECT
public:
    // findDeletions is asked once, when the delete box is first ticked.
    PublishListDialog(QWidget* parent, PublishPlan& plan, std::function<bool()> findDeletions);
    QTreeWidget* list() const { return list_; }
    // The list's sections as shown: each top item, in order.
    QTreeWidgetItem* section(int index) const;

private:
    void fill();
    void takeTicks();
    void updatePublishButton();
    void deleteToggled(bool on);

    PublishPlan& plan_;
    std::function<bool()> findDeletions_;
    QTreeWidget* list_ = nullptr;
    QCheckBox* deleteBox_ = nullptr;
    QPushButton* publish_ = nullptr;
    bool filling_ = false;
};

// The publish's screen: boxes through the prompter, the progress window and
// the list dialog, waits that let events run.
class PublishWindow : public QObject, public PublishUi {
    Q_OBJECT
public:
    explicit PublishWindow(const PublishServices& services);
    ~PublishWindow() override;

    PublishProgress& progress() { return *progress_; }
    // Stops the running operation and, while it shows, closes the list dialog unpublished.
    void cancel();

    ftp::Reply message(const std::string& title, const std::string& text, ftp::Icon icon,
                       ftp::Buttons buttons) override;
    void openProgress(const std::string& activity) override;
    void setProgressFolder(const std::string& text) override;
    void setProgressName(const std::string& text) override;
    void setProgressValue(int value) override;
    void closeProgress() override;
    bool wait(ftp::RemoteSession& session, const std::function<void()>& onTick) override;
    void retire(std::unique_ptr<ftp::RemoteSession> session) override;
    bool waitUntil(const std::function<bool()>& done) override;
    void wake() override;
    bool confirm(PublishPlan& plan, const std::function<bool()>& findDeletions) override;

private:
    bool runLoop(const std::function<bool()>& done, const std::function<void()>& onTick);

    PublishServices services_;
    std::unique_ptr<PublishProgress> progress_;
    PublishListDialog* list_ = nullptr;
    QEventLoop* loop_ = nullptr;
    bool cancelAsked_ = false;
};

// The command: publishes the site folder to the account, which holds its
// password already ("-" for an empty one), as Transfer Files settles it.
// Records live in publishRecordFolder(); sessions come through the FTP module.
void publishChangedFiles(const PublishServices& services, const ftp::SelectedAccount& account,
                         const std::string& siteFolder);
// The same with the record folder and the sessions given (the settings file
// is the services' one when settings.settingsPath is empty).
void publishChangedFiles(const PublishServices& services, const ftp::SelectedAccount& account,
                         const std::string& siteFolder, PublishSettings settings);

}  // namespace site
