// SPDX-License-Identifier: GPL-3.0-or-later
// The spell commands, the dictionary's background and foreground loads, the pass and the dialog's loop.
#include "spell/SpellChecker.h"

#include "editor/EditorText.h"
#include "framework/LoopGuard.h"

#include <QApplication>
#include <QEventLoop>
#include <QListWidget>

#include "documents/DocumentManager.h"
#include "editor/Editor.h"
#include "editor/EditorSetup.h"
#include "framework/AppContext.h"
#include "framework/CommandTable.h"
#include "framework/IdleStep.h"
#include "framework/Prompter.h"
#include "spell/LoadingWindow.h"
#include "spell/SpellDialog.h"
#include "spell/SpellText.h"
#include "spell/WordListFile.h"

namespace spell {

namespace {

const char* const helpTopic = "#dictionary";
const char* const dictionaryFilters = "Dictionary (*.dic)|*.dic|Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
const char* const userListName = "user.dic";

using Sci = QsciScintillaBase;

long caret(const EditorControl& ed) { return ed.send(Sci::SCI_GETCURRENTPOS); }

void select(const EditorControl& ed, long anchor, long caretPos) {
    ed.send(Sci::SCI_SETSEL, static_cast<unsigned long>(anchor), caretPos);
}

// The text of one line with its line end and ten blanks, fetched once per line
// while a pass walks along it (a page on one long line would otherwise be
// copied again for every word).
class LineCache {
public:
    explicit LineCache(const EditorControl& ed) : ed_(ed) {}
    const std::string& text(long line) {
        if (line != line_) {
            text_ = editor::lineText(ed_, line);
            line_ = line;
        }
        return text_;
    }
    // The document may have changed: fetch again.
    void forget() { line_ = -1; }

private:
    const EditorControl& ed_;
    long line_ = -1;
    std::string text_;
};

}  // namespace

SpellChecker::SpellChecker(AppContext& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {
    setObjectName("spellChecker");
    if (ctx_.documents) {
        connect(ctx_.documents, &DocumentManager::windowClosing, this, [this](int window) {
            if (window == checkedWindow_) checkedWindow_ = -1;
        });
    }
}

SpellChecker::~SpellChecker() {
    if (ctx_.spell == this) ctx_.spell = nullptr;
    if (ctx_.dictionaryLoading) {
        ctx_.dictionaryLoading = false;
        if (ctx_.idle) ctx_.idle->stop();
    }
}

SpellDialog* SpellChecker::dialog() const { return dialog_.data(); }

void SpellChecker::registerCommands(CommandTable& table) {
    table.add(cmd::SpellCheck, Needs::Nothing, [this](int active) { spellCheck(active); });
    table.add(cmd::SpellContinue, Needs::Nothing, [this](int active) { spellContinue(active); });
    table.add(cmd::SpellSuggest, Needs::Editor, [this](int active) { spellSuggest(active); });
}

// ---- the dictionary ----

void SpellChecker::startDictionaryLoad() {
    if (ctx_.dictionary == "None" || loader_.loading() || loader_.loaded()) return;
    if (!loader_.start(dictionaryFilePath(ctx_.settingsFolder, ctx_.dictionary), ctx_.settingsFolder + userListName))
        return;
    ctx_.dictionaryLoading = true;
    if (ctx_.idle) ctx_.idle->start([this] { dictionaryIdleStep(); });
}

void SpellChecker::dictionaryIdleStep() {
    if (!loader_.loading()) return;
    loader_.step();
    if (loader_.loading()) return;
    ctx_.dictionaryLoading = false;
    if (ctx_.idle) ctx_.idle->stop();
    std::string text;
    if (loader_.dictionaryLimits().any())
        text = limitsMessage(ctx_.dictionary, loader_.dictionaryLimits(), loader_.memoryLimit());
    if (loader_.userListLimits().any())
        text += (text.empty() ? "" : "\n\n") + limitsMessage(userListName, loader_.userListLimits(),
                                                             loader_.memoryLimit() + DictionaryLoader::userListReserve);
    tellLimits(text);
}

void SpellChecker::tellLimits(const std::string& text) {
    if (text.empty()) return;
    ctx_.prompter->message("Dictionary", text, MessageIcon::Information, MessageButtons::Ok);
}

bool SpellChecker::ensureDictionary() {
    Prompter& ask = *ctx_.prompter;
    if (ctx_.dictionaryLoading) {
        ask.message("Drumlo Orvel v3", "Dictionary still loading", MessageIcon::Information, MessageButtons::Ok);
        return false;
    }
    const auto help = [this] { ctx_.showHelpTopic(helpTopic); };
    std::string name = ctx_.dictionary;
    if (name == "None") {
        const Answer a = ask.message("Dictionary",
                                     // "proceding" is the question's own spelling.
                                     "You should be familiar with the help file before proceding.\n"
                                     "Do you wish to configure a new dictionary now?",
                                     MessageIcon::Question, MessageButtons::YesNo, help);
        if (a != Answer::Yes) return false;
        const std::string chosen = ask.openFile("Open Dictionary", ctx_.settingsFolder + "*.dic", dictionaryFilters, 0);
        if (chosen.empty()) return false;
        name = dictionaryNameFor(ctx_.settingsFolder, chosen);
    }
    WordListReader reader;
    if (!reader.open(dictionaryFilePath(ctx_.settingsFolder, name))) {
        ask.message("Dictionary", "Unable to open file\n" + name, MessageIcon::Error, MessageButtons::Ok, help);
        return false;
    }
    if (name != ctx_.dictionary) {
        ctx_.writeSettingText("Spelling", "Dict", name);
        ctx_.dictionary = name;
    }
    foregroundLoad(reader);
    loader_.markLoaded();
    if (reader.limits().any()) tellLimits(limitsMessage(name, reader.limits(), reader.memoryLimit()));
    return true;
}

void SpellChecker::foregroundLoad(WordListReader& reader) {
    auto* window = new LoadingWindow(ctx_.mainWindow, reader.size());
    bool stopped = false;
    {
        LoopGuard guard(
            ctx_, window, [&stopped] { stopped = true; }, LoopGuard::Input::Drop);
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
            if (stopped || reader.finished()) break;
        }
    }
    reader.close();
    window->hide();
    delete window;
}

bool SpellChecker::appendUserWord(const std::string& word) {
    const std::string path = ctx_.settingsFolder + userListName;
    // The store takes the word only once the list holds it too, so both agree.
    if (!spell::appendUserWord(path, word)) {
        ctx_.prompter->message("Orvel v3 Add Word", "Unable to save file\n" + path, MessageIcon::Error,
                               MessageButtons::Ok);
        return false;
    }
    store_.addWord(word.substr(0, word.find_first_of("\r\n")));
    return true;
}

// ---- the commands ----

DocumentRecord* SpellChecker::checkedDocument() const {
    DocumentRecord* r = ctx_.documents ? ctx_.documents->find(checkedWindow_) : nullptr;
    return r && r->kind != DocumentKind::Preview ? r : nullptr;
}

EditorControl* SpellChecker::checkedEditor() const {
    const DocumentRecord* r = checkedDocument();
    return r ? ctx_.documents->editorOf(*r) : nullptr;
}

void SpellChecker::spellCheck(int activeChild) {
    if (!ctx_.documents->find(activeChild)) return;
    if (!loader_.loaded() && !ensureDictionary()) return;
    // Found again: the foreground load ran an event loop.
    const DocumentRecord* target = ctx_.documents->find(activeChild);
    if (!target) return;
    if (target->kind == DocumentKind::Preview) {
        target = ctx_.documents->sourceOf(*target);
        if (!target) {
            ctx_.prompter->message("Orvel v3", "Unable to locate source to spellcheck", MessageIcon::None,
                                   MessageButtons::Ok);
            return;
        }
    }
    checkedWindow_ = target->window;
    EditorControl* ed = checkedEditor();
    if (!ed) return;
    select(*ed, 0, 0);
    openSpellDialog();
    runSpellDialog(false);
}

void SpellChecker::spellContinue(int activeChild) {
    const DocumentRecord* active = ctx_.documents->find(activeChild);
    if (!active || active->kind == DocumentKind::Preview) return;
    if (active->window != checkedWindow_) {
        if (!loader_.loaded() && !ensureDictionary()) return;
        if (!ctx_.documents->find(activeChild)) return;
        checkedWindow_ = activeChild;
    }
    spellPass(true);
}

void SpellChecker::spellSuggest(int activeChild) {
    const DocumentRecord* active = ctx_.documents->find(activeChild);
    if (!active || active->kind == DocumentKind::Preview) return;
    checkedWindow_ = active->window;
    EditorControl* ed = checkedEditor();
    if (!ed) return;
    const long p = caret(*ed);
    const long line = ed->send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(p));
    const long lineStart = ed->send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const std::string text = editor::lineText(*ed, line);
    const auto col = static_cast<std::size_t>(p - lineStart);
    const std::size_t start = findWordEdge(text, col, -1);
    if (start == 0) {
        ctx_.prompter->message("Drumlo Spell Error", "No word found to check", MessageIcon::None, MessageButtons::Ok);
        return;
    }
    const std::size_t end = findWordEdge(text, start, +1);
    currentWordStart_ = lineStart + static_cast<long>(start) - 1;
    currentWordEnd_ = lineStart + static_cast<long>(end);
    select(*ed, currentWordStart_, currentWordEnd_);
    const std::string word = text.substr(start - 1, end - start + 1);
    if (!loader_.loaded() && !ensureDictionary()) return;
    if (!checkedEditor()) return;
    if (!isAllUpperCase(word) && !store_.containsWord(toLower(word))) {
        openSpellDialog();
        dialog_->fillSuggestions(store_, word, true);
        runSpellDialog(true);
        return;
    }
    ctx_.prompter->message("Drumlo Spell Check", word + " is OK", MessageIcon::None, MessageButtons::Ok);
}

// ---- the pass ----

void SpellChecker::spellPass(bool single) {
    if (!loader_.loaded() && !ensureDictionary()) return;
    EditorControl* ed = checkedEditor();
    if (!ed) return;
    LineCache lines(*ed);
    const long length = ed->send(Sci::SCI_GETTEXTLENGTH);
    const long lastLine = ed->send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(length));
    long p = caret(*ed);
    for (;;) {
        const long line = ed->send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(p));
        const long lineStart = ed->send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const std::string& text = lines.text(line);
        const auto col = static_cast<std::size_t>(p > lineStart ? p - lineStart : 0);
        const std::size_t start = findWordEdge(text, col, +1);
        if (start != 0) {
            const std::size_t end = findWordEdge(text, start, +1);
            if (end > start) {
                currentWordStart_ = lineStart + static_cast<long>(start) - 1;
                currentWordEnd_ = lineStart + static_cast<long>(end);
                const std::string_view word = std::string_view(text).substr(start - 1, end - start + 1);
                if (!isAllUpperCase(word) && !store_.containsWord(toLower(word))) {
                    select(*ed, currentWordStart_, currentWordEnd_);
                    const std::string suspect(word);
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
            p = ed->send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1));
            continue;
        }
        const Answer a = ctx_.prompter->message("Drumlo Spell Check", "Spell check complete.\nContinue from top?",
                                                MessageIcon::None, MessageButtons::YesNo);
        if (a != Answer::Yes) return;
        p = 0;
        // The document may have been edited while the question was open.
        lines.forget();
    }
}

// ---- the dialog ----

void SpellChecker::openSpellDialog() {
    if (dialog_) return;
    dialog_ = new SpellDialog(ctx_.mainWindow);
    connect(dialog_, &SpellDialog::okPressed, this, &SpellChecker::acceptReplacement);
    connect(dialog_, &SpellDialog::ignorePressed, this, &SpellChecker::ignoreWord);
    connect(dialog_, &SpellDialog::abortPressed, dialog_, &QDialog::close);
    connect(dialog_, &SpellDialog::helpPressed, this, [this] { ctx_.showHelpTopic(helpTopic); });
    connect(dialog_, &SpellDialog::suggestPressed, this,
            [this] { dialog_->fillSuggestions(store_, dialog_->replacement(), false); });
    connect(dialog_, &SpellDialog::addPressed, this, &SpellChecker::addWord);
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

void SpellChecker::runSpellDialog(bool single) {
    if (!dialog_) return;
    singleWord_ = single;
    QPointer<SpellDialog> d = dialog_;
    {
        LoopGuard guard(ctx_, d, [d] {
            if (d) d->close();
        });
        QEventLoop loop;
        connect(d, &QDialog::finished, &loop, &QEventLoop::quit);
        if (!single) spellPass(false);
        if (d && d->isVisible()) loop.exec();
    }
    if (d) {
        d->hide();
        d->deleteLater();
    }
    dialog_ = nullptr;
    if (QWidget* main = ctx_.mainWindow) {
        main->raise();
        main->activateWindow();
    }
}

void SpellChecker::acceptReplacement() {
    EditorControl* ed = checkedEditor();
    if (!ed) {
        dialog_->close();
        return;
    }
    const std::string replacement = dialog_->replacement();
    const long at = ed->send(Sci::SCI_GETSELECTIONSTART);
    editor::replaceRange(*ed, at, ed->send(Sci::SCI_GETSELECTIONEND), replacement);
    if (singleWord_) {
        dialog_->close();
        return;
    }
    dialog_->clearSuggestions();
    const long next = currentWordStart_ + static_cast<long>(replacement.size()) + 1;
    select(*ed, next, next);
    spellPass(false);
}

void SpellChecker::ignoreWord() {
    if (singleWord_) {
        dialog_->close();
        return;
    }
    EditorControl* ed = checkedEditor();
    if (!ed) {
        dialog_->close();
        return;
    }
    dialog_->clearSuggestions();
    select(*ed, currentWordEnd_ + 1, currentWordEnd_ + 1);
    spellPass(false);
}

void SpellChecker::addWord() {
    const std::optional<std::string> word =
        ctx_.prompter->textInput("Orvel v3 Add Word", "Enter the word to add to dictionary", dialog_->replacement());
    if (word && !word->empty()) appendUserWord(*word);
}

}  // namespace spell
