// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer's life: start, the polls of "Pathlet.ini", the requests it takes and its end.
#include "viewer/Viewer.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>

#include "common/BrowserView.h"
#include "common/QtText.h"
#include "viewer/ViewerPrompts.h"
#include "viewer/ViewerWindow.h"

namespace viewer {

using namespace common::pathletini;

namespace {

using common::qttext::toQString;
QString q(const std::string& s) { return toQString(s); }

std::vector<ScreenArea> screenAreas() {
    std::vector<ScreenArea> areas;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect r = s->availableGeometry();
        areas.push_back({r.x(), r.y(), r.width(), r.height()});
    }
    return areas;
}

}  // namespace

void MessageBoxPrompts::message(QWidget* parent, const QString& title, const QString& text, PromptIcon icon) {
    QMessageBox box(icon == PromptIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon, title, text,
                    QMessageBox::Ok, parent);
    box.setObjectName("messageBox");
    box.exec();
}

Viewer::Viewer(ViewerOptions options, ViewerPrompts& prompts) : options_(std::move(options)), prompts_(prompts) {
    pollTimer_.setSingleShot(true);
    connect(&pollTimer_, &QTimer::timeout, this, &Viewer::poll);
}

Viewer::~Viewer() {
    qApp->removeEventFilter(this);
    browser_.reset();
    window_.reset();
}

const char* Viewer::aboutText() {
    return "Modified 24 November 2010\n"
           "Help viewer for Orvel, written by Drumlo.\n"
           "Pages are shown by Qt WebEngine.";
}

QUrl Viewer::topicAddress(const std::string& topic) const {
    if (topic.empty()) return helpAddress_;
    return QUrl(helpAddress_.toString(QUrl::FullyEncoded) + q(topic));
}

Viewer::StartResult Viewer::start() {
    PathletIni ini = PathletIni::read(settingsFile());
    settings_ = readStartSettings(ini);
    if (!settings_.hasHelpFile) {
        ended_ = true;
        prompts_.message(nullptr, defaultTitle, "No Helpfile specified", PromptIcon::Error);
        return StartResult::NoHelpFile;
    }
    helpAddress_ = QUrl::fromLocalFile(common::qttext::toFileName(
        (options_.dataFolder.empty() ? options_.programFolder : options_.dataFolder) + settings_.helpFile));
    topic_ = settings_.topic;

    const WindowGeometry g = usableGeometry(settings_.geometry, screenAreas());
    // The Help menu's third entry: the maker's address of the build, or without
    // one the help file's contact section, which needs no network.
    const bool contactDefault = options_.makerAddress.empty();
    makerAddress_ = contactDefault ? topicAddress("#contact") : QUrl::fromUserInput(q(options_.makerAddress));
    const QString makerCaption = contactDefault ? makerAddress_.toDisplayString() : q(options_.makerAddress);
    window_ = std::make_unique<ViewerWindow>(q(settings_.title), makerCaption);
    window_->move(g.x, g.y);
    window_->resize(g.width, g.height);
    window_->show();
    if (window_->winId() == 0) {
        window_.reset();
        ended_ = true;
        writeClosingMarks();
        return StartResult::NoWindow;
    }

    auto create = reinterpret_cast<common::browser::CreateBrowserView>(
        QLibrary::resolve(common::qttext::toFileName(options_.browserModule), createBrowserViewSymbol));
    if (create) browser_.reset(create(window_->clientArea()));
    if (!browser_) {
        window_->hide();
        ended_ = true;
        prompts_.message(window_.get(), "Error", "ATL.dll not found", PromptIcon::None);
        window_.reset();
        return StartResult::NoBrowser;
    }
    window_->setBrowserWidget(browser_->widget());
    show(topicAddress(topic_));

    window_->setStatus("Loading Help " + QFileInfo(helpAddress_.toLocalFile()).fileName());
    connectWindow();
    window_->layoutControls();
    // The window took a while to build: a request or quit mark the editor
    // wrote meanwhile is not overwritten but left for the first poll.
    bool leftForPoll = false;
    rewrite([&](const PathletIni& now) {
        std::vector<common::ini::KeyValue> values = startWrites(window_->winId(), now, now.stamp(), ini.stamp());
        leftForPoll = std::none_of(values.begin(), values.end(),
                                   [](const common::ini::KeyValue& kv) { return kv.first == lastTimeKey; });
        return values;
    });
    if (leftForPoll) schedulePoll();

    qApp->installEventFilter(this);
    pollTimer_.start(options_.pollIntervalMs);
    return StartResult::Running;
}

void Viewer::connectWindow() {
    ViewerWindow& w = *window_;
    w.onContents = [this] { show(topicAddress("#TOP")); };
    w.onContact = [this] { show(topicAddress("#contact")); };
    w.onMaker = [this] { show(makerAddress_); };
    w.onAbout = [this] { prompts_.message(window_.get(), q(settings_.title), aboutText(), PromptIcon::None); };
    w.onExit = [this] { end(); };
    w.onClose = [this] { end(); };
    w.onBack = [this] { browser_->back(); };
    w.onNext = [this] { browser_->forward(); };
    w.onStop = [this] { browser_->stop(); };
    w.onGo = [this] {
        const QString typed = window_->addressText().trimmed();
        if (!typed.isEmpty()) show(QUrl::fromUserInput(typed));
    };
}

void Viewer::show(const QUrl& address) {
    shown_.push_back(address);
    browser_->load(address);
}

bool Viewer::eventFilter(QObject* watched, QEvent* event) {
    // Whatever the window system delivers is a pass of the event loop: look at the file after it.
    if (event->spontaneous()) schedulePoll();
    return QObject::eventFilter(watched, event);
}

void Viewer::schedulePoll() {
    if (pollQueued_ || ended_) return;
    pollQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        pollQueued_ = false;
        poll();
    });
}

void Viewer::poll() {
    if (ended_ || !window_) return;
    // Most polls find nothing to do; they only read, without taking the lock.
    const PathletIni peek = PathletIni::read(settingsFile());
    const PollPlan seen = planPoll(peek, peek.stamp(), unstored_);
    if (seen.action == PollAction::Quit) {
        end();
        return;
    }
    if (seen.action == PollAction::Nothing && seen.writes.empty()) {
        pollTimer_.start(options_.pollIntervalMs);
        return;
    }
    // Something to write: look again under the lock, where the editor cannot
    // slip a request in between this read and the write.
    PollPlan plan;
    std::string topic = topic_;
    rewrite([&](const PathletIni& now) {
        plan = planPoll(now, now.stamp(), unstored_);
        if (plan.action == PollAction::Request) topic = now.text(lastHelpKey, topic_);
        return plan.writes;
    });
    if (plan.action == PollAction::Quit) {
        end();
        return;
    }
    if (plan.action == PollAction::Request) {
        topic_ = topic;
        show(topicAddress(topic_));
        window_->setStatus("LASTHELP " + q(topic_));
    }
    pollTimer_.start(options_.pollIntervalMs);
}

void Viewer::rewrite(const std::function<std::vector<common::ini::KeyValue>(const PathletIni&)>& plan) {
    std::vector<common::ini::KeyValue> values;
    std::optional<FileStamp> version;
    const bool stored = update(settingsFile(), [&](PathletIni& now) {
        values = plan(now);
        version = now.stamp();
        now.set(values);
    });
    // A write that could not be stored (a folder the viewer may not write, a
    // full disk) is remembered with the version of the file it answered: until
    // that file changes, the request in it counts as taken and the next polls
    // only try the write again, rather than taking the request, and showing its
    // page, on every pass.
    if (stored || values.empty())
        unstored_.reset();
    else
        unstored_ = UnstoredWrite{version, values};
}

WindowGeometry Viewer::currentGeometry() const {
    const QRect frame = window_->frameGeometry();
    const QRect inner = window_->geometry();
    if (window_->isMaximized() || window_->isFullScreen()) {
        // Store the normal window, not the one that covers the screen.
        const QRect normal = window_->normalGeometry();
        if (normal.isValid()) {
            const QPoint margin = inner.topLeft() - frame.topLeft();
            return {normal.x() - margin.x(), normal.y() - margin.y(), normal.width(), normal.height()};
        }
    }
    return {frame.x(), frame.y(), inner.width(), inner.height()};
}

void Viewer::writeClosingMarks() {
    update(settingsFile(), [](PathletIni& ini) { ini.set(closingMarks()); });
}

void Viewer::end() {
    if (ended_ || !window_) return;
    ended_ = true;
    pollTimer_.stop();
    qApp->removeEventFilter(this);
    const std::vector<common::ini::KeyValue> values = closingValues(currentGeometry());
    update(settingsFile(), [&](PathletIni& ini) { ini.set(values); });
    window_->hide();
    emit finished();
}

}  // namespace viewer
