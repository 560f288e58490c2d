// SPDX-License-Identifier: GPL-3.0-or-later
// The "File Transfers" window and its "Scanning" progress window.
#pragma once

#include <QDialog>
#include <memory>
#include <unordered_map>

#include "ftp/FtpServices.h"
#include "ftp/TransferController.h"

class QEventLoop;
class QLabel;
class QListWidget;
class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace ftp {

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent);
    void start(const std::string& activity);
    void setFolder(const std::string& text);
    void setName(const std::string& text);
    void setValue(int value);
    // True once (and then false again) after the user asked the window to close.
    bool takeCloseRequest();
    int updates() const { return updates_; }
    // The activity label's text ("Finding Files:", "Connecting", ...).
    QString activity() const;

signals:
    // The user asked the window to close.
    void closeAsked();

protected:
    // Qt delivers this event for the title bar's close box and for close(); ignoring the event
    // keeps the window open.
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* folder_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* activity_ = nullptr;
    bool closeRequested_ = false;
    int updates_ = 0;
};

class TransferWindow : public QDialog, public TransferUi {
    Q_OBJECT
public:
    TransferWindow(const Services& services, const SelectedAccount& account, SessionFactory sessions);
    ~TransferWindow() override;
    // Connects, scans and runs the window's own loop until it closes.
    void run();
    TransferController& controller() { return *controller_; }
    // True once the tree is filled and the window waits for the user.
    bool ready() const { return ready_; }
    ProgressWindow& progress() { return *progress_; }
    QTreeWidget* tree() const { return tree_; }
    // The tree item of a controller index, and back.
    QTreeWidgetItem* itemAt(std::size_t index) const;
    int indexOfItem(QTreeWidgetItem* item) const;

    // TransferUi
    Reply message(const std::string& title, const std::string& text, Icon icon, Buttons buttons) override;
    std::optional<std::string> input(const std::string& title, const std::string& prompt,
                                     const std::string& preset) override;
    std::vector<std::string> chooseFiles(const std::string& title, const std::string& startName,
                                         const std::string& filters) override;
    std::string chooseFolder(const std::string& title, const std::string& start) override;
    void openAddress(const std::string& address) override;
    void openProgress(const std::string& activity) override;
    void setProgressFolder(const std::string& text) override;
    void setProgressName(const std::string& text) override;
    void setProgressValue(int value) override;
    void closeProgress() override;
    bool pump() override;
    bool wait(RemoteSession& session, const std::function<void()>& onTick) override;
    void retire(std::unique_ptr<RemoteSession> session) override;
    void treeReset() override;
    void treeInserted(std::size_t index) override;
    void treeRemoving(std::size_t index) override;
    void treeChanged(std::size_t index) override;
    void queueChanged() override;
    void showPath(const std::string& text) override;

private:
    void act(const std::function<void()>& action);
    int selectedIndex() const;
    QTreeWidgetItem* makeItem(const TreeItem& item);
    void showItem(QTreeWidgetItem* widget, const TreeItem& item);

    const Services& services_;
    // Members are destroyed in reverse order: progress_ goes before controller_, so nothing run by
    // the controller's destructor may use the progress window.
    std::unique_ptr<TransferController> controller_;
    std::unique_ptr<ProgressWindow> progress_;
    QLabel* accountLabel_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QListWidget* queue_ = nullptr;
    QLabel* pathLabel_ = nullptr;
    // The map does not own its items. An entry has to go when its tree item is deleted, or the
    // pointer dangles.
    std::unordered_map<std::uint64_t, QTreeWidgetItem*> items_;
    QEventLoop* waitLoop_ = nullptr;
    bool filling_ = false;
    bool ready_ = false;
    bool acting_ = false;
};

void openTransferWindow(const Services& services, const SelectedAccount& account, SessionFactory sessions);

}  // namespace ftp
