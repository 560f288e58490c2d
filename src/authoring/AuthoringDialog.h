// SPDX-License-Identifier: GPL-3.0-or-later
// The frame the authoring dialogs share: a fixed place and inner size, controls made by number, and their own loop.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <string>

#include "common/QtText.h"
#include "documents/Document.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPixmap;
class QPushButton;
class QWidget;

namespace authoring {

struct Services;

// A dialog with a caption and a close box at a fixed screen place and inner
// size, transient for the main window and modal: run() waits in the program's
// modal loop, so the main window is disabled, its commands are held and only
// the dialog's own controls and close box act; every way out enables the main
// window again.
//
// Controls are made in the order of the dialog's table, which is also their Tab
// order; each carries its number (property "controlNumber"), and its caption,
// or else its tooltip, as the name a screen reader gives it.
class AuthoringDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* numberProperty = "controlNumber";

    AuthoringDialog(const Services& services, const char* objectName, const QString& title, QPoint position,
                    QSize inner);

    // Shows the dialog and returns when it has closed.
    void run();

protected:
    QPushButton* button(QWidget* parent, int number, QRect geometry, const char* caption, const char* tooltip,
                        const char* name);
    QLabel* label(QWidget* parent, int number, QRect geometry, const char* caption, const char* name);
    QLineEdit* field(QWidget* parent, int number, QRect geometry, const char* tooltip, const char* name,
                     bool digitsOnly = false);
    QComboBox* dropDown(QWidget* parent, int number, QRect geometry, const char* tooltip, const char* name);
    QCheckBox* checkBox(QWidget* parent, int number, QRect geometry, const char* caption, const char* tooltip,
                        const char* name);
    // A picture box with a sunken border that keeps its place and size whatever it shows.
    QLabel* pictureBox(QWidget* parent, int number, QRect geometry, const char* name);
    // Gives a control its number, geometry and tooltip; the accessible name comes from finish().
    void place(QWidget* control, int number, QRect geometry, const char* tooltip, const char* name);

    // Call once every control is made: fonts that fit the captions, and names for screen readers.
    void finish();

    // Opens the help at `topic`; the dialog stays open.
    void showHelp(const std::string& topic) const;

    const Services& services_;
};

// Runs a modal dialog on the active document; when it closes, that document is
// the active one again, with the focus.
void runOnActiveDocument(const Services& services, QDialog& dialog);

// The character set the dialogs show a page's bytes in, and write what is
// typed into their boxes in: the single-byte set the page is shown in (one
// character for each byte); for a page shown in UTF-8, UTF-8 when its bytes
// are valid UTF-8 (and for a dialog without a page), otherwise ISO-8859-1.
const common::qttext::TextCharset& pageCharset(const documents::Document* page);

// The placeholder picture the dialogs show for a picture that does not load.
QPixmap placeholderPicture();
// The built-in picture of the toolbar button of a command, or an empty picture.
QPixmap toolbarPicture(int commandId);

// The patterns of the file boxes that choose pictures; "All Images" is number 3.
inline constexpr const char* pictureFilters =
    "Giff (*.gif)|*.gif|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|All Images (*.gif,*.bmp,*.ico)|*.gif;*.bmp;*.ico|"
    "All Files (*.*)|*.*";
inline constexpr int allImagesFilter = 3;

// A file-open box starting in the folder of `documentFile`; the chosen path, or empty.
std::string chooseFile(const Services& services, const std::string& documentFile, const char* title,
                       const char* pattern, const char* filters, int filterIndex);

}  // namespace authoring
