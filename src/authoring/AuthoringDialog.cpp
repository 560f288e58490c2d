// SPDX-License-Identifier: GPL-3.0-or-later
// The authoring dialogs' window, loop and control makers.
#include "authoring/AuthoringDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "authoring/AuthoringServices.h"
#include "common/DialogLook.h"
#include "common/PathParts.h"
#include "documents/Document.h"
#include "framework/HelpService.h"
#include "framework/MenuLayout.h"
#include "framework/ModalDialog.h"
#include "framework/ModalLoops.h"
#include "framework/Pictures.h"
#include "framework/Prompter.h"
#include "windows/ChildWindows.h"

namespace authoring {

namespace {

// Builds the common frame of the authoring dialogs and runs it over the active document. A derived
// constructor makes its controls through the maker methods, which pass through place() for number,
// geometry and name, and then calls finish(); run() afterwards blocks until the dialog closes and
// gives activation and focus back to the document window that was active before. The free
// functions serve the dialogs' contents: the character set for a page's bytes, the built-in
// pictures and the file box.
constexpr int placeholderNumber = 46;

}  // namespace

// Only a reference to `services` is kept, so it must outlive the dialog. CustomizeWindowHint
// switches off the default window hints, which leaves just the title and close box named after it.
AuthoringDialog::AuthoringDialog(const Services& services, const char* objectName, const QString& title,
                                 QPoint position, QSize inner)
    // A caption and a close box; neither minimise nor maximise, so the dialog
    // cannot vanish while it holds every command.
    : QDialog(services.loops.mainWindow(),
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      services_(services) {
    setObjectName(objectName);
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    // The dialog object survives its closing, because run() works on a reference and the owner
    // decides when it is destroyed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(inner);
    move(position);
}

void AuthoringDialog::run() { runOnActiveDocument(services_, *this); }

void runOnActiveDocument(const Services& services, QDialog& dialog) {
    windows::ChildWindows* windows = services.windows;
    // The number is taken before the loop starts and turned into a window only after it ends, so
    // no window pointer is held while the dialog is open. The -1 is never looked up, since it is
    // used only when there are no windows.
    const int active = windows ? windows->activeChild() : -1;
    framework::runModalDialog(services.loops, dialog);
    // The main window gets the focus back where it last had it, which may lie
    // in another document window than the one the dialog worked on; that one
    // stays the current document, with the focus.
    QMdiSubWindow* sub = windows ? windows->subWindowOf(active) : nullptr;
    // Nothing is reactivated when there is no such window any more, or when it has left its MDI
    // area.
    if (!sub || !sub->mdiArea()) return;
    sub->mdiArea()->setActiveSubWindow(sub);
    // Focus is set after the activation, which can move the focus itself.
    if (QWidget* content = sub->widget()) content->setFocus();
}

void AuthoringDialog::place(QWidget* control, int number, QRect geometry, const char* tooltip, const char* name) {
    control->setObjectName(name);
    control->setProperty(numberProperty, number);
    control->setGeometry(geometry);
    if (tooltip) control->setToolTip(tooltip);
}

QPushButton* AuthoringDialog::button(QWidget* parent, int number, QRect geometry, const char* caption,
                                     const char* tooltip, const char* name) {
    auto* b = new QPushButton(caption, parent);
    place(b, number, geometry, tooltip, name);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // whichever has the focus. With this off, Enter goes to the button a dialog marks with
    // setDefault().
    b->setAutoDefault(false);
    return b;
}

QLabel* AuthoringDialog::label(QWidget* parent, int number, QRect geometry, const char* caption, const char* name) {
    auto* l = new QLabel(caption, parent);
    place(l, number, geometry, nullptr, name);
    return l;
}

QLineEdit* AuthoringDialog::field(QWidget* parent, int number, QRect geometry, const char* tooltip, const char* name,
                                  bool digitsOnly) {
    auto* f = new QLineEdit(parent);
    place(f, number, geometry, tooltip, name);
    // The pattern also accepts an empty field and sets no upper limit, so readers of the value
    // must handle both. It restrains typing only: setText() is not checked. The field owns the
    // validator.
    if (digitsOnly) f->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), f));
    return f;
}

QComboBox* AuthoringDialog::dropDown(QWidget* parent, int number, QRect geometry, const char* tooltip,
                                     const char* name) {
    auto* c = new QComboBox(parent);
    place(c, number, geometry, tooltip, name);
    // Lists of many names open without measuring every item.
    if (auto* view = qobject_cast<QListView*>(c->view())) view->setUniformItemSizes(true);
    // The size hint comes from the minimum contents length instead of the items, so filling a long
    // list does not measure each name.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

QCheckBox* AuthoringDialog::checkBox(QWidget* parent, int number, QRect geometry, const char* caption,
                                     const char* tooltip, const char* name) {
    auto* c = new QCheckBox(caption, parent);
    place(c, number, geometry, tooltip, name);
    return c;
}

QLabel* AuthoringDialog::pictureBox(QWidget* parent, int number, QRect geometry, const char* name) {
    auto* box = new QLabel(parent);
    place(box, number, geometry, nullptr, name);
    box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A picture keeps its own size and is anchored at the top left, so one larger than the box
    // shows just that corner.
    box->setScaledContents(false);
    return box;
}

void AuthoringDialog::finish() { common::dialoglook::prepare(this); }

void AuthoringDialog::showHelp(const std::string& topic) const { services_.help.showTopic(topic); }

std::string chooseFile(const Services& services, const std::string& documentFile, const char* title,
                       const char* pattern, const char* filters, int filterIndex) {
    return services.prompter.openFile(title, common::paths::folderPart(documentFile) + pattern, filters, filterIndex);
}

namespace {

// The pictures are loaded anew on each call and dropped on return; the returned pixmap shares its
// data by reference count and stays valid.
QPixmap builtinPicture(int number) {
    framework::Pictures pictures;
    pictures.load();
    return pictures.picture(number);
}

}  // namespace

// The single-byte case is decided first, without scanning the text. Otherwise the whole text is
// checked on every call, so the answer can change after an edit. For example, a page shown in
// UTF-8 that ends in the lone byte E9 is not valid UTF-8 and gets ISO-8859-1, where that byte is
// one character.
const common::qttext::TextCharset& pageCharset(const documents::Document* page) {
    using common::qttext::TextCharset;
    if (!page) return TextCharset::utf8();
    if (common::isSingleByte(page->charset())) return TextCharset::of(page->charset());
    // Shown in UTF-8 (by choice, or typed so) but not valid UTF-8: one character per byte keeps every byte.
    if (!common::qttext::isValidUtf8(page->textView())) return TextCharset::latin1();
    return TextCharset::utf8();
}

QPixmap placeholderPicture() { return builtinPicture(placeholderNumber); }

QPixmap toolbarPicture(int commandId) {
    // An entry with the right id but another kind of picture is passed over, and the search goes
    // on to the end of the table.
    for (const framework::ToolbarEntry& e : framework::toolbarTable())
        if (e.id == commandId && e.picture == framework::ToolbarPicture::Builtin)
            return builtinPicture(e.builtinNumber);
    return {};
}

}  // namespace authoring
