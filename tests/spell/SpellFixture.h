// SPDX-License-Identifier: GPL-3.0-or-later
// A running editor with a word list, and a driver that answers the spell dialog while its loop runs.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <deque>
#include <functional>

#include "documents/Document.h"
#include "documents/Documents.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"
#include "framework/IdleStep.h"
#include "spell/SpellChecker.h"
#include "spell/SpellDialog.h"
#include "support/DocumentFixture.h"
#include "support/OrvelFixture.h"

namespace spell {

// What both spell fixtures give the tests.
struct SpellHelpers {
    static std::vector<std::string> messagesTitled(const testsupport::ScriptedPrompter& prompter,
                                                   const std::string& title) {
        std::vector<std::string> out;
        for (const auto& c : prompter.calls)
            if (c.kind == "message" && c.title == title) out.push_back(c.text);
        return out;
    }
    static std::pair<long, long> selectionOf(const editor::EditorControl& ed) {
        return {ed.send(QsciScintillaBase::SCI_GETSELECTIONSTART), ed.send(QsciScintillaBase::SCI_GETSELECTIONEND)};
    }
    static bool waitLoaded(const spell::SpellChecker& checker, int ms) {
        QElapsedTimer t;
        t.start();
        while (checker.dictionaryLoading() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return !checker.dictionaryLoading();
    }
};

// The spell checker on documents without windows: the pass and its dialog,
// the commands in the fixture's table.
class SpellOnDocuments : public testsupport::DocumentFixture {
protected:
    void SetUp() override {
        testsupport::DocumentFixture::SetUp();
        loops.setIdle(&idle);
    }
    void TearDown() override {
        checker_.reset();
        testsupport::DocumentFixture::TearDown();
    }
    // A checker with a word list of these words, loaded in the background.
    void startWithWords(const std::vector<std::string>& words) {
        std::string bytes;
        for (const auto& w : words) bytes += w + "\n";
        testsupport::writeBytes(programFile("words.dic"), bytes);
        settings.dictionary = "words.dic";
        checker_ =
            std::make_unique<spell::SpellChecker>(spell::Services{*documents, prompter, settings, loops, help, &idle});
        checker_->registerCommands(*commands);
        checker_->startDictionaryLoad();
        ASSERT_TRUE(SpellHelpers::waitLoaded(*checker_, 20000));
    }
    spell::SpellChecker& checker() const { return *checker_; }
    // A document with this text (a clean, saved file), made active.
    editor::EditorControl& openText(const std::string& name, const std::string& bytes) {
        return open(name, bytes).control();
    }
    std::vector<std::string> messagesTitled(const std::string& title) const {
        return SpellHelpers::messagesTitled(prompter, title);
    }
    static std::pair<long, long> selectionOf(const editor::EditorControl& ed) { return SpellHelpers::selectionOf(ed); }

    framework::IdleStep idle;
    std::unique_ptr<spell::SpellChecker> checker_;
};

class SpellFixture : public testsupport::OrvelFixture {
protected:
    // Starts the editor recording help requests instead of showing them.
    bool startOrvel(const std::vector<std::string>& parameters = {}) {
        testsupport::OrvelFixture::help = &help;
        return testsupport::OrvelFixture::startOrvel(parameters);
    }

    // Starts with "Dict" naming a list of these words and waits for the background load.
    void startWithWords(const std::vector<std::string>& words) {
        std::string bytes;
        for (const auto& w : words) bytes += w + "\n";
        testsupport::writeBytes(programFile("words.dic"), bytes);
        setDict("words.dic");
        ASSERT_TRUE(startOrvel());
        ASSERT_TRUE(waitLoaded());
    }
    void setDict(const std::string& name) {
        testsupport::writeBytes(settings.settingsFile, "[Spelling]\r\nDict=" + name + "\r\n");
    }
    bool waitLoaded(int ms = 20000) { return SpellHelpers::waitLoaded(*orvel->spell(), ms); }
    spell::SpellChecker& checker() const { return *orvel->spell(); }

    // A document window with this text (a clean, saved file).
    editor::EditorControl& openText(const std::string& name, const std::string& bytes) {
        const std::string path = programFile(name);
        testsupport::writeBytes(path, bytes);
        EXPECT_TRUE(documents().openDocument(path));
        testsupport::settle();
        return *activeEditor();
    }
    std::vector<std::string> messagesTitled(const std::string& title) const {
        return SpellHelpers::messagesTitled(prompter, title);
    }
    static std::pair<long, long> selectionOf(const editor::EditorControl& ed) { return SpellHelpers::selectionOf(ed); }
    static std::pair<long, long> selectionOf(const documents::Document& d) {
        const documents::Document::Piece p = d.mainSelection();
        return {p.start, p.end};
    }

    testsupport::RecordingHelp help;
};

// Runs one step each time the spell dialog is up and no box is open over it.
// A dialog still open a while after the last step is closed and reported.
class DialogDriver {
public:
    using Step = std::function<void(spell::SpellDialog&)>;

    // Follows whichever checker `checker` gives at each tick.
    DialogDriver(std::function<spell::SpellChecker*()> checker, std::deque<Step> steps)
        : checker_(std::move(checker)), steps_(std::move(steps)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
        clock_.start();
    }
    // The checker of whichever editor `orvel` holds, a restarted one too.
    DialogDriver(const std::unique_ptr<app::Orvel>& orvel, std::deque<Step> steps)
        : DialogDriver([&orvel] { return orvel ? orvel->spell() : nullptr; }, std::move(steps)) {}
    // A checker of the test's own.
    DialogDriver(const std::unique_ptr<spell::SpellChecker>& checker, std::deque<Step> steps)
        : DialogDriver([&checker] { return checker.get(); }, std::move(steps)) {}
    // Steps not run, and whether the dialog had to be closed by force.
    std::size_t stepsLeft() const { return steps_.size(); }
    bool leftOpen() const { return leftOpen_; }
    // The suspect field each time a step ran.
    std::vector<std::string> suspects;

private:
    void tick() {
        spell::SpellChecker* c = checker_();
        spell::SpellDialog* d = c ? c->dialog() : nullptr;
        if (!d || !d->isVisible() || QApplication::activeModalWidget()) return;
        if (steps_.empty()) {
            if (++idleTicks_ > 40 || clock_.elapsed() > 20000) {
                leftOpen_ = true;
                d->close();
            }
            return;
        }
        Step s = std::move(steps_.front());
        steps_.pop_front();
        suspects.push_back(d->suspect());
        s(*d);
    }

    std::function<spell::SpellChecker*()> checker_;
    std::deque<Step> steps_;
    QTimer timer_;
    QElapsedTimer clock_;
    int idleTicks_ = 0;
    bool leftOpen_ = false;
};

}  // namespace spell
