// SPDX-License-Identifier: GPL-3.0-or-later
// Building and driving the results window of the site check.
#include "site/SiteWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <climits>

#include "site/SiteCheckRunner.h"
#include "site/SiteWindowTexts.h"

namespace site {

namespace {

namespace texts = windowtexts;

// Builds the results window and drives one background check at a time. startSite and startPage
// call begin(), which replaces the runner and empties the window; a timer then polls the runner
// through showProgress(). The end of a check arrives as a queued call to checkDone(), which takes
// the report, stops the timer and has fill() build the tree. checking_ is true from begin() until
// that report is taken and decides which buttons are enabled. Tree items carry their section and
// their index in these two data roles, by which activated() finds the problem in report_ again.
constexpr int sectionRole = Qt::UserRole;
constexpr int indexRole = Qt::UserRole + 1;
// Often enough to look alive, seldom enough to cost the check nothing.
constexpr int pollMs = 50;

// Passing the size keeps a text with a NUL byte in it whole.
QString text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Qt takes these counts as int. Without the limit a huge one could turn negative, and a negative
// index marks a section heading in the tree.
int clipped(std::size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

}  // namespace

// The widgets and the timer are children of this window, so Qt deletes them with it and the raw
// pointers own nothing.
SiteWindow::SiteWindow(CheckOptions options) : options_(std::move(options)) {
    setObjectName("siteCheck");
    status_ = new QLabel(this);
    status_->setObjectName("checkStatus");
    bar_ = new QProgressBar(this);
    bar_->setObjectName("checkProgress");
    bar_->setAccessibleName(texts::progressName);
    // A range of 0 to 1 shows an empty or a full bar; 0 to 0, set while pages are still being
    // searched, is Qt's busy indicator.
    bar_->setRange(0, 1);
    bar_->setValue(0);
    cancel_ = new QPushButton(texts::cancelButton, this);
    cancel_->setObjectName("cancelCheck");
    cancel_->setAutoDefault(false);
    again_ = new QPushButton(texts::againButton, this);
    again_->setObjectName("checkAgain");
    again_->setAutoDefault(false);
    list_ = new QTreeWidget(this);
    list_->setObjectName("checkResults");
    list_->setAccessibleName(texts::listName);
    list_->setColumnCount(1);
    list_->setHeaderHidden(true);
    list_->setUniformRowHeights(true);
    // The column follows the length of its lines instead of the window's width, so long lines can
    // be scrolled sideways.
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list_->header()->setStretchLastSection(false);

    auto* row = new QHBoxLayout;
    row->addWidget(bar_, 1);
    row->addWidget(cancel_);
    row->addWidget(again_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addLayout(row);
    layout->addWidget(list_, 1);
    setFocusProxy(list_);
    setTabOrder(list_, cancel_);
    setTabOrder(cancel_, again_);

    poll_ = new QTimer(this);
    poll_->setInterval(pollMs);
    connect(poll_, &QTimer::timeout, this, &SiteWindow::showProgress);
    connect(cancel_, &QPushButton::clicked, this, &SiteWindow::cancel);
    connect(again_, &QPushButton::clicked, this, &SiteWindow::againAsked);
    connect(list_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { activated(item); });
    updateButtons();
}

// Defined here, where SiteCheckRunner is a complete type; the header only declares it, and
// unique_ptr needs the whole type to delete it.
SiteWindow::~SiteWindow() = default;

void SiteWindow::startSite(const std::string& folder) {
    // Has to come first: it creates the runner used next and sets checking_, which updateButtons()
    // reads.
    begin();
    runner_->startSite(folder);
    updateButtons();
}

void SiteWindow::startPage(const std::string& folder, const std::string& page, std::string bytes) {
    begin();
    runner_->startPage(folder, page, std::move(bytes));
    updateButtons();
}

void SiteWindow::begin() {
    // A new runner: the one before cancels and ends its threads as it goes.
    runner_.reset();
    SiteCheckRunner::Listeners listeners;
    // On a checking thread: only a call queued to this window's thread. Any
    // call still queued when the window goes is dropped with it, and the
    // runner (whose threads post them) ends before the window does.
    listeners.finished = [this] { QMetaObject::invokeMethod(this, &SiteWindow::checkDone, Qt::QueuedConnection); };
    // The listener goes in with the constructor, before anything is started, so even a very short
    // check has someone to tell of its end.
    runner_ = std::make_unique<SiteCheckRunner>(options_, std::move(listeners));
    // Without a report activated() does nothing, so no line can be opened from the previous check
    // while this one runs.
    report_.reset();
    checking_ = true;
    list_->clear();
    bar_->setRange(0, 0);
    status_->setText(text(texts::searching(0)));
    poll_->start();
}

void SiteWindow::cancel() {
    // This is only a request. checking_ stays true, and Cancel enabled, until checkDone() has the
    // report.
    if (runner_) runner_->cancel();
}

bool SiteWindow::running() const { return checking_; }

void SiteWindow::setAgainAvailable(bool available) {
    againAvailable_ = available;
    updateButtons();
}

void SiteWindow::updateButtons() {
    const bool busy = running();
    cancel_->setEnabled(busy);
    again_->setEnabled(!busy && againAvailable_);
}

QTreeWidgetItem* SiteWindow::section(Section s) const {
    const int i = static_cast<int>(s);
    // fill() adds the sections in the order of the enum's values, so the value is also the row.
    // While the list is empty, as after begin(), the result is null.
    return i < list_->topLevelItemCount() ? list_->topLevelItem(i) : nullptr;
}

QString SiteWindow::status() const { return status_->text(); }

void SiteWindow::showProgress() {
    if (!runner_) return;
    const Progress p = runner_->progress();
    switch (p.stage) {
    case Progress::Stage::Searching:
        bar_->setRange(0, 0);
        status_->setText(text(texts::searching(p.done)));
        break;
    case Progress::Stage::Checking:
        bar_->setRange(0, clipped(p.total));
        bar_->setValue(clipped(p.done));
        status_->setText(text(texts::checking(p.done, p.total)));
        break;
    // A poll may still come between the end of the threads and the queued checkDone(), so Done
    // looks the same as Linking.
    case Progress::Stage::Linking:
    case Progress::Stage::Done:
        bar_->setRange(0, 1);
        bar_->setValue(1);
        status_->setText(texts::linking);
        break;
    }
}

void SiteWindow::checkDone() {
    // A runner replaced before it ended may still have told of its end.
    if (!runner_ || !runner_->finished()) return;
    std::optional<SiteReport> r = runner_->takeReport();
    // The timer and checking_ are touched only with a report in hand, so a late call from a
    // replaced runner does not end the display of the check now running.
    if (!r) return;
    poll_->stop();
    checking_ = false;
    report_ = std::move(r);
    // A cancelled check keeps its report, but the list stays empty as begin() left it.
    if (report_->cancelled) {
        bar_->setRange(0, 1);
        bar_->setValue(0);
        status_->setText(texts::cancelled);
    } else {
        bar_->setRange(0, 1);
        bar_->setValue(1);
        status_->setText(text(texts::finished(report_->pagesChecked, report_->problems.size())));
        fill(*report_);
    }
    updateButtons();
    // Comes last, when report(), running() and the buttons already tell of the end, so a slot can
    // rely on them or start another check.
    emit checkEnded();
}

void SiteWindow::fill(const SiteReport& report) {
    list_->setUpdatesEnabled(false);
    const struct {
        Section section;
        const std::vector<SiteProblem>& lines;
        std::string caption;
    } sections[] = {
        {Section::Problems, report.problems, texts::problemsSection(report.problems.size())},
        {Section::NotChecked, report.notChecked, texts::notCheckedSection(report.notChecked.size())},
        {Section::Unlinked, report.unlinked, texts::unlinkedSection(report.unlinked.size())},
    };
    for (const auto& s : sections) {
        auto* top = new QTreeWidgetItem(list_, {text(s.caption)});
        top->setData(0, sectionRole, static_cast<int>(s.section));
        // No problem has index -1, so activated() knows a heading by it and folds or unfolds it.
        top->setData(0, indexRole, -1);
        QList<QTreeWidgetItem*> children;
        children.reserve(static_cast<qsizetype>(s.lines.size()));
        for (std::size_t i = 0; i < s.lines.size(); ++i) {
            // Made without a parent and added in one go below, so the view is told once per
            // section rather than once per line. The heading then owns them.
            auto* item = new QTreeWidgetItem({text(formatProblem(s.lines[i]))});
            item->setData(0, sectionRole, static_cast<int>(s.section));
            item->setData(0, indexRole, clipped(i));
            children.push_back(item);
        }
        top->addChildren(children);
        top->setExpanded(true);
    }
    list_->setUpdatesEnabled(true);
    // The first line to act on is current, so Enter opens it at once.
    QTreeWidgetItem* first = section(Section::Problems);
    for (Section s : {Section::Problems, Section::NotChecked, Section::Unlinked}) {
        if (section(s)->childCount() > 0) {
            first = section(s)->child(0);
            break;
        }
    }
    // With all three sections empty this is still the Problems heading.
    list_->setCurrentItem(first);
}

void SiteWindow::activated(QTreeWidgetItem* item) {
    if (!item || !report_) return;
    const int index = item->data(0, indexRole).toInt();
    if (index < 0) {
        item->setExpanded(!item->isExpanded());
        return;
    }
    const auto s = static_cast<Section>(item->data(0, sectionRole).toInt());
    const std::vector<SiteProblem>& lines = s == Section::Problems     ? report_->problems
                                            : s == Section::NotChecked ? report_->notChecked
                                                                       : report_->unlinked;
    // The index was stored when the list was filled, so it is compared with the list as it is now
    // before it is used.
    if (static_cast<std::size_t>(index) >= lines.size()) return;
    // A copy: opening a page may start another check.
    const SiteProblem chosen = lines[static_cast<std::size_t>(index)];
    emit openAsked(chosen);
}

void SiteWindow::keyPressEvent(QKeyEvent* event) {
    // Escape is taken only while a check runs; otherwise the event goes on to QWidget, which
    // leaves it for the parent.
    if (event->key() == Qt::Key_Escape && running()) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace site
