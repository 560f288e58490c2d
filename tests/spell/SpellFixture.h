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
#include "spell/SpellChecker.h"
#include "spell/SpellDialog.h"
#include "support/OrvelFixture.h"

class SpellFixture : public OrvelFixture {
protected:
    // Starts the editor recording help requests instead of showing them.
    bool startOrvel(const std::vector<std::string>& parameters = {}) {
        OrvelFixture::help = &help;
        return OrvelFixture::startOrvel(parameters);
    }

    // Starts with "Dict" naming a list of these words and waits for the background load.
    void startWithWords(const std::vector<std::string>& words) {
        std::string bytes;
        for (const auto& w : words) bytes += w + "\n";
        writeBytes(programFile("words.dic"), bytes);
        setDict("words.dic");
        ASSERT_TRUE(startOrvel());
        ASSERT_TRUE(waitLoaded());
    }
    void setDict(const std::string& name) { writeBytes(settings.settingsFile, "[Spelling]\r\nDict=" + name + "\r\n"); }
    bool waitLoaded(int ms = 20000) {
        QElapsedTimer t;
        t.start();
        while (orvel->spell()->dictionaryLoading() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return !orvel->spell()->dictionaryLoading();
    }
    spell::SpellChecker& checker() const { return *orvel->spell(); }

    // A document window with this text (a clean, saved file).
    EditorControl& openText(const std::string& name, const std::string& bytes) {
        const std::string path = programFile(name);
        writeBytes(path, bytes);
        EXPECT_TRUE(documents().openDocument(path));
        settle();
        return *activeEditor();
    }
    std::vector<std::string> messagesTitled(const std::string& title) const {
        std::vector<std::string> out;
        for (const auto& c : prompter.calls)
            if (c.kind == "message" && c.title == title) out.push_back(c.text);
        return out;
    }
    static std::pair<long, long> selectionOf(const EditorControl& ed) {
        return {ed.send(QsciScintillaBase::SCI_GETSELECTIONSTART), ed.send(QsciScintillaBase::SCI_GETSELECTIONEND)};
    }
    static std::pair<long, long> selectionOf(const Document& d) {
        const Document::Piece p = d.mainSelection();
        return {p.start, p.end};
    }

    RecordingHelp help;
};

// Runs one step each time the spell dialog is up and no box is open over it.
// A dialog still open a while after the last step is closed and reported.
class DialogDriver {
public:
    using Step = std::function<void(spell::SpellDialog&)>;

    // Follows whichever editor `orvel` holds, a restarted one too.
    DialogDriver(const std::unique_ptr<Orvel>& orvel, std::deque<Step> steps)
        : orvel_(orvel), steps_(std::move(steps)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
        clock_.start();
    }
    // Steps not run, and whether the dialog had to be closed by force.
    std::size_t stepsLeft() const { return steps_.size(); }
    bool leftOpen() const { return leftOpen_; }
    // The suspect field each time a step ran.
    std::vector<std::string> suspects;

private:
    void tick() {
        spell::SpellChecker* c = orvel_ ? orvel_->spell() : nullptr;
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

    const std::unique_ptr<Orvel>& orvel_;
    std::deque<Step> steps_;
    QTimer timer_;
    QElapsedTimer clock_;
    int idleTicks_ = 0;
    bool leftOpen_ = false;
};
