// SPDX-License-Identifier: GPL-3.0-or-later
// The spell dialog's controls, in creation (and tab) order, and the filling of its candidate list.
#include "spell/SpellDialog.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include "common/DialogLook.h"
#include "common/QtText.h"
#include "spell/SpellText.h"

namespace spell {

namespace {

// Builds the non-modal spell dialog, keeps its word fields in step with byte strings, and ranks
// candidates into its list. Each visible text has a byte twin: suspect_, replacement_ and the
// UserRole data of a row hold the exact bytes, while the widgets show a QString made from them
// here. fillSuggestions() takes its candidates from rankSuggestions() and appends them, so
// clearSuggestions() has to come first when old rows should go. Button presses only leave as
// signals; the dialog acts on none of them itself.
QString text(const std::string& bytes) { return common::qttext::toQString(bytes); }

}  // namespace

SpellDialog::SpellDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName("spellDialog");
    setWindowTitle("Spell Check");
    setModal(false);
    resize(229, 231);

    replacementField_ = new QLineEdit(this);
    replacementField_->setObjectName("replacementField");
    replacementField_->setGeometry(10, 40, 150, 20);
    replacementField_->setToolTip("Suggested replacement word");
    // textEdited fires for typing but not for setText(), so setReplacement() can show a word
    // without its bytes being overwritten by a round trip through QString.
    connect(replacementField_, &QLineEdit::textEdited, this,
            [this](const QString& t) { replacement_ = common::qttext::toBytes(t); });

    list_ = new QListWidget(this);
    list_->setObjectName("suggestionList");
    // The list has no caption on screen; a screen reader still names it.
    list_->setAccessibleName("Suggested words");
    list_->setGeometry(10, 70, 150, 150);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(list_, &QListWidget::itemClicked, this, &SpellDialog::takeItem);

    // The tooltips' own texts: "Accept  Suggested Word" with two blanks, "Spel" with one l.
    connect(button("okButton", "OK", "Accept  Suggested Word", 170, 70, 50, 30), &QPushButton::clicked, this,
            &SpellDialog::okPressed);
    connect(button("ignoreButton", "Ignore", "Ignore this word", 170, 110, 50, 30), &QPushButton::clicked, this,
            &SpellDialog::ignorePressed);
    connect(button("abortButton", "Abort", "Cancel Spel Checking", 170, 150, 50, 30), &QPushButton::clicked, this,
            &SpellDialog::abortPressed);
    connect(button("helpButton", "Help", "Help about Spell Checking", 170, 190, 50, 30), &QPushButton::clicked, this,
            &SpellDialog::helpPressed);

    suspectField_ = new QLineEdit(this);
    suspectField_->setObjectName("suspectField");
    suspectField_->setGeometry(10, 10, 150, 20);
    suspectField_->setReadOnly(true);
    suspectField_->setToolTip("Suspected Word");

    connect(button("suggestButton", "Suggest", "Suggest another word", 170, 40, 50, 20), &QPushButton::clicked, this,
            &SpellDialog::suggestPressed);
    connect(button("addButton", "Add", "Add word to dictionary", 170, 10, 50, 20), &QPushButton::clicked, this,
            &SpellDialog::addPressed);
    common::dialoglook::prepare(this);

    // Centres on the parent's screen, or on the primary one without a parent. On a free area of
    // 1920 by 1080 at the origin, a dialog of 229 by 231 moves to (959 - 114, 539 - 115) = (845,
    // 424).
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QPushButton* SpellDialog::button(const char* name, const char* caption, const char* tip, int x, int y, int w, int h) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setGeometry(x, y, w, h);
    b->setToolTip(tip);
    // No button answers Enter on its own: every answer is a deliberate press.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

void SpellDialog::setReplacement(const std::string& bytes) {
    replacement_ = bytes;
    replacementField_->setText(text(bytes));
}

void SpellDialog::takeItem(QListWidgetItem* item) {
    // Takes the stored bytes, not the row's caption, which may not convert back to the same bytes.
    if (item) setReplacement(item->data(Qt::UserRole).toByteArray().toStdString());
}

void SpellDialog::clearSuggestions() { list_->clear(); }

void SpellDialog::fillSuggestions(const DictionaryStore& store, const std::string& word, bool newWord) {
    if (newWord) {
        suspect_ = word;
        suspectField_->setText(text(word));
        setReplacement({});
    }
    const Suggestions s = rankSuggestions(store, word);
    // s.best counts within this batch, so the rows already listed must be added: with 5 old rows
    // and best 2, row 7 is selected.
    const int base = list_->count();
    list_->setUpdatesEnabled(false);
    for (const std::string& w : s.words) {
        auto* item = new QListWidgetItem(text(w));
        item->setData(Qt::UserRole, QByteArray(w.data(), static_cast<qsizetype>(w.size())));
        list_->addItem(item);
    }
    list_->setUpdatesEnabled(true);
    if (newWord) {
        // A new word without a scoring candidate leaves the replacement empty, even if the list
        // gained rows.
        setReplacement(s.best >= 0 ? s.words[static_cast<std::size_t>(s.best)] : std::string());
    } else if (s.best >= 0) {
        list_->setCurrentRow(base + static_cast<int>(s.best));
    } else {
        // A row selected by an earlier fill would otherwise still look like the answer to this
        // one.
        list_->setCurrentRow(-1);
        list_->clearSelection();
    }
}

}  // namespace spell
