// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window and the nested loop that waits for a worker thread.
#include "framework/ProgressWork.h"

#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <thread>

#include "common/PathParts.h"
#include "common/QtText.h"
#include "framework/DialogLook.h"
#include "framework/LoopGuard.h"
#include "framework/ModalLoops.h"

namespace framework {

namespace {

constexpr int barSteps = 1000;

// The file's name, a bar and Cancel. Escape and the close box cancel as the
// button does; the window stays until the work has stopped.
class ProgressWindow : public QDialog {
public:
    ProgressWindow(QWidget* owner, LongWork::Kind kind, const std::string& fileName, LongWork::Progress& progress)
        : QDialog(owner), progress_(progress) {
        setWindowTitle(ProgressWork::title(kind));
        setObjectName(QStringLiteral("progressWindow"));
        auto* layout = new QVBoxLayout(this);
        auto* name = new QLabel(common::qttext::toFileName(common::paths::filePart(fileName)), this);
        name->setObjectName(QStringLiteral("fileName"));
        name->setToolTip(common::qttext::toFileName(fileName));
        bar_ = new QProgressBar(this);
        bar_->setObjectName(QStringLiteral("bar"));
        bar_->setRange(0, barSteps);
        bar_->setAccessibleName(QStringLiteral("Progress"));
        bar_->setMinimumWidth(320);
        cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
        cancel_->setObjectName(QStringLiteral("cancel"));
        cancel_->setDefault(true);
        layout->addWidget(name);
        layout->addWidget(bar_);
        layout->addWidget(cancel_, 0, Qt::AlignRight);
        connect(cancel_, &QPushButton::clicked, this, [this] { cancel(); });
        common::dialoglook::prepare(this);
        // Never early: a coarse timer may fire a twentieth before its time.
        show_.setTimerType(Qt::PreciseTimer);
        show_.setSingleShot(true);
        show_.setInterval(ProgressWork::showAfter);
        connect(&show_, &QTimer::timeout, this, &ProgressWindow::appear);
        tick_.setInterval(50);
        connect(&tick_, &QTimer::timeout, this, &ProgressWindow::follow);
        show_.start();
        tick_.start();
    }

    void reject() override { cancel(); }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        cancel();
    }

private:
    void cancel() {
        progress_.cancel();
        cancel_->setEnabled(false);
    }

    void appear() {
        follow();
        show();
        raise();
        activateWindow();
        cancel_->setFocus();
    }

    void follow() {
        const std::uint64_t total = progress_.total();
        const std::uint64_t done = std::min(progress_.done(), total);
        bar_->setValue(
            total == 0 ? 0 : static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * barSteps));
    }

    LongWork::Progress& progress_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    QTimer show_;
    QTimer tick_;
};

}  // namespace

const char* ProgressWork::title(Kind kind) { return kind == Kind::Opening ? "Opening File" : "Saving File"; }

void ProgressWork::run(Kind kind, const std::string& fileName, Progress& progress, const std::function<void()>& work) {
    ProgressWindow window(loops_.mainWindow(), kind, fileName, progress);
    // Input reaches only the progress window (hidden at first); commands wait,
    // idle work pauses and close requests are held, while repaints and the
    // window manager's pings are answered by the loop below.
    const LoopGuard guard(loops_, &window, {}, LoopGuard::Input::OwnOnly);
    QEventLoop loop;
    std::atomic<bool> finished{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        finished.store(true);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (!finished.load()) loop.exec();
    worker.join();
    window.hide();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace framework
