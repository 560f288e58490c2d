// SPDX-License-Identifier: GPL-3.0-or-later
// The "Search and Replace" dialog: search, replace one match or all following ones.
#pragma once

#include <QDialog>
#include <QPointer>

#include "documents/Document.h"
#include "framework/ModalLoops.h"
#include "framework/Prompter.h"
#include "search/SearchActions.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace search {

class SearchDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int windowNumber = 3;

    SearchDialog(framework::ModalLoops& loops, framework::Prompter& prompter, SearchState& state,
                 documents::Document& document);
    ~SearchDialog() override;

    // Shows the dialog and runs its own loop until it closes. Meanwhile the main
    // window's commands are dropped and its close requests held; afterwards the
    // main window is enabled, raised and activated.
    void run();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void replaceToggled(bool checked);
    void searchPressed();
    void replacePressed();
    void allPressed();
    void setReplaceButtons(bool on);
    // Found: Replace and All follow replaceReady; not found: both off.
    void afterSearch(bool found);
    void setStaysOnTop(bool on);

    framework::ModalLoops& loops_;
    framework::Prompter& prompter_;
    SearchState& state_;
    QPointer<documents::Document> document_;
    QLabel* searchLabel_;
    QCheckBox* replaceCheck_;
    QLineEdit* searchField_;
    QLineEdit* replaceField_;
    QPushButton* searchButton_;
    QPushButton* replaceButton_;
    QPushButton* allButton_;
    QPushButton* closeButton_;
};

// Search (F2): the dialog on the given document; returns when it closes.
void searchDialog(framework::ModalLoops& loops, framework::Prompter& prompter, SearchState& state,
                  documents::Document& document);

}  // namespace search
