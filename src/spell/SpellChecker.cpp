// SPDX-License-Identifier: GPL-3.0-or-later
// The spell commands, the dictionary's background and foreground loads, the pass and the dialog's loop.
#include "spell/SpellChecker.h"

#include <QApplication>
#include <QEventLoop>
#include <QListWidget>

#include "common/QtText.h"
#include "documents/Document.h"
#include "documents/Documents.h"
#include "framework/CommandTable.h"
#include "framework/HelpService.h"
#include "framework/IdleStep.h"
#include "framework/LoopGuard.h"
#include "framework/ModalLoops.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "spell/LoadingWindow.h"
#include "spell/SpellDialog.h"
#include "spell/SpellText.h"
#include "spell/WordListFile.h"
#include "windows/ChildWindows.h"

namespace spell {

namespace {

const char* const helpTopic = "#dictionary";
const char* const dictionaryFilters = "Dictionary (*.dic)|*.dic|Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
// Both the background load and appendUserWord build their path from this name, so an added word is
// there for the next load.
const char* const userListName = "user.dic";

using Position = documents::Document::Position;

// The text of one line with its line end and ten blanks, fetched once per line
// while a pass walks along it (a page on one long line would otherwise be
// copied again for every word).
class LineCache {
public:
    explicit LineCache(const documents::Document& document) : document_(document) {}
    // The reference, and any view into it, holds until another line is asked for or the cache
    // goes.
    const std::string& text(Position line) {
        if (line != line_) {
            text_ = document_.lineText(line);
            line_ = line;
        }
        return text_;
    }
    // The document may have changed: fetch again.
    void forget() { line_ = -1; }

private:
    const documents::Document& document_;
    // No line has this number, so the first request fetches, as does the one after forget().
    Position line_ = -1;
    std::string text_;
};

}  // namespace

SpellChecker::SpellChecker(const Services& services, QObject* parent) : QObject(parent), services_(services) {
    setObjectName("spellChecker");
}

// The idle callback holds this, so it has to be stopped before the checker goes. The flag is set
// only where a background load began, so otherwise the idle service is left alone.
SpellChecker::~SpellChecker() {
    if (dictionaryLoading_) {
        dictionaryLoading_ = false;
        if (services_.idle) services_.idle->stop();
    }
}

SpellDialog* SpellChecker::dialog() const { return dialog_.data(); }

// The handlers hold this, so the checker must outlive their use by the table. Spell Check asks for
// no editor because it also accepts a preview; it and Spell Continue test the active child
// themselves.
void SpellChecker::registerCommands(framework::CommandTable& table) {
    table.add(framework::cmd::SpellCheck, framework::Needs::Nothing, [this](int active) { spellCheck(active); });
    table.add(framework::cmd::SpellContinue, framework::Needs::Nothing, [this](int active) { spellContinue(active); });
    table.add(framework::cmd::SpellSuggest, framework::Needs::Editor, [this](int active) { spellSuggest(active); });
}

// ---- the dictionary ----

void SpellChecker::startDictionaryLoad() {
    const framework::Settings& settings = services_.settings;
    if (settings.dictionary == "None" || loader_.loading() || loader_.loaded()) return;
    // When the file cannot be opened nothing is reported here. The loader stays neither loading
    // nor loaded, so the first command that needs words goes through ensureDictionary, which
    // reports the failure.
    if (!loader_.start(dictionaryFilePath(settings.settingsFolder, settings.dictionary),
                       settings.settingsFolder + userListName))
        return;
    // Turns ensureDictionary away until the last idle step, so that no foreground load fills the
    // store at the same time.
    dictionaryLoading_ = true;
    if (services_.idle) services_.idle->start([this] { dictionaryIdleStep(); });
}

// Does one loader step for each idle call. The loader goes on from the dictionary to the user's
// list by itself, so loading() turns false only after both are done and any large affix rules are
// released.
void SpellChecker::dictionaryIdleStep() {
    if (!loader_.loading()) return;
    loader_.step();
    if (loader_.loading()) return;
    // The state is settled and the idle step stopped before the message below, so that whatever
    // runs while it is open finds the load over.
    dictionaryLoading_ = false;
    if (services_.idle) services_.idle->stop();
    std::string text;
    if (loader_.dictionaryLimits().any())
        text = limitsMessage(services_.settings.dictionary, loader_.dictionaryLimits(), loader_.memoryLimit());
    // The user's list was read under the higher limit, the dictionary's plus 16 MiB, so that sum
    // is the one to report. If both lists left something out, a blank line joins the two texts
    // into one message.
    if (loader_.userListLimits().any())
        text += (text.empty() ? "" : "\n\n") + limitsMessage(userListName, loader_.userListLimits(),
                                                             loader_.memoryLimit() + DictionaryLoader::userListReserve);
    tellLimits(text);
}

void SpellChecker::tellLimits(const std::string& text) {
    if (text.empty()) return;
    services_.prompter.message("Dictionary", text, framework::MessageIcon::Information, framework::MessageButtons::Ok);
}

// True means the store may be used, even if the user ended the load early. False means the command
// has to stop; the user has already been told why or has declined.
bool SpellChecker::ensureDictionary() {
    framework::Prompter& ask = services_.prompter;
    framework::Settings& settings = services_.settings;
    if (dictionaryLoading_) {
        ask.message("Drumlo Orvel v3", "Dictionary still loading", framework::MessageIcon::Information,
                    framework::MessageButtons::Ok);
        return false;
    }
    const auto help = [this] { services_.help.showTopic(helpTopic); };
    // Kept apart from the settings until the file has opened, so that a choice that cannot be read
    // does not replace the configured name.
    std::string name = settings.dictionary;
    if (name == "None") {
        const framework::Answer a =
            ask.message("Dictionary",
                        // "proceding" is the question's own spelling.
                        "You should be familiar with the help file before proceding.\n"
                        "Do you wish to configure a new dictionary now?",
                        framework::MessageIcon::Question, framework::MessageButtons::YesNo, help);
        if (a != framework::Answer::Yes) return false;
        const std::string chosen =
            ask.openFile("Open Dictionary", settings.settingsFolder + "*.dic", dictionaryFilters, 0);
        if (chosen.empty()) return false;
        name = dictionaryNameFor(settings.settingsFolder, chosen);
    }
    WordListReader reader;
    if (!reader.open(dictionaryFilePath(settings.settingsFolder, name))) {
        ask.message("Dictionary", "Unable to open file\n" + name, framework::MessageIcon::Error,
                    framework::MessageButtons::Ok, help);
        return false;
    }
    // Differs only when the name was chosen just now. It goes both to the stored settings and to
    // the copy in memory, which a later load reads.
    if (name != settings.dictionary) {
        settings.writeSettingText("Spelling", "Dict", name);
        settings.dictionary = name;
    }
    foregroundLoad(reader);
    // Also after a load the user stopped: the partial list counts as loaded, so later commands
    // neither ask nor load again.
    loader_.markLoaded();
    if (reader.limits().any()) tellLimits(limitsMessage(name, reader.limits(), reader.memoryLimit()));
    return true;
}

void SpellChecker::foregroundLoad(WordListReader& reader) {
    // The bar's range is the reader's size, and the loop below adds up what each loadStep returns
    // to move along it.
    auto* window = new LoadingWindow(services_.loops.mainWindow(), reader.size());
    bool stopped = false;
    {
        // The inner block ends the guard, which was given the window, before the window is
        // deleted.
        framework::LoopGuard guard(
            services_.loops, window, [&stopped] { stopped = true; }, framework::LoopGuard::Input::Drop);
        window->show();
        std::uint64_t total = 0;
        for (;;) {
            // A bounded step, as in the background: a slice of the affix file, or
            // a line, or more of the words its affix rules derive.
            total += reader.loadStep(store_);
            window->setProgress(total);
            // Every pending event is taken now: input is dropped by the guard, a
            // close request ends the load with what has been read.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            // Tested after the step and the events, so at least one step is done, and a close
            // request takes effect before the next one.
            if (stopped || reader.finished()) break;
        }
    }
    reader.close();
    window->hide();
    delete window;
}

// This member hides the free function of the same name, hence the spell:: in the call below.
bool SpellChecker::appendUserWord(const std::string& word) {
    const std::string path = services_.settings.settingsFolder + userListName;
    // The store takes the word only once the list holds it too, so both agree.
    if (!spell::appendUserWord(path, word)) {
        services_.prompter.message("Orvel v3 Add Word", "Unable to save file\n" + path, framework::MessageIcon::Error,
                                   framework::MessageButtons::Ok);
        return false;
    }
    // Only the text before the first line break goes into the store: "foo\nbar" adds "foo".
    // Without a break, find_first_of gives npos and substr takes the whole word. addWord
    // lower-cases it and ignores one that does not start with a letter.
    store_.addWord(word.substr(0, word.find_first_of("\r\n")));
    return true;
}

// ---- the commands ----

documents::Document* SpellChecker::checkedDocument() const { return checked_.data(); }

void SpellChecker::spellCheck(int activeChild) {
    documents::Documents& documents = services_.documents;
    const windows::ChildWindows* windows = services_.windows;
    // Tested before the dictionary, so that no load or question comes up for a child that cannot
    // be checked.
    if (!documents.find(activeChild) && !(windows && windows->preview(activeChild))) return;
    if (!loader_.loaded() && !ensureDictionary()) return;
    // Found again: the foreground load ran an event loop.
    documents::Document* target = documents.find(activeChild);
    // Not a document, so a preview: the check runs on the document it was made from.
    if (!target) {
        const windows::ChildWindows::Preview* preview = windows ? windows->preview(activeChild) : nullptr;
        if (!preview) return;
        target = windows->sourceOf(*preview);
        if (!target) {
            services_.prompter.message("Orvel v3", "Unable to locate source to spellcheck",
                                       framework::MessageIcon::None, framework::MessageButtons::Ok);
            return;
        }
    }
    checked_ = target;
    // The pass starts at the caret, so this makes it begin at the top.
    target->select(0, 0);
    // Only opened here; runSpellDialog makes the first pass itself, once its guard and loop are in
    // place.
    openSpellDialog();
    runSpellDialog(false);
}

void SpellChecker::spellContinue(int activeChild) {
    documents::Document* active = services_.documents.find(activeChild);
    if (!active) return;
    // For the document already being checked this is skipped, and spellPass sees to the
    // dictionary.
    if (active != checked_) {
        if (!loader_.loaded() && !ensureDictionary()) return;
        active = services_.documents.find(activeChild);
        if (!active) return;
        checked_ = active;
    }
    // Goes on from the caret and stops at the first suspect word, with a dialog for that word
    // alone.
    spellPass(true);
}

void SpellChecker::spellSuggest(int activeChild) {
    documents::Document* d = services_.documents.find(activeChild);
    if (!d) return;
    checked_ = d;
    const Position p = d->caret();
    const Position line = d->lineOf(p);
    const Position lineStart = d->lineStart(line);
    const std::string text = d->lineText(line);
    const auto col = static_cast<std::size_t>(p - lineStart);
    // Edges count from 1, and 0 means no word. With a line starting at 100, a start of 5 and an
    // end of 8, the word is substr(4, 4) and the selection runs from 104 to 108.
    const std::size_t start = findWordEdge(text, col, -1);
    if (start == 0) {
        services_.prompter.message("Drumlo Spell Error", "No word found to check", framework::MessageIcon::None,
                                   framework::MessageButtons::Ok);
        return;
    }
    const std::size_t end = findWordEdge(text, start, +1);
    currentWordStart_ = lineStart + static_cast<long>(start) - 1;
    currentWordEnd_ = lineStart + static_cast<long>(end);
    d->select(currentWordStart_, currentWordEnd_);
    const std::string word = text.substr(start - 1, end - start + 1);
    // The word was copied out above, since the load runs events in which the document may go; d is
    // not used after this, and the next line checks that the document is still there.
    if (!loader_.loaded() && !ensureDictionary()) return;
    if (!checkedDocument()) return;
    // Words all in capitals pass without a lookup. The store's keys are lower case, so others are
    // lowered first.
    if (!isAllUpperCase(word) && !store_.containsWord(toLower(word))) {
        openSpellDialog();
        dialog_->fillSuggestions(store_, word, true);
        runSpellDialog(true);
        return;
    }
    services_.prompter.message("Drumlo Spell Check", word + " is OK", framework::MessageIcon::None,
                               framework::MessageButtons::Ok);
}

// ---- the pass ----

void SpellChecker::spellPass(bool single) {
    if (!loader_.loaded() && !ensureDictionary()) return;
    documents::Document* d = checkedDocument();
    if (!d) return;
    LineCache lines(*d);
    const Position length = d->length();
    const Position lastLine = d->lineOf(length);
    // Callers choose where the pass starts by placing the caret.
    Position p = d->caret();
    for (;;) {
        const Position line = d->lineOf(p);
        const Position lineStart = d->lineStart(line);
        const std::string& text = lines.text(line);
        const auto col = static_cast<std::size_t>(p > lineStart ? p - lineStart : 0);
        const std::size_t start = findWordEdge(text, col, +1);
        if (start != 0) {
            const std::size_t end = findWordEdge(text, start, +1);
            // Equal edges mean a single letter, which falls through to the next line.
            if (end > start) {
                currentWordStart_ = lineStart + static_cast<long>(start) - 1;
                currentWordEnd_ = lineStart + static_cast<long>(end);
                const std::string_view word = std::string_view(text).substr(start - 1, end - start + 1);
                if (!isAllUpperCase(word) && !store_.containsWord(toLower(word))) {
                    // acceptReplacement replaces the selection, so the suspect word has to be
                    // selected before the dialog offers anything.
                    d->select(currentWordStart_, currentWordEnd_);
                    const std::string suspect(word);
                    // In single mode the dialog appears only once there is a suspect, and
                    // runSpellDialog below waits until it closes. Otherwise the dialog is open
                    // already, and this returns to its loop; its OK and Ignore buttons call
                    // spellPass again.
                    if (single) openSpellDialog();
                    if (dialog_) dialog_->fillSuggestions(store_, suspect, true);
                    if (single) runSpellDialog(true);
                    return;
                }
                // Known: go on after the separator that follows the word.
                p = currentWordEnd_ + 1;
                continue;
            }
        }
        // No further word of two letters or more on this line, or a single
        // letter: the rest of the line is not checked.
        if (line + 1 <= lastLine) {
            p = d->lineStart(line + 1);
            continue;
        }
        const framework::Answer a =
            services_.prompter.message("Drumlo Spell Check", "Spell check complete.\nContinue from top?",
                                       framework::MessageIcon::None, framework::MessageButtons::YesNo);
        // No ends the pass but not the dialog, which stays open until it is closed.
        if (a != framework::Answer::Yes) return;
        p = 0;
        // The document may have been edited while the question was open.
        lines.forget();
    }
}

// ---- the dialog ----

void SpellChecker::openSpellDialog() {
    // One dialog at a time: a second call keeps the open one and does not connect its buttons
    // twice.
    if (dialog_) return;
    dialog_ = new SpellDialog(services_.loops.mainWindow());
    connect(dialog_, &SpellDialog::okPressed, this, &SpellChecker::acceptReplacement);
    connect(dialog_, &SpellDialog::ignorePressed, this, &SpellChecker::ignoreWord);
    connect(dialog_, &SpellDialog::abortPressed, dialog_, &QDialog::close);
    connect(dialog_, &SpellDialog::helpPressed, this, [this] { services_.help.showTopic(helpTopic); });
    // Looks up the replacement as it now stands, not the suspect word in the text.
    connect(dialog_, &SpellDialog::suggestPressed, this,
            [this] { dialog_->fillSuggestions(store_, dialog_->replacement(), false); });
    connect(dialog_, &SpellDialog::addPressed, this, &SpellChecker::addWord);
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

void SpellChecker::runSpellDialog(bool single) {
    if (!dialog_) return;
    // Set before any button can be handled: it decides whether OK and Ignore close the dialog or
    // go on to the next word.
    singleWord_ = single;
    // A guarded pointer of its own, since the dialog may be destroyed while the loop runs; each
    // use below tests it.
    QPointer<SpellDialog> d = dialog_;
    {
        framework::LoopGuard guard(services_.loops, d, [d] {
            if (d) d->close();
        });
        QEventLoop loop;
        connect(d, &QDialog::finished, &loop, &QEventLoop::quit);
        // Runs after finished is connected and under the guard, as the pass may put up its own
        // question.
        if (!single) spellPass(false);
        // If the dialog was closed during the pass, finished has already been sent and exec()
        // would wait for a signal that does not come again.
        if (d && d->isVisible()) loop.exec();
    }
    if (d) {
        d->hide();
        d->deleteLater();
    }
    // Cleared at once, though the dialog is deleted later, so that the next openSpellDialog makes
    // a new one.
    dialog_ = nullptr;
    if (QWidget* main = services_.loops.mainWindow()) {
        main->raise();
        main->activateWindow();
    }
}

void SpellChecker::acceptReplacement() {
    documents::Document* d = checkedDocument();
    if (!d) {
        dialog_->close();
        return;
    }
    // The word (UTF-8, as typed or from the word list) in the page's own set.
    using common::qttext::TextCharset;
    const std::string replacement =
        common::isSingleByte(d->charset())
            ? TextCharset::of(d->charset()).toBytes(common::qttext::toQString(dialog_->replacement()))
            : dialog_->replacement();
    d->replaceSelection(replacement);
    if (singleWord_) {
        dialog_->close();
        return;
    }
    dialog_->clearSuggestions();
    // Counted from the word's start, as the replacement may differ in length, and in bytes of the
    // document's own set. Six bytes put at 104 end at 110, and the separator takes one more, so
    // the pass resumes at 111.
    const long next = currentWordStart_ + static_cast<long>(replacement.size()) + 1;
    d->select(next, next);
    spellPass(false);
}

void SpellChecker::ignoreWord() {
    if (singleWord_) {
        dialog_->close();
        return;
    }
    documents::Document* d = checkedDocument();
    if (!d) {
        dialog_->close();
        return;
    }
    dialog_->clearSuggestions();
    // Leaves the word as it is and puts the caret past its separator, where the pass picks up.
    d->select(currentWordEnd_ + 1, currentWordEnd_ + 1);
    spellPass(false);
}

// Adding does not move the pass on: the dialog stays at the same word until OK or Ignore. A
// cancelled or empty entry adds nothing.
void SpellChecker::addWord() {
    const std::optional<std::string> word = services_.prompter.textInput(
        "Orvel v3 Add Word", "Enter the word to add to dictionary", dialog_->replacement());
    if (word && !word->empty()) appendUserWord(*word);
}

}  // namespace spell
