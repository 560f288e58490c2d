// SPDX-License-Identifier: GPL-3.0-or-later
// Long work beside the event loop: no window for short work, the progress window after half a second, Cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "framework/LoopGuard.h"
#include "framework/ModalLoops.h"
#include "framework/ProgressWork.h"

namespace framework {

namespace {

// The progress window, when one is shown.
QWidget* shownProgressWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == "progressWindow") return w;
    return nullptr;
}

// Counts the key presses and repaints a window gets.
class Counting : public QWidget {
public:
    int keys = 0;
    int paints = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// Work that runs until it is cancelled, half done meanwhile; with a deadline,
// so that a window that never offers Cancel fails the test instead of hanging it.
std::function<void()> untilCancelled(LongWork::Progress& progress, std::atomic<bool>& sawCancel) {
    return [&progress, &sawCancel] {
        progress.advance(progress.total() / 2);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!progress.cancelled() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        sawCancel = progress.cancelled();
    };
}

}  // namespace

class ProgressWorkTest : public ::testing::Test {
protected:
    void SetUp() override {
        main.resize(300, 200);
        main.show();
        loops.setMainWindow(&main);
    }
    void TearDown() override { loops.setMainWindow(nullptr); }

    Counting main;
    ModalLoops loops;
    ProgressWork work{loops};
};

TEST_F(ProgressWorkTest, ShortWorkRunsBesideTheLoopAndShowsNothing) {
    LongWork::Progress progress(100);
    bool windowSeen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { windowSeen = windowSeen || shownProgressWindow(); });
    watch.start(5);
    std::thread::id ranOn;
    work.run(LongWork::Kind::Saving, "/site/short.htm", progress, [&] {
        ranOn = std::this_thread::get_id();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        progress.advance(100);
    });
    EXPECT_NE(ranOn, std::this_thread::get_id()) << "the work runs on a thread of its own";
    EXPECT_FALSE(windowSeen) << "work under half a second shows no window";
    EXPECT_FALSE(progress.cancelled());
    EXPECT_FALSE(loops.running());
}

// Long work: the window comes after half a second, not before, with the file's
// name, a bar that follows the work and Cancel; meanwhile the main window
// repaints but takes no input, and each way of cancelling reaches the work.
TEST_F(ProgressWorkTest, LongWorkShowsTheFileABarAndCancelAfterHalfASecond) {
    const struct {
        const char* name;
        std::function<void(QWidget&)> cancel;
    } rows[] = {
        {"the Cancel button",
         [](QWidget& w) { QTest::mouseClick(w.findChild<QPushButton*>("cancel"), Qt::LeftButton); }},
        {"Return on the focused Cancel", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Return); }},
        {"Escape", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"the close box", [](QWidget& w) { w.close(); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        LongWork::Progress progress(1000);
        std::atomic<bool> sawCancel{false};
        QElapsedTimer clock;
        qint64 shownAfter = -1;
        std::string label;
        int bar = -1;
        QString button;
        const int paintsBefore = main.paints;
        int keysWhileRunning = -1;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            main.update();
            QWidget* w = shownProgressWindow();
            if (!w || shownAfter >= 0) return;
            shownAfter = clock.elapsed();
            QTest::qWait(120);  // the bar follows the work in steps
            label = w->findChild<QLabel*>("fileName")->text().toStdString();
            bar = w->findChild<QProgressBar*>("bar")->value();
            button = w->findChild<QPushButton*>("cancel")->text();
            QTest::keyClick(&main, Qt::Key_A);
            keysWhileRunning = main.keys;
            r.cancel(*w);
        });
        watch.start(10);
        clock.start();
        work.run(LongWork::Kind::Opening, "/site/logs/long.log", progress, untilCancelled(progress, sawCancel));
        watch.stop();
        EXPECT_GE(shownAfter, 500) << "not before half a second";
        EXPECT_EQ(label, "long.log");
        EXPECT_EQ(bar, 500) << "half of the work done";
        EXPECT_EQ(button, "Cancel");
        EXPECT_TRUE(sawCancel);
        EXPECT_EQ(keysWhileRunning, 0) << "the main window takes no input meanwhile";
        EXPECT_GT(main.paints, paintsBefore) << "the main window repaints meanwhile";
        EXPECT_EQ(shownProgressWindow(), nullptr) << "the window goes with the work";
        EXPECT_FALSE(loops.running());
    }
}

TEST_F(ProgressWorkTest, WhatTheWorkThrowsReachesTheCaller) {
    LongWork::Progress progress(1);
    EXPECT_THROW(work.run(LongWork::Kind::Saving, "/x.htm", progress, [] { throw std::runtime_error("disk gone"); }),
                 std::runtime_error);
    EXPECT_FALSE(loops.running());
}

}  // namespace framework
