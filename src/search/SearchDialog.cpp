// SPDX-License-Identifier: GPL-3.0-or-later
// Layout and button actions of the "Search and Replace" dialog.
#include "search/SearchDialog.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <functional>

#include "common/DialogLook.h"
#include "common/QtText.h"
#include "documents/Document.h"
#include "framework/LoopGuard.h"
#include "framework/ModalLoops.h"
#include "framework/Prompter.h"
#include "search/SearchText.h"

namespace search {

namespace {

using common::qttext::toBytes;
QString fromBytes(const std::string& s) { return common::qttext::toQString(s); }

// While a button's action runs the dialog does not stay on top, so the boxes the
// action shows are not hidden behind it.
class OnTopPause {
public:
    // The parameter has been moved into the member by the time the body runs, so the call has to
    // go through `set_`.
    explicit OnTopPause(std::function<void(bool)> set) : set_(std::move(set)) { set_(false); }
    // Runs on every way out of a button's action, early returns included, so no path has to
    // restore the flag itself.
    ~OnTopPause() { set_(true); }
    // A copy would turn the flag back on when it is destroyed, while the first pause is still
    // meant to hold.
    OnTopPause(const OnTopPause&) = delete;
    OnTopPause& operator=(const OnTopPause&) = delete;

private:
    std::function<void(bool)> set_;
};

}  // namespace

// The loops, prompter and state are kept as references and must outlive the dialog. The document
// is held through a QPointer, which becomes null if the document is destroyed, hence the
// `!document_` tests in the button actions.
SearchDialog::SearchDialog(framework::ModalLoops& loops, framework::Prompter& prompter, SearchState& state,
                           documents::Document& document)
    // Transient for the main window, with a title and neither a close nor a
    // minimise button: a minimised dialog would leave every command blocked
    // with no way back where there is no task bar.
    : QDialog(loops.mainWindow(),
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      loops_(loops),
      prompter_(prompter),
      state_(state),
      document_(&document) {
    setObjectName("searchDialog");
    setWindowTitle("Search and Replace");
    // searchDialog() keeps the dialog on the stack, so Qt must never delete it on closing.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(250, 111);
    move(303, 177);

    searchLabel_ = new QLabel("Search for:", this);
    searchLabel_->setObjectName("searchLabel");
    searchLabel_->setGeometry(30, 10, 60, 20);
    replaceCheck_ = new QCheckBox("Replace With:", this);
    replaceCheck_->setObjectName("replaceCheck");
    replaceCheck_->setGeometry(10, 40, 90, 20);
    searchField_ = new QLineEdit(fromBytes(state_.searchText), this);
    searchField_->setObjectName("searchField");
    searchField_->setGeometry(100, 10, 140, 20);
    replaceField_ = new QLineEdit(fromBytes(state_.replaceText), this);
    replaceField_->setObjectName("replaceField");
    replaceField_->setGeometry(100, 40, 140, 20);
    replaceField_->setEnabled(false);

    auto button = [this](const char* caption, const char* name, int x) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(x, 70, 50, 30);
        // Push buttons in a QDialog are auto-default unless told otherwise, and the one with the
        // focus would then take over the Enter key from Close.
        b->setAutoDefault(false);
        return b;
    };
    searchButton_ = button("Search", "searchButton", 10);
    replaceButton_ = button("Replace", "replaceButton", 70);
    allButton_ = button("All", "allButton", 130);
    closeButton_ = button("Close", "closeButton", 190);
    closeButton_->setDefault(true);
    setReplaceButtons(false);
    searchLabel_->setBuddy(searchField_);
    replaceField_->setAccessibleName("Replace With:");
    common::dialoglook::prepare(this);
    searchField_->setFocus();

    connect(replaceCheck_, &QCheckBox::toggled, this, &SearchDialog::replaceToggled);
    connect(searchButton_, &QPushButton::clicked, this, &SearchDialog::searchPressed);
    connect(replaceButton_, &QPushButton::clicked, this, &SearchDialog::replacePressed);
    connect(allButton_, &QPushButton::clicked, this, &SearchDialog::allPressed);
    // reject() makes QDialog emit finished, which is what ends the loop in run().
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);

    // The two texts carry over from an earlier dialog, but this flag does not: Replace and All
    // stay disabled until a search in this dialog finds a match with a replacement set.
    state_.replaceReady = false;
}

SearchDialog::~SearchDialog() = default;

// Does nothing while there is no native window yet, as windowHandle() is then null.
void SearchDialog::setStaysOnTop(bool on) {
    // Through the native window: changing the widget's flags would hide it.
    if (QWindow* w = windowHandle()) w->setFlag(Qt::WindowStaysOnTopHint, on);
}

void SearchDialog::setReplaceButtons(bool on) {
    replaceButton_->setEnabled(on);
    allButton_->setEnabled(on);
}

// Ticking the box opens the field only; Replace and All wait for the next successful search.
// Unticking disables them at once, and ticking again does not bring them back.
void SearchDialog::replaceToggled(bool checked) {
    replaceField_->setEnabled(checked);
    if (!checked) setReplaceButtons(false);
}

void SearchDialog::afterSearch(bool found) { setReplaceButtons(found && state_.replaceReady); }

// Searches from the caret, and after a miss offers one more try from the top. The typed text is
// stored before searching, so Search Again repeats it even if nothing was found.
void SearchDialog::searchPressed() {
    if (searchField_->text().isEmpty() || !document_) return;
    OnTopPause pause([this](bool on) { setStaysOnTop(on); });
    state_.searchText = toBytes(searchField_->text());
    // A ticked box with an empty field counts as a plain search: replaceReady goes off and the
    // replacement stored earlier stays as it was.
    if (replaceCheck_->isChecked() && !replaceField_->text().isEmpty()) {
        state_.replaceReady = true;
        state_.replaceText = toBytes(replaceField_->text());
    } else {
        state_.replaceReady = false;
    }
    // The state keeps the text as typed, and it is converted for the document at each use, because
    // the same state serves documents in different character sets.
    if (findNextMatch(*document_, inDocumentCharset(*document_, state_.searchText))) {
        afterSearch(true);
        return;
    }
    // The buttons go off before the question appears, so answering No or Cancel leaves them
    // disabled.
    afterSearch(false);
    const framework::Answer a =
        prompter_.message("Search Replace", notFoundQuestion(state_.searchText), framework::MessageIcon::Question,
                          framework::MessageButtons::YesNoCancel);
    // Cancel closes the whole dialog, whereas No only ends this search and leaves the dialog open.
    if (a == framework::Answer::Cancel) {
        reject();
        return;
    }
    // The document is tested again because events are handled while the question is open, and it
    // may have been destroyed meanwhile.
    if (a != framework::Answer::Yes || !document_) return;
    restartAtTop(*document_);
    const bool found = findNextMatch(*document_, inDocumentCharset(*document_, state_.searchText));
    afterSearch(found);
    if (!found)
        prompter_.message("Search Replace", notFoundNotice(state_.searchText), framework::MessageIcon::Information,
                          framework::MessageButtons::Ok);
}

// Replaces whatever is selected now with the field's present text, which may differ from the one
// stored by the last search. It does not move on to the next match; Search does that.
void SearchDialog::replacePressed() {
    if (replaceField_->text().isEmpty() || !document_) return;
    OnTopPause pause([this](bool on) { setStaysOnTop(on); });
    state_.replaceText = toBytes(replaceField_->text());
    replaceMatch(*document_, inDocumentCharset(*document_, state_.replaceText));
}

// Takes both texts from the fields as they stand, not from the last search, and stores them, so
// Search Again then looks for this text.
void SearchDialog::allPressed() {
    if (searchField_->text().isEmpty() || replaceField_->text().isEmpty() || !document_) return;
    OnTopPause pause([this](bool on) { setStaysOnTop(on); });
    state_.searchText = toBytes(searchField_->text());
    state_.replaceText = toBytes(replaceField_->text());
    replaceAll(*document_, inDocumentCharset(*document_, state_.searchText),
               inDocumentCharset(*document_, state_.replaceText));
}

// Receives the main window's events while run() has the filter installed. The event is passed on
// to the base class, so the main window still handles its own activation.
bool SearchDialog::eventFilter(QObject* watched, QEvent* event) {
    // Whenever the main window becomes active the dialog comes back in front of it.
    if (watched == loops_.mainWindow() && event->type() == QEvent::WindowActivate && isVisible()) {
        if (isMinimized()) showNormal();
        raise();
    }
    return QDialog::eventFilter(watched, event);
}

// Blocks until the dialog finishes. The inner block ends the LoopGuard's life before the main
// window is enabled and activated below.
void SearchDialog::run() {
    {
        framework::LoopGuard guard(loops_, this);
        if (QWidget* main = loops_.mainWindow()) main->installEventFilter(this);
        QEventLoop loop;
        // Connected before the dialog is shown, so a finish cannot come before the loop is
        // listening for it.
        connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
        show();
        raise();
        activateWindow();
        loop.exec();
        if (QWidget* main = loops_.mainWindow()) main->removeEventFilter(this);
        // After Cancel in the not-found question, the OnTopPause in searchPressed() has switched
        // the flag on again on its way out, so it is cleared here.
        setStaysOnTop(false);
        hide();
    }
    if (QWidget* main = loops_.mainWindow()) {
        main->setEnabled(true);
        main->raise();
        main->activateWindow();
    }
}

void searchDialog(framework::ModalLoops& loops, framework::Prompter& prompter, SearchState& state,
                  documents::Document& document) {
    SearchDialog dialog(loops, prompter, state, document);
    dialog.run();
}

}  // namespace search
