// SPDX-License-Identifier: GPL-3.0-or-later
// The "File Transfers" window and its "Scanning" progress window.
#include "ftp/TransferWindow.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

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

namespace {

// Shows the remote tree and the upload queue and lends the TransferController its user interface.
// A button click passes through act to the controller, which calls back through the TransferUi
// methods to redraw the tree, ask the user, or wait for the server with the progress window up.
// The tree callbacks need items_ to stay in step with the controller's tree, since it maps item
// ids to widgets. filling_ marks the window's own tree writes, while ready_ and acting_ decide
// whether a click may start work. run connects and scans first, then loops until the window
// closes.
QLabel* sunkenLabel(QWidget* parent, const char* text, const char* name, QRect where) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(where);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return l;
}

// Icon::None leaves the switch and meets the final return, which also catches a value outside the
// enum.
framework::MessageIcon iconOf(Icon icon) {
    switch (icon) {
    case Icon::Error:
        return framework::MessageIcon::Error;
    case Icon::Question:
        return framework::MessageIcon::Question;
    case Icon::Information:
        return framework::MessageIcon::Information;
    case Icon::None:
        break;
    }
    return framework::MessageIcon::None;
}

framework::MessageButtons buttonsOf(Buttons buttons) {
    switch (buttons) {
    case Buttons::YesNo:
        return framework::MessageButtons::YesNo;
    case Buttons::YesNoCancel:
        return framework::MessageButtons::YesNoCancel;
    case Buttons::Ok:
        break;
    }
    return framework::MessageButtons::Ok;
}

// Ok, Reload and KeepMine share the final return, so the controller sees a plain Ok for an answer
// it has no reply for.
Reply replyOf(framework::Answer a) {
    switch (a) {
    case framework::Answer::Yes:
        return Reply::Yes;
    case framework::Answer::No:
        return Reply::No;
    case framework::Answer::Cancel:
        return Reply::Cancel;
    case framework::Answer::Ok:
    case framework::Answer::Reload:
    case framework::Answer::KeepMine:
        break;
    }
    return Reply::Ok;
}

// Data slot where a tree item carries its controller id. Ids are stored because indexes shift when
// items are inserted or removed above.
constexpr int idRole = Qt::UserRole;

}  // namespace

ProgressWindow::ProgressWindow(QWidget* parent) : QDialog(parent, dialogFlags) {
    setObjectName("progressWindow");
    setWindowTitle(texts::progressTitle);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(356, 97);
    folder_ = sunkenLabel(this, "", "folderText", {110, 10, 240, 20});
    bar_ = new QProgressBar(this);
    bar_->setObjectName("progressBar");
    bar_->setGeometry(10, 40, 340, 20);
    // With this range QProgressBar ignores a value below 0 or above 100 and keeps the old one.
    bar_->setRange(0, 100);
    bar_->setValue(0);
    name_ = sunkenLabel(this, "", "nameText", {80, 70, 270, 20});
    auto* scanning = new QLabel(texts::scanningLabel, this);
    scanning->setObjectName("scanningLabel");
    scanning->setGeometry(10, 10, 100, 20);
    activity_ = new QLabel(texts::findingFiles, this);
    activity_->setObjectName("activityLabel");
    activity_->setGeometry(10, 70, 70, 20);
    common::dialoglook::prepare(this);
}

// Besides clearing the texts, this drops a close request left from earlier work; otherwise the
// next pump would report the new work as cancelled at once.
void ProgressWindow::start(const std::string& activity) {
    activity_->setText(toQString(activity));
    folder_->clear();
    name_->clear();
    bar_->setValue(0);
    closeRequested_ = false;
    updates_ = 0;
    centreOnScreen(this);
    show();
    raise();
}

void ProgressWindow::setFolder(const std::string& text) { folder_->setText(toQString(text)); }
void ProgressWindow::setName(const std::string& text) { name_->setText(toQString(text)); }

// updates_ counts calls that bring a value other than the one shown: 40 after 40 is not counted,
// 41 after 40 is.
void ProgressWindow::setValue(int value) {
    if (bar_->value() != value) ++updates_;
    bar_->setValue(value);
}

// Reading the request also clears it, so a caller that gets true must act on it; a second call
// gives false.
bool ProgressWindow::takeCloseRequest() {
    const bool requested = closeRequested_;
    closeRequested_ = false;
    return requested;
}

QString ProgressWindow::activity() const { return activity_->text(); }

void ProgressWindow::closeEvent(QCloseEvent* event) {
    // The running work stops first; whoever runs it closes the window.
    event->ignore();
    // The flag serves pump, which polls between steps of work, and the signal serves wait, whose
    // event loop has to be woken.
    closeRequested_ = true;
    emit closeAsked();
}

// services is kept as a reference, so it must outlive the window.
TransferWindow::TransferWindow(const Services& services, const SelectedAccount& account, SessionFactory sessions)
    : QDialog(services.loops.mainWindow(), dialogFlags), services_(services) {
    setObjectName("transferWindow");
    setWindowTitle(texts::transferWindowTitle);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(491, 411);

    auto button = [this](const char* text, const char* name, const char* tip, QRect where) {
        return makeButton(this, text, name, tip, where);
    };
    // Created in the order of the window's controls, which is also the Tab order.
    accountLabel_ = sunkenLabel(this, "", "accountLabel", {10, 10, 230, 20});
    accountLabel_->setText(toQString("FTP Account:" + account.name));
    accountLabel_->setToolTip("User Account");
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("remoteTree");
    tree_->setToolTip("FTP Directory File List");
    tree_->setGeometry(10, 40, 230, 280);
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    auto* download =
        button(">>Download", "downloadButton", "Download Checked  files to selected path", {170, 330, 70, 30});
    auto* upload = button("<<Upload", "uploadButton", "Upload selected files to current directory", {250, 330, 70, 30});
    queue_ = new QListWidget(this);
    queue_->setObjectName("uploadQueue");
    // The program's own spellings.
    queue_->setToolTip("Files to be transfered or recieved");
    queue_->setGeometry(250, 40, 230, 280);
    queue_->setSelectionMode(QAbstractItemView::SingleSelection);
    pathLabel_ = sunkenLabel(this, "Local Files:", "pathLabel", {250, 10, 230, 20});
    pathLabel_->setToolTip("Path to Recieve files to");
    auto* addFiles = button("Add Files", "addFilesButton", "Select files to be uploaded", {410, 330, 70, 30});
    auto* reset = button("Reset", "resetButton", "Remove all files from list", {250, 370, 70, 30});
    auto* help = button("Help", "helpButton", "Show addition help file", {330, 370, 70, 30});
    auto* close = button("Close", "closeButton", "Close Connection and exit", {410, 370, 70, 30});
    // makeButton turns autoDefault off, so Enter goes to Close even while another button has the
    // focus.
    close->setDefault(true);
    auto* del = button("Delete", "deleteButton", "Delete File or Directory", {10, 330, 70, 30});
    auto* uncheck = button("UnCheck", "uncheckButton", "UnCheck all files", {90, 330, 70, 30});
    auto* addDir = button("Add Dir", "addDirButton", "Add a new Directory", {10, 370, 70, 30});
    auto* rename = button("Rename", "renameButton", "Rename selected file", {90, 370, 70, 30});
    auto* remove = button("Remove", "removeButton", "Remove selected file from list", {330, 330, 70, 30});
    auto* view = button("View", "viewButton", "View selected file", {170, 370, 70, 30});
    common::dialoglook::prepare(this);
    centreOnScreen(this);
    progress_ = std::make_unique<ProgressWindow>(this);

    // The handlers below go through controller_, so it has to exist before they are connected.
    controller_ = std::make_unique<TransferController>(*this, account, services.settings.settingsFile,
                                                       services.settings.programFolder, std::move(sessions));

    // When the tree has no current item, indexOfItem gives -1 and that is what the controller
    // receives.
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { controller_->selectTreeItem(indexOfItem(item)); });
    // itemChanged also fires when showItem sets the text, icon or tool tip. Without the filling_
    // test those writes would go back to the controller as if the user had clicked the check box.
    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (filling_) return;
        const int index = indexOfItem(item);
        if (index >= 0) controller_->setChecked(index, item->checkState(0) == Qt::Checked);
    });
    // The row is -1 when the queue has no current entry, for example just after it was cleared.
    connect(queue_, &QListWidget::currentRowChanged, this, [this](int row) { controller_->selectQueueItem(row); });
    connect(addFiles, &QPushButton::clicked, this, [this] { act([&] { controller_->addFiles(); }); });
    connect(remove, &QPushButton::clicked, this,
            [this] { act([&] { controller_->removeQueued(queue_->currentRow()); }); });
    connect(reset, &QPushButton::clicked, this, [this] { act([&] { controller_->resetQueue(); }); });
    connect(uncheck, &QPushButton::clicked, this, [this] { act([&] { controller_->uncheckAll(); }); });
    connect(download, &QPushButton::clicked, this, [this] { act([&] { controller_->download(); }); });
    // The index is taken when the action runs, so it belongs to the item that is current at the
    // click.
    connect(upload, &QPushButton::clicked, this, [this] { act([&] { controller_->upload(selectedIndex()); }); });
    connect(del, &QPushButton::clicked, this, [this] { act([&] { controller_->deleteChecked(); }); });
    connect(addDir, &QPushButton::clicked, this, [this] { act([&] { controller_->addFolder(selectedIndex()); }); });
    connect(rename, &QPushButton::clicked, this, [this] { act([&] { controller_->rename(selectedIndex()); }); });
    connect(view, &QPushButton::clicked, this, [this] { act([&] { controller_->view(selectedIndex()); }); });
    // Help and Close bypass act, so neither ready_ nor acting_ holds them back.
    connect(help, &QPushButton::clicked, this, [this] { services_.help.showTopic(help::topics::ftpFiles); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// ready_ stays false until the first scan is over, so clicks during connecting and scanning are
// dropped too. A dropped click is not kept for later.
void TransferWindow::act(const std::function<void()>& action) {
    // While an operation waits for the server the window's events still run;
    // a second button must not start another operation meanwhile.
    if (acting_ || !ready_) return;
    acting_ = true;
    action();
    acting_ = false;
}

// The controller, and with it the session and its thread, goes before the widgets.
TransferWindow::~TransferWindow() { controller_.reset(); }

int TransferWindow::selectedIndex() const { return indexOfItem(tree_->currentItem()); }

// Goes from widget to id to index, the reverse of itemAt. A null item gives -1.
int TransferWindow::indexOfItem(QTreeWidgetItem* item) const {
    if (!item) return -1;
    return controller_->indexOf(item->data(0, idRole).toULongLong());
}

// Gives null when the index lies past the end of the tree or the item has no widget yet, so
// callers test the result.
QTreeWidgetItem* TransferWindow::itemAt(std::size_t index) const {
    if (index >= controller_->tree().size()) return nullptr;
    const auto found = items_.find(controller_->tree()[index].id);
    return found == items_.end() ? nullptr : found->second;
}

// Writing to an item that is already in the tree fires itemChanged, so callers set filling_ first.
void TransferWindow::showItem(QTreeWidgetItem* widget, const TreeItem& item) {
    widget->setText(0, toQString(item.entry.name));
    widget->setCheckState(0, item.checked ? Qt::Checked : Qt::Unchecked);
    // A failed download shows on its item, which is no longer checked.
    widget->setIcon(0, item.failed ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon());
    widget->setToolTip(0, item.failed ? QString(texts::notDownloaded) : QString());
}

// The new widget belongs to no tree yet; the caller must insert it, and the tree then owns it. Its
// entry in items_ is a plain pointer that has to be erased when the widget is deleted.
QTreeWidgetItem* TransferWindow::makeItem(const TreeItem& item) {
    auto* widget = new QTreeWidgetItem;
    widget->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    widget->setData(0, idRole, QVariant::fromValue<qulonglong>(item.id));
    showItem(widget, item);
    items_[item.id] = widget;
    return widget;
}

void TransferWindow::treeReset() {
    filling_ = true;
    // Clearing the tree deletes the widgets, so the pointers in items_ are stale until the next
    // line empties it.
    tree_->clear();
    items_.clear();
    // Each item's parent is the last item one level up.
    std::vector<QTreeWidgetItem*> parents;
    QList<QTreeWidgetItem*> top;
    for (const TreeItem& item : controller_->tree()) {
        QTreeWidgetItem* widget = makeItem(item);
        // After this, parents holds one entry for each level above the item. With levels 0, 1, 2,
        // 1 the last item cuts the list to one entry, the level 0 item, which becomes its parent.
        // A jump from level 0 to 2 pads the list with a null, and the item goes to the top level.
        parents.resize(static_cast<std::size_t>(item.level));
        if (item.level == 0 || parents.empty() || !parents.back())
            top.append(widget);
        else
            parents.back()->addChild(widget);
        parents.push_back(widget);
    }
    // The finished branches are added in one call, so the view is not updated for each item.
    tree_->addTopLevelItems(top);
    filling_ = false;
}

// The controller must already hold the new item at index, because its level and the items above it
// are read from there.
void TransferWindow::treeInserted(std::size_t index) {
    const auto& tree = controller_->tree();
    const TreeItem& item = tree[index];
    // The parent is the nearest item above one level up; the position counts
    // the siblings between it and the new item.
    std::size_t p = index;
    int position = 0;
    QTreeWidgetItem* parent = nullptr;
    // With levels 0, 1, 2, 1 and the new item at index 3, the walk skips index 2, counts index 1
    // as a sibling and stops at index 0, so the item becomes the second child there. At index 0
    // the loop does not run and the item goes first at the top level.
    while (p-- > 0) {
        if (tree[p].level == item.level) ++position;
        if (tree[p].level < item.level) {
            parent = itemAt(p);
            break;
        }
    }
    filling_ = true;
    QTreeWidgetItem* widget = makeItem(item);
    if (parent)
        parent->insertChild(position, widget);
    else
        tree_->insertTopLevelItem(position, widget);
    filling_ = false;
}

// Must run while the controller still holds the item and those below it, since their ids and
// levels are read here.
void TransferWindow::treeRemoving(std::size_t index) {
    const auto& tree = controller_->tree();
    // Looked up before the loop, which erases the id that itemAt needs.
    QTreeWidgetItem* widget = itemAt(index);
    const int level = tree[index].level;
    // Covers the item and the deeper ones that follow it: removing index 1 from levels 0, 1, 2, 1
    // erases indexes 1 and 2 and stops at 3. Deleting the widget deletes its children too, so
    // their pointers must go as well.
    for (std::size_t j = index; j < tree.size() && (j == index || tree[j].level > level); ++j) items_.erase(tree[j].id);
    delete widget;
}

void TransferWindow::treeChanged(std::size_t index) {
    if (QTreeWidgetItem* widget = itemAt(index)) {
        filling_ = true;
        showItem(widget, controller_->tree()[index]);
        filling_ = false;
    }
}

// Rows follow the order of the controller's queue, which lets the Remove button pass the current
// row as an index. Rebuilding the list drops the current row.
void TransferWindow::queueChanged() {
    queue_->clear();
    for (const auto& entry : controller_->queue()) queue_->addItem(toQString(entry.name));
}

void TransferWindow::showPath(const std::string& text) { pathLabel_->setText(toQString(text)); }

Reply TransferWindow::message(const std::string& title, const std::string& text, Icon icon, Buttons buttons) {
    // Lives until the function returns, so the window goes back on top after the user has
    // answered.
    OnTopPause pause(this);
    return replyOf(services_.prompter.message(title, text, iconOf(icon), buttonsOf(buttons)));
}

std::optional<std::string> TransferWindow::input(const std::string& title, const std::string& prompt,
                                                 const std::string& preset) {
    OnTopPause pause(this);
    return services_.prompter.textInput(title, prompt, preset);
}

std::vector<std::string> TransferWindow::chooseFiles(const std::string& title, const std::string& startName,
                                                     const std::string& filters) {
    OnTopPause pause(this);
    return services_.prompter.openFiles(title, startName, filters, 0);
}

std::string TransferWindow::chooseFolder(const std::string& title, const std::string& start) {
    OnTopPause pause(this);
    return services_.prompter.folder(title, start);
}

void TransferWindow::openAddress(const std::string& address) { services_.opener.open(address); }

// Takes this window off the top so it cannot cover the progress window. closeProgress puts it
// back, so the two calls belong together.
void TransferWindow::openProgress(const std::string& activity) {
    setStaysOnTop(this, false);
    progress_->start(activity);
}

void TransferWindow::setProgressFolder(const std::string& text) { progress_->setFolder(text); }
void TransferWindow::setProgressName(const std::string& text) { progress_->setName(text); }
void TransferWindow::setProgressValue(int value) { progress_->setValue(value); }

void TransferWindow::closeProgress() {
    progress_->hide();
    setStaysOnTop(this, true);
}

// Handles waiting events for at most about 10 ms, so long work can call it between steps. False
// means the user asked to close the progress window, and it is reported once.
bool TransferWindow::pump() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return !progress_->takeCloseRequest();
}

bool TransferWindow::wait(RemoteSession& session, const std::function<void()>& onTick) {
    // Closing the progress window goes through its closeEvent, so this callback ends the wait just
    // as the user's own click does.
    framework::LoopGuard guard(services_.loops, progress_.get(), [this] { progress_->close(); });
    QEventLoop loop;
    // Points at a local object, so it must be null again before this function returns.
    waitLoop_ = &loop;
    // The session ends the wait at once when it is done; the timer keeps the
    // progress moving meanwhile.
    session.setFinishedNotifier([this] {
        // The queued call runs quit on the window's thread, whichever thread calls the notifier.
        // The test inside covers a call delivered after the wait has ended.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (waitLoop_) waitLoop_->quit();
            },
            Qt::QueuedConnection);
    });
    bool closed = false;
    // Closing the progress window, or this one, ends the wait at once.
    auto stop = [&] {
        // Uses up the request here, so a later pump does not report the same click again.
        progress_->takeCloseRequest();
        closed = true;
        loop.quit();
    };
    const auto asked = connect(progress_.get(), &ProgressWindow::closeAsked, &loop, stop);
    const auto finished = connect(this, &QDialog::finished, &loop, stop);
    // Besides moving the progress, each tick checks the session itself, so the wait ends within
    // about 50 ms of the work even if no notification gets through.
    QTimer ticks;
    ticks.setInterval(50);
    connect(&ticks, &QTimer::timeout, &loop, [&] {
        onTick();
        if (!session.busy()) loop.quit();
    });
    // A quit queued by an earlier wait can end exec early; the loop below then starts it again
    // while the session is busy.
    ticks.start();
    while (session.busy() && !closed) loop.exec();
    disconnect(asked);
    disconnect(finished);
    session.setFinishedNotifier({});
    waitLoop_ = nullptr;
    // One last tick shows what changed since the timer last fired, also when the wait was cut
    // short.
    onTick();
    // False means a window was closed; the session may still be busy then, a state that retire
    // accepts.
    return !closed;
}

// An idle session is simply destroyed with the parameter. A busy one is handed to a timer that
// polls it, so this call does not block.
void TransferWindow::retire(std::unique_ptr<RemoteSession> session) {
    if (!session || !session->busy()) return;
    // Held until its thread is done; the program may end before, which ends it too.
    std::shared_ptr<RemoteSession> held(std::move(session));
    // The application is the parent, not this window, so the session can outlive the window that
    // started it.
    auto* reaper = new QTimer(QCoreApplication::instance());
    connect(reaper, &QTimer::timeout, reaper, [reaper, held] {
        // Deleting the timer also deletes this handler, and with it the last reference to the
        // session.
        if (!held->busy()) reaper->deleteLater();
    });
    reaper->start(50);
}

void TransferWindow::run() {
    {
        framework::LoopGuard guard(services_.loops, this);
        show();
        raise();
        activateWindow();
        // The user may close the window while it connects, and then there is nothing to scan.
        if (controller_->connect() && isVisible()) {
            controller_->scan();
            ready_ = true;
            QEventLoop loop;
            connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
            // If the window was closed during the scan, finished has already been emitted and exec
            // would wait for it forever.
            if (isVisible()) loop.exec();
        }
        hide();
    }
    if (QWidget* main = services_.loops.mainWindow()) {
        main->raise();
        main->activateWindow();
    }
}

// Blocks until the window is closed, then destroys it with its controller.
void openTransferWindow(const Services& services, const SelectedAccount& account, SessionFactory sessions) {
    TransferWindow window(services, account, std::move(sessions));
    window.run();
}

}  // namespace ftp
