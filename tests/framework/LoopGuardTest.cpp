// SPDX-License-Identifier: GPL-3.0-or-later
// The idle step and the loop guard every nested dialog loop runs under.
#include <QApplication>
#include <QDialog>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <memory>
#include <stdexcept>

#include "documents/Documents.h"
#include "framework/CommandTable.h"
#include "framework/IdleStep.h"
#include "framework/LoopGuard.h"
#include "framework/ModalLoops.h"
#include "support/OrvelFixture.h"

namespace framework {

namespace {

// Runs the event loop for ms milliseconds.
void spin(int ms) { QTest::qWait(ms); }

}  // namespace

TEST(IdleStepSafety, StoppingOrReplacingFromInsideTheRunningStepIsSafe) {
    IdleStep idle;
    // The step owns state that stop() destroys: were the running callable
    // destroyed under it, the sanitizer build would report a use after free.
    auto owned = std::make_shared<std::string>("still here");
    std::string seen;
    idle.start([&idle, owned, &seen] {
        idle.stop();
        seen = *owned;  // after stop(): the running step must still be whole
    });
    owned.reset();
    for (int i = 0; i < 20 && idle.running(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(seen, "still here");
    EXPECT_FALSE(idle.running());

    int second = 0;
    auto first = std::make_shared<int>(7);
    int firstSeen = 0;
    idle.start([&idle, first, &second, &firstSeen] {
        idle.start([&second] { ++second; });
        firstSeen = *first;
    });
    first.reset();
    spin(30);
    EXPECT_EQ(firstSeen, 7);
    EXPECT_GT(second, 0);
    idle.stop();
}

TEST(IdleStepSafety, PausesNestAndTheStepGoesOnAfterTheLast) {
    IdleStep idle;
    int runs = 0;
    idle.start([&] { ++runs; });
    idle.pause();
    idle.pause();
    const int before = runs;
    spin(30);
    EXPECT_EQ(runs, before);
    idle.resume();
    spin(30);
    EXPECT_EQ(runs, before) << "one pause is still on";
    idle.resume();
    spin(30);
    EXPECT_GT(runs, before);
    idle.stop();
}

// Several users share the idle step (the dictionary load, the background
// colouring of each document): their steps take turns, and each user's removal
// or replacement touches only its own task.
TEST(IdleStepSafety, TasksTakeTurnsAndEachGoesOnUntilItIsRemoved) {
    IdleStep idle;
    std::string order;
    int b = 0, bRuns = 0;
    const int a = idle.add([&] { order += 'a'; });
    b = idle.add([&] {
        order += 'b';
        if (++bRuns == 2) idle.remove(b);  // removes itself while running
    });
    idle.start([&] { order += 'o'; });
    for (int i = 0; i < 50 && order.size() < 12; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_GE(order.size(), 12u);
    EXPECT_EQ(order.substr(0, 5), "aboab") << "one step each, in turn";
    EXPECT_EQ(order.substr(5, 6), "oaoaoa") << "the removed task ran no more";
    EXPECT_FALSE(idle.has(b));

    // stop() ends the started task only; another user's task goes on.
    idle.stop();
    EXPECT_FALSE(idle.running());
    EXPECT_TRUE(idle.has(a));
    order.clear();
    spin(20);
    EXPECT_NE(order.find('a'), std::string::npos);
    EXPECT_EQ(order.find('o'), std::string::npos);

    // A pause holds every task.
    idle.pause();
    order.clear();
    spin(20);
    EXPECT_EQ(order, "");
    idle.resume();
    spin(20);
    EXPECT_NE(order.find('a'), std::string::npos);
    idle.remove(a);
    order.clear();
    spin(20);
    EXPECT_EQ(order, "") << "no task left";
}

class LoopGuardTest : public testsupport::OrvelFixture {
protected:
    void SetUp() override {
        testsupport::OrvelFixture::SetUp();
        ASSERT_TRUE(startOrvel());
    }
};

TEST_F(LoopGuardTest, WhileADialogLoopRunsCommandsWaitIdleWorkPausesAndCloseRequestsAreHeld) {
    documents().newDocument();
    testsupport::settle();
    int idleRuns = 0;
    orvel->idle()->start([&] { ++idleRuns; });
    int closes = 0;
    QDialog dialog(loops.mainWindow());
    {
        LoopGuard guard(loops, &dialog, [&] { ++closes; });
        EXPECT_TRUE(loops.running());
        const int before = idleRuns;
        dispatch(cmd::New);
        EXPECT_EQ(documents().size(), 1u) << "New was dropped";
        // The close boxes of the main window and of a document window.
        loops.mainWindow()->close();
        windows().subWindowOf(13)->close();
        testsupport::settle();
        spin(30);
        EXPECT_EQ(idleRuns, before) << "the idle step waited";
        EXPECT_EQ(closes, 2);
        EXPECT_TRUE(loops.mainWindow()->isVisible());
        EXPECT_EQ(documents().size(), 1u);
    }
    EXPECT_FALSE(loops.running());
    spin(30);
    EXPECT_GT(idleRuns, 0) << "the idle step went on after the loop";
    dispatch(cmd::New);
    EXPECT_EQ(documents().size(), 2u);
    orvel->idle()->stop();
}

TEST_F(LoopGuardTest, GuardsNestAndALoopLeftByAnExceptionLeavesNothingBehind) {
    try {
        LoopGuard outer(loops);
        {
            LoopGuard inner(loops);
            EXPECT_EQ(loops.depth(), 2);
        }
        EXPECT_EQ(loops.depth(), 1);
        throw std::runtime_error("a handler failed inside the loop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(loops.depth(), 0);
    EXPECT_FALSE(orvel->idle()->paused());
    dispatch(cmd::New);
    EXPECT_EQ(documents().size(), 1u);
}

}  // namespace framework
