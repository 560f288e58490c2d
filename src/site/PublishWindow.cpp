// SPDX-License-Identifier: GPL-3.0-or-later
// The list and progress windows of Publish Changed Files, and the command's entry.
#include "site/PublishWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "common/DialogLook.h"
#include "common/QtText.h"
#include "framework/LoopGuard.h"
#include "framework/ModalDialog.h"
#include "framework/ModalLoops.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "ftp/Backend.h"
#include "ftp/WindowPlacement.h"

namespace site {

namespace pt = publishtexts;
using common::qttext::toFileName;
using common::qttext::toQString;

namespace {

// Dialog flags of the program's small windows: a title and a close box.
constexpr Qt::WindowFlags flags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

QLabel* sunkenLabel(QWidget* parent, const char* name, QRect where) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(where);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return l;
}

QLabel* label(QWidget* parent, const char* text, const char* name, QRect where) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(where);
    return l;
}

QPushButton* button(QWidget* parent, const char* text, const char* name, const char* tip, QRect where) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setGeometry(where);
    return b;
}

// The switch has no default, so a compiler that checks enum switches can point here when PlanKind
// gains a value. Delete leaves the switch and takes the text after it.
const char* reasonOf(PlanKind kind) {
    switch (kind) {
    case PlanKind::New:
        return pt::newFile;
    case PlanKind::NewOverServerFile:
        return pt::newOverServerFile;
    case PlanKind::Changed:
        return pt::changedFile;
    case PlanKind::ChangedOnServer:
        return pt::changedOnServer;
    case PlanKind::GoneFromServer:
        return pt::goneFromServer;
    case PlanKind::Delete:
        break;
    }
    return pt::notInSite;
}

framework::MessageIcon iconOf(ftp::Icon icon) {
    switch (icon) {
    case ftp::Icon::Error:
        return framework::MessageIcon::Error;
    case ftp::Icon::Question:
        return framework::MessageIcon::Question;
    case ftp::Icon::Information:
        return framework::MessageIcon::Information;
    case ftp::Icon::None:
        break;
    }
    return framework::MessageIcon::None;
}

framework::MessageButtons buttonsOf(ftp::Buttons buttons) {
    switch (buttons) {
    case ftp::Buttons::YesNo:
        return framework::MessageButtons::YesNo;
    case ftp::Buttons::YesNoCancel:
        return framework::MessageButtons::YesNoCancel;
    case ftp::Buttons::Ok:
        break;
    }
    return framework::MessageButtons::Ok;
}

// Reload and KeepMine have no counterpart in ftp::Reply and become Ok, like Ok itself. buttonsOf
// asks only for Ok, YesNo and YesNoCancel boxes.
ftp::Reply replyOf(framework::Answer a) {
    switch (a) {
    case framework::Answer::Yes:
        return ftp::Reply::Yes;
    case framework::Answer::No:
        return ftp::Reply::No;
    case framework::Answer::Cancel:
        return ftp::Reply::Cancel;
    case framework::Answer::Ok:
    case framework::Answer::Reload:
    case framework::Answer::KeepMine:
        break;
    }
    return ftp::Reply::Ok;
}

// Index of the plan entry an item stands for, and which list it is in.
constexpr int indexRole = Qt::UserRole;
// Both roles are stored in column 0 by fill() and read back by takeTicks(), which finds the plan
// entry of a row from this pair and not from the row's position.
constexpr int listRole = Qt::UserRole + 1;
enum List { Uploads, ChangedOnServer, Deletions, Refused };

}  // namespace

// The window only displays and asks: its Cancel button, close box and reject() all end in
// cancelAsked, and none of them hides it. Child widgets and the timer belong to the dialog through
// Qt's parent ownership.
PublishProgress::PublishProgress(QWidget* parent) : QDialog(parent, flags) {
    setObjectName("publishProgress");
    setWindowTitle(pt::title);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(380, 125);
    activity_ = label(this, "", "activityLabel", {10, 10, 360, 20});
    folder_ = sunkenLabel(this, "folderText", {10, 35, 360, 20});
    name_ = sunkenLabel(this, "nameText", {10, 60, 360, 20});
    bar_ = new QProgressBar(this);
    bar_->setObjectName("progressBar");
    bar_->setGeometry(10, 92, 270, 20);
    bar_->setRange(0, 100);
    bar_->setAccessibleName(pt::title);
    auto* cancel = button(this, pt::cancelButton, "cancelButton", pt::progressCancelTip, {290, 88, 80, 28});
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &PublishProgress::cancelAsked);
    later_ = new QTimer(this);
    later_->setSingleShot(true);
    // Paints what show(false) held back, so that the last update of a burst still appears when no
    // other follows it.
    connect(later_, &QTimer::timeout, this, [this] { show(true); });
    common::dialoglook::prepare(this);
}

// Copies the pending texts and value to the widgets, at most once in 40 ms unless now is set. An
// update 10 ms after the last painting starts the timer for the remaining 30 ms; further updates
// until then only replace the pending values. This keeps a run of many small files from spending
// its time on repainting.
void PublishProgress::show(bool now) {
    constexpr int interval = 40;
    if (!now && shown_.isValid() && shown_.elapsed() < interval) {
        if (!later_->isActive()) later_->start(interval - static_cast<int>(shown_.elapsed()));
        return;
    }
    // This painting already covers whatever the timer was waiting to show.
    later_->stop();
    shown_.start();
    folder_->setText(folderText_);
    name_->setText(nameText_);
    bar_->setValue(value_);
}

// While the window is visible only the activity line changes, at once and outside the 40 ms limit;
// folder, name and bar keep their state from the step before. A hidden window is first reset, so
// it does not open with the remains of an earlier run.
void PublishProgress::start(const std::string& activity) {
    activity_->setText(toQString(activity));
    if (isVisible()) return;
    folderText_.clear();
    nameText_.clear();
    value_ = 0;
    show(true);
    ftp::centreOnScreen(this);
    // A window of its own: it stays usable while the main window is disabled.
    setEnabled(true);
    // Named with its class because show(bool) hides the inherited show() from an unqualified call.
    QDialog::show();
    raise();
    activateWindow();
}

void PublishProgress::setFolder(const std::string& text) {
    folderText_ = toFileName(text);
    show(false);
}

void PublishProgress::setName(const std::string& text) {
    nameText_ = toFileName(text);
    show(false);
}

void PublishProgress::setValue(int value) {
    value_ = value;
    show(false);
}

// These read the widgets, not the pending values, so they can lag behind a setter until the next
// painting.
QString PublishProgress::activity() const { return activity_->text(); }
QString PublishProgress::folder() const { return folder_->text(); }
QString PublishProgress::name() const { return name_->text(); }
int PublishProgress::value() const { return bar_->value(); }

void PublishProgress::closeEvent(QCloseEvent* event) {
    // The running work stops first; whoever runs it closes the window.
    event->ignore();
    emit cancelAsked();
}

// QDialog sends the Escape key here. The base method is not called, as it would hide the window
// while the work is still running.
void PublishProgress::reject() { emit cancelAsked(); }

// Works directly on the caller's plan, which must outlive the dialog: ticks are written back into
// it while the user changes them. findDeletions is called when deletions are first asked for, and
// returns false when they could not be listed.
PublishListDialog::PublishListDialog(QWidget* parent, PublishPlan& plan, std::function<bool()> findDeletions)
    : QDialog(parent, flags), plan_(plan), findDeletions_(std::move(findDeletions)) {
    setObjectName("publishList");
    setWindowTitle(pt::title);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(520, 400);
    auto* siteLabel = label(this, pt::siteLabel, "siteLabel", {10, 10, 85, 20});
    auto* site = sunkenLabel(this, "siteText", {100, 10, 410, 20});
    site->setText(toFileName(plan.siteFolder));
    siteLabel->setBuddy(site);
    auto* serverLabel = label(this, pt::serverLabel, "serverLabel", {10, 35, 85, 20});
    auto* server = sunkenLabel(this, "serverText", {100, 35, 410, 20});
    server->setText(toQString(pt::serverLine(plan.account, plan.hostPort, plan.remoteFolder)));
    serverLabel->setBuddy(server);
    list_ = new QTreeWidget(this);
    list_->setObjectName("fileList");
    list_->setToolTip(pt::listTip);
    list_->setGeometry(10, 65, 500, 250);
    list_->setColumnCount(2);
    list_->setHeaderLabels({pt::fileColumn, pt::whyColumn});
    list_->header()->resizeSection(0, 260);
    list_->setRootIsDecorated(true);
    list_->setUniformRowHeights(true);
    deleteBox_ = new QCheckBox(pt::deleteBox, this);
    deleteBox_->setObjectName("deleteBox");
    deleteBox_->setToolTip(pt::deleteTip);
    deleteBox_->setGeometry(10, 325, 500, 20);
    publish_ = button(this, pt::publishButton, "publishButton", pt::publishTip, {340, 360, 80, 30});
    publish_->setDefault(true);
    auto* cancel = button(this, pt::cancelButton, "cancelButton", pt::cancelTip, {430, 360, 80, 30});
    common::dialoglook::prepare(this);

    connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*) {
        // fill() sets data on items already in the list, and each such change arrives here. Taking
        // the ticks then would read rows whose check state is not set yet and clear the ticks of
        // the plan that fill() is copying from.
        if (filling_) return;
        takeTicks();
        updatePublishButton();
    });
    connect(deleteBox_, &QCheckBox::toggled, this, &PublishListDialog::deleteToggled);
    connect(publish_, &QPushButton::clicked, this, [this] {
        takeTicks();
        // Deletion entries keep their ticks when the box is cleared again, so the plan needs this
        // flag to tell whether they are wanted.
        plan_.deleteAsked = deleteBox_->isChecked();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes after the button and the delete box are made, since fill() uses both.
    fill();
    list_->setFocus();
}

// The index is a position among the sections present. Uploads are at 0, but the others move up
// when one before them is left out: without files changed on the server, position 1 may hold the
// deletions or the refused files.
QTreeWidgetItem* PublishListDialog::section(int index) const { return list_->topLevelItem(index); }

// Rebuilds the whole list from the plan, ticks included. Ticks still only in the widgets are lost
// by the clear, so a caller must run takeTicks() first.
void PublishListDialog::fill() {
    filling_ = true;
    list_->clear();
    auto addSection = [this](const std::string& title) {
        auto* item = new QTreeWidgetItem(list_, {toQString(title)});
        item->setFlags(Qt::ItemIsEnabled);
        item->setFirstColumnSpanned(true);
        return item;
    };
    auto addNote = [](QTreeWidgetItem* section, const char* text) {
        auto* item = new QTreeWidgetItem(section, {toQString(text)});
        // A note has no index, which reads back as 0. Marking it Refused keeps takeTicks() from
        // taking it for the first entry of a list.
        item->setData(0, listRole, Refused);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setFirstColumnSpanned(true);
    };
    auto addEntry = [](QTreeWidgetItem* section, const PlanEntry& e, List which, int index, bool tickable) {
        auto* item = new QTreeWidgetItem(section, {toFileName(e.path), toQString(reasonOf(e.kind))});
        item->setData(0, indexRole, index);
        item->setData(0, listRole, which);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                       (tickable ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
        // Qt draws a check box for an item as soon as it has a check state, so rows that cannot be
        // ticked get none at all.
        if (tickable) item->setCheckState(0, e.ticked ? Qt::Checked : Qt::Unchecked);
        return item;
    };
    // This section is shown even when empty, with a note in place of entries. Its rows have no
    // check boxes: uploads are not a choice made file by file here.
    QTreeWidgetItem* uploads = addSection(pt::uploadSection(plan_.uploads.size()));
    for (std::size_t i = 0; i < plan_.uploads.size(); ++i)
        addEntry(uploads, plan_.uploads[i], Uploads, static_cast<int>(i), false);
    if (plan_.uploads.empty()) addNote(uploads, pt::nothingChanged);
    if (!plan_.changedOnServer.empty()) {
        QTreeWidgetItem* changed = addSection(pt::changedOnServerSection(plan_.changedOnServer.size()));
        for (std::size_t i = 0; i < plan_.changedOnServer.size(); ++i)
            addEntry(changed, plan_.changedOnServer[i], ChangedOnServer, static_cast<int>(i), true);
    }
    // Both conditions are needed: clearing the box hides the section while the listing stays in
    // the plan, ready to be shown again without asking the server.
    if (deleteBox_->isChecked() && plan_.deletionsListed) {
        QTreeWidgetItem* deletions = addSection(pt::deleteSection(plan_.deletions.size()));
        for (std::size_t i = 0; i < plan_.deletions.size(); ++i)
            addEntry(deletions, plan_.deletions[i], Deletions, static_cast<int>(i), true);
        if (plan_.deletions.empty()) addNote(deletions, pt::nothingToDelete);
    }
    if (!plan_.refused.empty()) {
        QTreeWidgetItem* refused = addSection(pt::notPublishedSection(plan_.refused.size()));
        for (const auto& r : plan_.refused) {
            auto* item = new QTreeWidgetItem(refused, {toFileName(r.path), toQString(r.why)});
            item->setData(0, listRole, Refused);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
    }
    list_->expandAll();
    // The first entry is current, so that the arrow keys and Space start there.
    if (QTreeWidgetItem* first = list_->topLevelItem(0); first && first->childCount() > 0)
        list_->setCurrentItem(first->child(0));
    // Lowered only after the last change to the items; the button is then brought up to date once
    // for the whole list.
    filling_ = false;
    updatePublishButton();
}

// Copies the check states into the plan. Rows of uploads, refused files and notes match neither
// branch and are passed over. Deletions that are not on display have no rows, so their ticks in
// the plan stay as they were.
void PublishListDialog::takeTicks() {
    for (int s = 0; s < list_->topLevelItemCount(); ++s) {
        QTreeWidgetItem* section = list_->topLevelItem(s);
        for (int c = 0; c < section->childCount(); ++c) {
            QTreeWidgetItem* item = section->child(c);
            const auto index = static_cast<std::size_t>(item->data(0, indexRole).toInt());
            const bool ticked = item->checkState(0) == Qt::Checked;
            const int which = item->data(0, listRole).toInt();
            if (which == ChangedOnServer && index < plan_.changedOnServer.size())
                plan_.changedOnServer[index].ticked = ticked;
            else if (which == Deletions && index < plan_.deletions.size())
                plan_.deletions[index].ticked = ticked;
        }
    }
}

// Decides from the plan, not from the widgets, so takeTicks() has to run before it. Ticked
// deletions count only while the delete box is checked; a single upload is enough by itself.
void PublishListDialog::updatePublishButton() {
    bool any = !plan_.uploads.empty();
    for (const auto& e : plan_.changedOnServer) any = any || e.ticked;
    if (deleteBox_->isChecked())
        for (const auto& e : plan_.deletions) any = any || e.ticked;
    publish_->setEnabled(any);
}

void PublishListDialog::deleteToggled(bool on) {
    // The ticks must be saved before fill() clears the rows, or choices made since the last save
    // would be lost.
    takeTicks();
    // The server is listed once, the first time deletions are asked for.
    if (on && !plan_.deletionsListed && !findDeletions_()) {
        // With signals on, clearing the box would call this method again from within itself and
        // fill the list twice. After a failed listing the box is clear, so ticking it again makes
        // another attempt.
        const QSignalBlocker block(deleteBox_);
        deleteBox_->setChecked(false);
    }
    fill();
}

// The progress window is made at once but stays hidden until openProgress(), so a guard can refer
// to it for the whole publish.
PublishWindow::PublishWindow(const PublishServices& services)
    : services_(services), progress_(std::make_unique<PublishProgress>(services.loops.mainWindow())) {
    connect(progress_.get(), &PublishProgress::cancelAsked, this, &PublishWindow::cancel);
}

PublishWindow::~PublishWindow() = default;

// Reaches whichever wait is running: the flag ends runLoop() or confirm(), and quitting the loop
// makes the flag noticed at once. A cancel that arrives between two waits is kept, and the next
// wait reports it without starting its loop.
void PublishWindow::cancel() {
    cancelAsked_ = true;
    if (loop_) loop_->quit();
    // While the list waits for the user, stopping means closing it; while it
    // waits for a listing of the server, only the listing stops.
    if (list_ && list_->isVisible() && !progress_->isVisible()) list_->reject();
}

ftp::Reply PublishWindow::message(const std::string& title, const std::string& text, ftp::Icon icon,
                                  ftp::Buttons buttons) {
    return replyOf(services_.prompter.message(title, text, iconOf(icon), buttonsOf(buttons)));
}

void PublishWindow::openProgress(const std::string& activity) { progress_->start(activity); }

void PublishWindow::setProgressFolder(const std::string& text) { progress_->setFolder(text); }
void PublishWindow::setProgressName(const std::string& text) { progress_->setName(text); }
void PublishWindow::setProgressValue(int value) { progress_->setValue(value); }
// Hiding sends no close event, so this does not count as a cancel. The window object remains and
// start() can show it again.
void PublishWindow::closeProgress() { progress_->hide(); }

// Handles events until done() holds or a cancel arrives, and returns false for a cancel even if
// the work has ended too. onTick runs every 50 ms and once more at the end, so the final state is
// shown: work already done on entry skips the loop, ticks once and returns true.
bool PublishWindow::runLoop(const std::function<bool()>& done, const std::function<void()>& onTick) {
    if (!cancelAsked_ && !done()) {
        QEventLoop loop;
        loop_ = &loop;
        // The timer keeps the progress moving; wake() ends a wait at once.
        QTimer ticks;
        ticks.setInterval(50);
        connect(&ticks, &QTimer::timeout, &loop, [&] {
            onTick();
            if (done()) loop.quit();
        });
        ticks.start();
        while (!cancelAsked_ && !done()) loop.exec();
        // Cleared before the loop goes out of scope, so that a wake() still queued finds no loop
        // and does nothing.
        loop_ = nullptr;
    }
    onTick();
    // One Cancel stops one wait: the work then aborts and waits for the end
    // of what it aborted, which the next wait lets come.
    const bool stopped = cancelAsked_;
    cancelAsked_ = false;
    return !stopped;
}

// The notifier is set before the first look at busy(), so work that ends in between is not missed.
// A false return does not mean the session is idle: after a cancel it may still be busy.
bool PublishWindow::wait(ftp::RemoteSession& session, const std::function<void()>& onTick) {
    session.setFinishedNotifier([this] { wake(); });
    const bool done = runLoop([&] { return !session.busy(); }, onTick);
    // The notifier captures this window and is taken off again, since the session may be retired
    // and outlive it.
    session.setFinishedNotifier({});
    return done;
}

// Queued so that the loop is touched only from the window's own thread, whichever thread the
// notifier is called on. A call queued before the loop starts is delivered once it runs, and Qt
// drops it if the window is destroyed first.
void PublishWindow::wake() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (loop_) loop_->quit();
        },
        Qt::QueuedConnection);
}

bool PublishWindow::waitUntil(const std::function<bool()>& done) {
    // Nothing calls wake() for this condition by itself, so it is normally noticed at the next 50
    // ms tick.
    return runLoop(done, [] {});
}

// Takes over a session the publish no longer waits for. An idle one is destroyed on return; a busy
// one is kept so that its destruction does not have to happen in the middle of its work.
void PublishWindow::retire(std::unique_ptr<ftp::RemoteSession> session) {
    if (!session || !session->busy()) return;
    // Held until its thread is done; the program may end before, which ends it too.
    std::shared_ptr<ftp::RemoteSession> held(std::move(session));
    // Belongs to the application and not to this window, which ends with the publish while the
    // session may go on.
    auto* reaper = new QTimer(QCoreApplication::instance());
    connect(reaper, &QTimer::timeout, reaper, [reaper, held] {
        // Deleting the timer also deletes the connected function, which holds the last reference
        // to the session.
        if (!held->busy()) reaper->deleteLater();
    });
    reaper->start(50);
}

// Shows the list and waits for the user's decision; the ticks are in the plan when it returns.
// False covers the Cancel button, closing the list and a cancel from outside.
bool PublishWindow::confirm(PublishPlan& plan, const std::function<bool()>& findDeletions) {
    PublishListDialog dialog(services_.loops.mainWindow(), plan, findDeletions);
    list_ = &dialog;
    QEventLoop loop;
    // finished is emitted for both accept and reject, so either one ends the wait.
    connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    ftp::centreOnScreen(&dialog);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    dialog.setEnabled(true);
    if (!cancelAsked_) loop.exec();
    // cancel() must not reach a dialog that is about to be destroyed.
    list_ = nullptr;
    dialog.hide();
    // A cancel wins over an accepted list. The flag is then reset, so that it does not stop the
    // next wait as well.
    const bool chosen = dialog.result() == QDialog::Accepted && !cancelAsked_;
    cancelAsked_ = false;
    return chosen;
}

void publishChangedFiles(const PublishServices& services, const ftp::SelectedAccount& account,
                         const std::string& siteFolder) {
    publishChangedFiles(services, account, siteFolder, {"", publishRecordFolder(), &ftp::openSessionThroughModule});
}

void publishChangedFiles(const PublishServices& services, const ftp::SelectedAccount& account,
                         const std::string& siteFolder, PublishSettings settings) {
    // Settings without a path of their own fall back to the program's settings file.
    if (settings.settingsPath.empty()) settings.settingsPath = services.settings.settingsFile;
    // The window is declared before the publisher that is given it, so it is destroyed after it.
    // The inner block ends sooner still: the guard goes first, then the main window's disabling,
    // while the progress window they depend on still exists.
    PublishWindow window(services);
    Publisher publisher(window, account, siteFolder, std::move(settings));
    {
        const framework::MainWindowDisabled disabled(services.loops.mainWindow());
        // One guard for the whole publish: a close request for the main window
        // or a document stops what runs, as Cancel does.
        const framework::LoopGuard guard(services.loops, &window.progress(), [&window] { window.cancel(); });
        publisher.run();
        window.closeProgress();
    }
}

}  // namespace site
