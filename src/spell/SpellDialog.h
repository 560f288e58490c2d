// SPDX-License-Identifier: GPL-3.0-or-later
// The "Spell Check" dialog: the suspect word, the replacement, the candidate list and its seven buttons.
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace spell {

class DictionaryStore;

class SpellDialog : public QDialog {
    Q_OBJECT
public:
    explicit SpellDialog(QWidget* parent);

    // newWord: the suspect field shows text and the replacement becomes the best
    // candidate; otherwise the best of the appended candidates is selected and
    // the replacement stays. Candidates are appended, never cleared here.
    void fillSuggestions(const DictionaryStore& store, const std::string& text, bool newWord);
    void clearSuggestions();

    // Bytes as they came from the store or the document; typed text as UTF-8.
    const std::string& replacement() const { return replacement_; }
    void setReplacement(const std::string& bytes);
    const std::string& suspect() const { return suspect_; }

    QLineEdit* replacementField() const { return replacementField_; }
    QListWidget* suggestionList() const { return list_; }

signals:
    void okPressed();
    void ignorePressed();
    void abortPressed();
    void helpPressed();
    void suggestPressed();
    void addPressed();

private:
    QPushButton* button(const char* name, const char* caption, const char* tip, int x, int y, int w, int h);
    void takeItem(QListWidgetItem* item);

    QLineEdit* replacementField_;
    QListWidget* list_;
    QLineEdit* suspectField_ = nullptr;
    std::string replacement_;
    std::string suspect_;
};

}  // namespace spell
