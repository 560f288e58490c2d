// SPDX-License-Identifier: GPL-3.0-or-later
// Test fixture helpers: temporary folders, file bytes and a started editor.
#include "support/OrvelFixture.h"

#include <stdlib.h>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "app/MainWindow.h"
#include "documents/Document.h"
#include "documents/Documents.h"
#include "documents/LoadBudget.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"
#include "windows/ChildWindows.h"

namespace testsupport {

// Starts the editor inside the test process and drives it through the event loop. Actions such as
// dispatch end in settle, so their queued work has run before the test goes on. Dialogs block the
// code that opens them, so whenShown must be armed beforehand: its timer ticks inside the dialog's
// own loop, answers the window and then sees that it closes.
void settle() {
    // Handling events can post further events and deletions, so a few rounds are made; the fixed
    // count keeps an endless stream of events from hanging the test.
    for (int i = 0; i < 3; ++i) {
        // processEvents alone leaves deleteLater objects waiting when no event loop is running, so
        // their deletion is asked for explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Returns at once; the work happens in timer ticks, in two phases. Until done is set, each tick
// looks for a visible window and acts on the first one found; after that, ticks only watch that
// window until it closes. Each phase has deadlineMs of its own, and every way out stops and
// deletes the timer.
void whenShown(const std::string& what, std::function<QWidget*()> find, std::function<void(QWidget*)> act,
               int deadlineMs) {
    // Owned by the application too, so a wait whose test ended before the
    // timer's next tick (which deletes it) is not left behind as a leak.
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // Once acted on, the window must close within the deadline too: a dialog
    // that refuses the test's answer fails the test instead of hanging it.
    auto acted = std::make_shared<QPointer<QWidget>>();
    auto done = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, what, find, act, clock, deadlineMs, acted, done] {
        if (*done) {
            QWidget* w = acted->data();
            // The QPointer turns null when the window is destroyed, so hidden and deleted both
            // count as closed.
            if (!w || !w->isVisible()) {
                timer->stop();
                timer->deleteLater();
            } else if (clock->elapsed() >= deadlineMs) {
                timer->stop();
                timer->deleteLater();
                ADD_FAILURE() << "the " << what << " \"" << w->windowTitle().toStdString() << "\" stayed open "
                              << deadlineMs << " ms after the test answered it";
                // reject ends a dialog's exec with a rejected result; other widgets can only be
                // asked to close.
                if (auto* d = qobject_cast<QDialog*>(w))
                    d->reject();
                else
                    w->close();
            }
            return;
        }
        if (QWidget* w = find(); w && w->isVisible()) {
            *done = true;
            *acted = w;
            // The time spent waiting does not count against closing: with a deadline of 5000 ms, a
            // window found at 4000 ms still gets 5000 ms to close.
            clock->restart();
            act(w);
            return;
        }
        // Checked after find, so a window that shows up by the last tick is still answered.
        if (clock->elapsed() < deadlineMs) return;
        timer->stop();
        timer->deleteLater();
        // Whatever runs a loop instead is closed, so the test ends rather than hangs.
        if (QWidget* other = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "waited " << deadlineMs << " ms for " << what << "; the dialog \""
                          << other->windowTitle().toStdString() << "\" is open instead";
            if (auto* d = qobject_cast<QDialog*>(other))
                d->reject();
            else
                other->close();
        } else {
            ADD_FAILURE() << "no " << what << " appeared within " << deadlineMs << " ms";
        }
    });
    timer->start();
}

void whenModalShown(std::function<void(QWidget*)> act, int deadlineMs) {
    whenShown(
        "modal dialog", [] { return QApplication::activeModalWidget(); }, std::move(act), deadlineMs);
}

void OrvelFixture::SetUp() {
    // Set before any editor starts, replacing an inherited value, so cache lookups that follow
    // this variable stay in the test's folder.
    setenv("XDG_CACHE_HOME", cacheHome.path().c_str(), 1);
    settings.setProgramFolder(folder.path());
}

void OrvelFixture::TearDown() {
    orvel.reset();
    // Runs the deletions that tearing down the editor has queued, while the fixture's members
    // still exist.
    settle();
}

bool OrvelFixture::startOrvel(const std::vector<std::string>& parameters) {
    // The machine's memory is asked when each file loads, so a test may change it meanwhile.
    documents::Documents::MemoryProbe memory = [this]() -> std::optional<std::uint64_t> {
        // A test's availableMemory stands in for the real figure; without one the machine is
        // asked.
        return availableMemory ? availableMemory() : documents::loadbudget::availableMemory();
    };
    orvel = std::make_unique<app::Orvel>(
        settings, loops, app::Platform{promptWith ? *promptWith : prompter, opener, help, editorCheck, memory});
    const bool ok = orvel->start(parameters);
    settle();
    return ok;
}

void OrvelFixture::dispatch(int id) {
    orvel->commands().dispatch(id);
    settle();
}

app::MainWindow& OrvelFixture::window() const { return *orvel->mainWindow(); }

bool OrvelFixture::modified(const documents::Document& document) { return document.isModified(); }

// Gives -1 before the editor is started and while it has no windows, so tests may ask at any time.
int OrvelFixture::activeChild() const { return orvel && orvel->windows() ? windows().activeChild() : -1; }

int OrvelFixture::childCount() const { return windows().childCount(); }

documents::Document* OrvelFixture::activeDocument() const {
    return orvel && orvel->windows() ? windows().activeDocument() : nullptr;
}

editor::EditorControl* OrvelFixture::activeEditor() const {
    documents::Document* d = activeDocument();
    return d ? &d->control() : nullptr;
}

std::string controlText(const editor::EditorControl& editor) { return std::string(editor.textView()); }

void replaceAsTyped(editor::EditorControl& editor, const std::string& bytes) {
    editor.send(QsciScintillaBase::SCI_CLEARALL);
    // The length is passed along, so NUL bytes in the text are inserted too instead of ending it.
    editor.sendPointer(QsciScintillaBase::SCI_ADDTEXT, bytes.size(), bytes.data());
}

std::string OrvelFixture::textOf(const editor::EditorControl& editor) { return controlText(editor); }

std::string OrvelFixture::textOf(const documents::Document& document) { return document.text(); }

void OrvelFixture::setText(documents::Document& document, const std::string& bytes) {
    setText(document.control(), bytes);
}

void OrvelFixture::setText(editor::EditorControl& editor, const std::string& bytes) { replaceAsTyped(editor, bytes); }

int OrvelFixture::addPlaceholderPreview(const std::string& fileName) {
    const windows::ChildWindows::Preview& p =
        windows().addPreview(windows().nextNumbers(), fileName, new QLabel("preview"), "Preview");
    settle();
    return p.window;
}

}  // namespace testsupport
