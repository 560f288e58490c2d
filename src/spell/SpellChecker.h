// SPDX-License-Identifier: GPL-3.0-or-later
// The spell checker of a running editor: the word store and its loads, the three spell commands and the pass.
#pragma once

#include <QObject>
#include <QPointer>
#include <string>

#include "documents/Document.h"
#include "documents/Documents.h"
#include "framework/CommandTable.h"
#include "framework/HelpService.h"
#include "framework/IdleStep.h"
#include "framework/ModalLoops.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "spell/DictionaryLoader.h"
#include "spell/DictionaryStore.h"
#include "windows/ChildWindows.h"

namespace spell {

class SpellDialog;
class WordListReader;

// What the spell checker works with; each outlives it.
struct Services {
    documents::Documents& documents;
    framework::Prompter& prompter;
    // The dictionary's name and folder.
    framework::Settings& settings;
    framework::ModalLoops& loops;
    framework::HelpService& help;
    // The background load runs in its steps; none: only loads in the foreground.
    framework::IdleStep* idle = nullptr;
    // The windows, where a preview is checked through the document it shows;
    // none for documents without windows.
    windows::ChildWindows* windows = nullptr;
};

class SpellChecker : public QObject {
    Q_OBJECT
public:
    explicit SpellChecker(const Services& services, QObject* parent = nullptr);
    ~SpellChecker() override;

    void registerCommands(framework::CommandTable& table);

    // Start-up: when "Dict" names a list, opens it and starts the idle step.
    void startDictionaryLoad();
    // One line of the background load; stops the idle step when loading ends.
    void dictionaryIdleStep();
    // Whether the background load runs (the idle step polls meanwhile).
    bool dictionaryLoading() const { return dictionaryLoading_; }
    // True when the store may be used now; asks, chooses and loads in the
    // foreground when no list is loaded.
    bool ensureDictionary();
    // Adds a word to "user.dic" and then to the store; when the list cannot be
    // written the user is told and the store stays without the word (false).
    bool appendUserWord(const std::string& word);

    // The commands, given the active child window.
    void spellCheck(int activeChild);
    void spellContinue(int activeChild);
    void spellSuggest(int activeChild);

    const DictionaryStore& store() const { return store_; }
    bool dictionaryLoaded() const { return loader_.loaded(); }
    bool userListOpened() const { return loader_.userListOpened(); }
    // The document being checked, or none.
    documents::Document* checkedDocument() const;
    long currentWordStart() const { return currentWordStart_; }
    long currentWordEnd() const { return currentWordEnd_; }
    // The dialog while it is open.
    SpellDialog* dialog() const;

private:
    // Loads the open list into the store while the progress window shows.
    void foregroundLoad(WordListReader& reader);
    // Tells, once a load is over, what its limits left out (nothing when text is empty).
    void tellLimits(const std::string& text);
    // From the caret of the checked document to the next unknown word.
    void spellPass(bool single);
    void openSpellDialog();
    void runSpellDialog(bool single);

    void acceptReplacement();
    void ignoreWord();
    void addWord();

    Services services_;
    DictionaryStore store_;
    DictionaryLoader loader_{store_};
    bool dictionaryLoading_ = false;
    QPointer<documents::Document> checked_;
    long currentWordStart_ = 0;
    long currentWordEnd_ = 0;
    QPointer<SpellDialog> dialog_;
    bool singleWord_ = false;
};

}  // namespace spell
