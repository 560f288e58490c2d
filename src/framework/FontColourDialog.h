// SPDX-License-Identifier: GPL-3.0-or-later
// Font chooser with a text colour choice: the toolkit's font dialog has none.
#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>

class QFontDialog;
class QPushButton;

namespace framework {

class FontColourDialog : public QDialog {
    Q_OBJECT
public:
    FontColourDialog(QWidget* parent, const QFont& font, const QColor& colour);
    QFont selectedFont() const;
    QColor selectedColour() const { return colour_; }

private:
    void showColour();
    QFontDialog* fonts_;
    QPushButton* colourButton_;
    QColor colour_;
};

}  // namespace framework
