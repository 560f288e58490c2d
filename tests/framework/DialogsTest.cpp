// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own dialogs: the message box with a Help button, the font chooser
// with a colour, the idle step and the built-in pictures.
#include <QAccessible>
#include <QApplication>
#include <QColorDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <tuple>

#include "framework/FontColourDialog.h"
#include "framework/IdleStep.h"
#include "framework/MessageBoxWithHelp.h"
#include "framework/ModalLoops.h"
#include "framework/Pictures.h"
#include "framework/QtPrompter.h"
#include "support/OrvelFixture.h"

namespace framework {

namespace {}  // namespace

// The lambda is handed over before message is called, because that call returns only once the box
// is answered; everything the test does to the box happens inside that call. Results land in
// locals that the checks at the end read.
TEST(MessageBoxWithHelp, HelpCallsBackAndLeavesTheBoxOpen) {
    ModalLoops loops;
    QtPrompter prompter(loops);
    int helps = 0;
    bool openAfterHelp = false;
    testsupport::whenModalShown([&](QWidget* box) {
        EXPECT_EQ(box->windowTitle(), "Lower Case Tags");
        EXPECT_EQ(box->findChild<QLabel*>("messageText")->text(), "Apply?");
        EXPECT_NE(box->findChild<QLabel*>("messageIcon"), nullptr);
        EXPECT_NE(box->findChild<QPushButton*>("cancelButton"), nullptr);
        // Help is clicked twice, so a callback that fired only once, or a box that closed on the
        // first click, would show: helps must reach 2.
        QTest::mouseClick(box->findChild<QPushButton*>("helpButton"), Qt::LeftButton);
        QTest::mouseClick(box->findChild<QPushButton*>("helpButton"), Qt::LeftButton);
        // Visibility is read between the Help clicks and the No click, since the No click ends the
        // box and the question could no longer be answered afterwards.
        openAfterHelp = box->isVisible();
        QTest::mouseClick(box->findChild<QPushButton*>("noButton"), Qt::LeftButton);
    });
    const Answer a = prompter.message("Lower Case Tags", "Apply?", MessageIcon::Question, MessageButtons::YesNoCancel,
                                      [&] { ++helps; });
    EXPECT_EQ(a, Answer::No);
    EXPECT_EQ(helps, 2);
    EXPECT_TRUE(openAfterHelp);
}

TEST(MessageBoxWithHelp, ButtonSetsAndWhatEscapeAnswers) {
    const struct {
        MessageButtons buttons;
        // The order counts: entry i is compared with the i-th button that findChildren returns,
        // and the first entry must also be the default button.
        std::vector<const char*> present;
        // Escape picks the answer that changes least: Cancel where there is one, otherwise No or
        // KeepMine, and Ok when it is the only button.
        Answer onEscape;
    } rows[] = {
        {MessageButtons::Ok, {"okButton"}, Answer::Ok},
        {MessageButtons::YesNo, {"yesButton", "noButton"}, Answer::No},
        {MessageButtons::YesNoCancel, {"yesButton", "noButton", "cancelButton"}, Answer::Cancel},
        {MessageButtons::ReloadKeepMine, {"reloadButton", "keepMineButton"}, Answer::KeepMine},
    };
    for (const auto& r : rows) {
        MessageBoxWithHelp box(nullptr, "t", "x", MessageIcon::None, r.buttons, {});
        const auto buttons = box.findChildren<QPushButton*>();
        // A fatal check, because the lines below index buttons by the length of present; with
        // fewer buttons they would read past the end of the list.
        ASSERT_EQ(buttons.size(), static_cast<qsizetype>(r.present.size()));
        for (std::size_t i = 0; i < r.present.size(); ++i) EXPECT_EQ(buttons[i]->objectName(), r.present[i]);
        EXPECT_TRUE(buttons[0]->isDefault());
        EXPECT_EQ(box.findChild<QLabel*>("messageIcon"), nullptr);  // no icon asked for
        EXPECT_EQ(box.findChild<QPushButton*>("helpButton"), nullptr);
        // Armed before exec, which blocks until the box closes; the key press is what ends it.
        testsupport::whenModalShown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        box.exec();
        EXPECT_EQ(box.answer(), r.onEscape);
    }
}

// The pair for a file another program changed: each button answers for itself.
TEST(MessageBoxWithHelp, ReloadAndKeepMineAnswerWhatTheySay) {
    ModalLoops loops;
    QtPrompter prompter(loops);
    for (const auto& [name, caption, answer] : {std::tuple{"reloadButton", "&Reload", Answer::Reload},
                                                std::tuple{"keepMineButton", "&Keep Mine", Answer::KeepMine}}) {
        // A lambda cannot capture structured bindings before C++20, so name and caption are bound
        // again as captures of its own.
        testsupport::whenModalShown([&, name = name, caption = caption](QWidget* box) {
            auto* b = box->findChild<QPushButton*>(name);
            ASSERT_NE(b, nullptr) << name;
            EXPECT_EQ(b->text(), caption);
            QTest::mouseClick(b, Qt::LeftButton);
        });
        EXPECT_EQ(prompter.message("Orvel v 3", "changed", MessageIcon::Question, MessageButtons::ReloadKeepMine, {}),
                  answer);
    }
}

// Assistive technology meets the box as the toolkit's own message box: an
// alert, its whole message as description, with Help or without.
TEST(MessageBoxWithHelp, PresentsItselfAsAnAlertWithItsText) {
    // The 300 letters without a blank make a line that must be broken to fit on screen, and the
    // newline after the first sentence belongs to the message itself.
    const std::string longText = "Unable to load file\n/a/very/long/path/" + std::string(300, 'x') + ".txt";
    for (bool withHelp : {false, true}) {
        SCOPED_TRACE(withHelp ? "with Help" : "without Help");
        // The empty lambda is wrapped in std::function so that both branches of the conditional
        // share a type; nullptr then becomes an empty function, which stands for no Help.
        MessageBoxWithHelp box(nullptr, "Orvel3 Error", QString::fromStdString(longText), MessageIcon::Error,
                               MessageButtons::Ok, withHelp ? std::function<void()>([] {}) : nullptr);
        box.show();
        QAccessibleInterface* acc = QAccessible::queryAccessibleInterface(&box);
        ASSERT_NE(acc, nullptr);
        EXPECT_EQ(acc->role(), QAccessible::AlertMessage);
        EXPECT_EQ(acc->text(QAccessible::Name), "Orvel3 Error");
        // The description has to equal the string given to the constructor, so line breaks added
        // for display must not reach it.
        EXPECT_EQ(acc->text(QAccessible::Description).toStdString(), longText) << "whole, not as wrapped on screen";
        // Each button needs a name a screen reader can speak, Help included in the second round.
        for (QPushButton* b : box.findChildren<QPushButton*>())
            EXPECT_FALSE(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name).isEmpty());
        box.hide();
    }
}

TEST(MessageBoxWithHelp, LongTextsWrapAndNoBoxIsWiderThanTheScreen) {
    // The available geometry leaves out space the desktop reserves, such as panels, so the limit
    // is stricter than the full screen size.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const std::string longName = "/" + std::string(64000, 'n');
    const struct {
        const char* name;
        std::string text;
    } rows[] = {
        {"a 64,001-byte name without a blank", "Unable to load file\n" + longName},
        {"a long sentence", "Unable to save file\n" + std::string(300, 'w') + " " + std::string(2000, 'x')},
        {"many short words",
         [] {
             // 3000 times five characters gives 15,000, with a blank after each word: the opposite
             // of the first row, which offers no blank to break at.
             std::string t;
             for (int i = 0; i < 3000; ++i) t += "word ";
             return t;
         }()},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        MessageBoxWithHelp box(nullptr, "Orvel3 Error", QString::fromStdString(r.text), MessageIcon::Error,
                               MessageButtons::Ok, {});
        box.show();
        // Lets pending show and layout events run first, so that the sizes read below are those of
        // the laid-out box.
        QCoreApplication::processEvents();
        EXPECT_LE(box.width(), room.width());
        auto* ok = box.findChild<QPushButton*>("okButton");
        ASSERT_NE(ok, nullptr);
        // mapTo turns the button's top left corner into box coordinates; with the size added, the
        // check covers the whole button and not just the corner.
        EXPECT_TRUE(box.rect().contains(QRect(ok->mapTo(&box, QPoint(0, 0)), ok->size()))) << "OK stays inside the box";
        // Nothing of the text is lost to the wrapping.
        EXPECT_EQ(box.findChild<QLabel*>("messageText")->text().remove('\n').toStdString(),
                  QString::fromStdString(r.text).remove('\n').toStdString());
        box.hide();
    }
}

TEST(FontColourDialog, StartsAtTheGivenFontAndColourAndReturnsTheChoice) {
    QFont f("DejaVu Sans Mono");
    f.setPointSize(13);
    FontColourDialog d(nullptr, f, QColor(0, 0, 255));
    EXPECT_EQ(d.selectedFont().pointSize(), 13);
    EXPECT_EQ(d.selectedColour(), QColor(0, 0, 255));
    // Two dialogs are driven from here: this callback works the font dialog, and the one set up
    // inside it works the colour chooser that the button opens.
    testsupport::whenModalShown([](QWidget* w) {
        // The colour button opens the colour chooser; pick red there.
        QTimer::singleShot(0, [] {
            // This runs from a zero timer queued before the click, so it is set up as soon as an
            // event loop turns, including the loop of a chooser opened by that click.
            testsupport::whenModalShown([](QWidget* chooser) {
                auto* c = qobject_cast<QColorDialog*>(chooser);
                ASSERT_NE(c, nullptr);
                c->setCurrentColor(QColor(255, 0, 0));
                c->accept();
            });
        });
        QTest::mouseClick(w->findChild<QPushButton*>("colourButton"), Qt::LeftButton);
        // Accepting waits 50 ms after the click has returned, leaving time for the chosen colour
        // to arrive. With w as context object, the timer is dropped if the dialog is destroyed
        // first.
        QTimer::singleShot(50, w, [w] { static_cast<QDialog*>(w)->accept(); });
    });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_EQ(d.selectedColour(), QColor(255, 0, 0));
    // Choosing a colour must leave the font alone, so the size is still the 13 set at the start.
    EXPECT_EQ(d.selectedFont().pointSize(), 13);
}

TEST(IdleStep, RunsOnlyWhileSwitchedOn) {
    IdleStep idle;
    int runs = 0;
    idle.start([&] {
        // The step switches itself off during its fifth run, so any later run would push the count
        // past 5.
        if (++runs == 5) idle.stop();
    });
    EXPECT_TRUE(idle.running());
    // Bounded to 50 rounds, so a step that never runs or never stops fails the checks below
    // instead of hanging the test.
    for (int i = 0; i < 50 && idle.running(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(runs, 5);
    EXPECT_FALSE(idle.running());
    // Tasks take turns: while another task makes twenty steps, a stopped one
    // that still ran would have had its turns too.
    int others = 0;
    const int other = idle.add([&] { ++others; });
    for (int i = 0; i < 1000 && others < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    idle.remove(other);
    // Without the other task's twenty turns, an unchanged runs would prove nothing, so this check
    // is fatal and comes first.
    ASSERT_GE(others, 20) << "the other task did not run";
    EXPECT_EQ(runs, 5);
}

TEST(Pictures, BuiltInPicturesHaveTheirSizes) {
    Pictures p;
    p.load();
    // The expected size depends on the number: 0 to 15 are 32 pixels square, 42, 43 and 46 are 50,
    // and 44 and 45 are 40. The streamed n tells which picture failed.
    for (int n = 0; n <= 15; ++n) EXPECT_EQ(p.picture(n).size(), QSize(32, 32)) << n;
    for (int n : {42, 43, 46}) EXPECT_EQ(p.picture(n).size(), QSize(50, 50)) << n;
    for (int n : {44, 45}) EXPECT_EQ(p.picture(n).size(), QSize(40, 40)) << n;
    EXPECT_FALSE(Pictures::programIcon().isNull());
}

}  // namespace framework
