// SPDX-License-Identifier: GPL-3.0-or-later
// The "Styles" dialog (Tags > Body Settings): the page's style rules and background in a grid of controls.
#pragma once

#include <QDialog>
#include <array>

#include "authoring/AuthoringServices.h"
#include "common/QtText.h"
#include "framework/CommandTable.h"
#include "framework/Pictures.h"
#include "styles/StyleSet.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace styles {

class ColourSwatch;
class SizeBox;

class StylesDialog : public QDialog {
    Q_OBJECT
public:
    // The dialog on the page in window `pageWindow`, showing `shown`. Colours
    // that are -1 were never set: their swatches show no picture and hold 0.
    StylesDialog(const authoring::Services& services, int pageWindow, const StyleSet& shown);

    // Shows the dialog and runs its own loop until OK, Cancel or a close request
    // ends it; the main window is disabled meanwhile and enabled again after.
    void run();

    // The values the controls hold now.
    StyleSet values() const;
    // Shows `set`; a colour of -1 leaves its swatch without a picture.
    void showValues(const StyleSet& set);

private:
    struct Row {
        SizeBox* size = nullptr;
        ColourSwatch* fore = nullptr;
        ColourSwatch* back = nullptr;
        QComboBox* decoration = nullptr;
        QComboBox* weight = nullptr;
        QComboBox* alignment = nullptr;
        SizeBox* border = nullptr;
    };

    QPushButton* button(const char* name, const char* caption, const char* tip, int y);
    void makeRulesTab(QWidget* page, int firstElement, bool headings);
    void makeBackgroundTab(QWidget* page);
    ColourSwatch* swatch(QWidget* page, const QString& name, const QRect& place);

    void pickColour(ColourSwatch* swatch);
    void loadImagePressed();
    void okPressed();
    void savePressed();
    void loadPressed();
    void defaultPressed();
    // The preview of a name loaded from a file: the picture at the program's
    // folder followed by the name, or the placeholder; empty for an empty name.
    void showLoadedPreview(const std::string& name);
    // Shows the picture in `file`, or the placeholder when it does not load (false).
    bool showPreview(const QString& file);
    std::string pageFolder() const;

    const authoring::Services& services_;
    int pageWindow_;
    // The page's bytes are shown, and typed text written, in this set.
    const common::qttext::TextCharset& charset_;
    framework::Pictures pictures_;
    std::array<Row, styleElementCount> rows_;
    QTabWidget* tabs_ = nullptr;
    QLabel* preview_ = nullptr;
    QLineEdit* imageName_ = nullptr;
    QCheckBox* useImage_ = nullptr;
};

// "Body Settings": the dialog on the active page, after it was made an HTML page.
void openStylesDialog(const authoring::Services& services, int activeChild);

void registerStylesDialog(framework::CommandTable& table, const authoring::Services& services);

}  // namespace styles
