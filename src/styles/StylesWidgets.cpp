// SPDX-License-Identifier: GPL-3.0-or-later
// The size box and the colour swatch of the Styles dialog.
#include "styles/StylesWidgets.h"

#include <QLineEdit>
#include <QPixmap>
#include <algorithm>

#include "framework/ByteBox.h"

namespace styles {

SizeBox::SizeBox(int maximum, QWidget* parent) : QAbstractSpinBox(parent), maximum_(maximum) {
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

void SizeBox::setText(const QString& text) { lineEdit()->setText(text); }

void SizeBox::setBytes(std::string_view bytes, const common::qttext::TextCharset& charset) {
    framework::bytebox::show(*lineEdit(), bytes, charset);
}

std::string SizeBox::bytes(const common::qttext::TextCharset& charset) const {
    return framework::bytebox::bytesOf(*lineEdit(), charset);
}

// The number is read from the text on each step, so typed text needs no parsing until then; "12px"
// stepped by 1 becomes "13", losing the suffix.
void SizeBox::stepBy(int steps) {
    const QString text = lineEdit()->text();
    long long value = 0;
    for (QChar c : text) {
        // QChar::isDigit also accepts digits of other scripts, whose codes lie above '9' and would
        // break the subtraction below.
        if (!c.isDigit() || c.unicode() > '9') break;
        // Capping at every digit keeps a long run from overflowing: with a maximum of 100, "250"
        // goes 2, 25, 100.
        value = std::min<long long>(value * 10 + (c.unicode() - '0'), maximum_);
    }
    value = std::clamp<long long>(value + steps, 0, maximum_);
    lineEdit()->setText(QString::number(value));
}

QAbstractSpinBox::StepEnabled SizeBox::stepEnabled() const { return StepUpEnabled | StepDownEnabled; }

// Accepting everything lets the line edit keep any typed text, so the range holds only for stepped
// values.
QValidator::State SizeBox::validate(QString&, int&) const { return QValidator::Acceptable; }

void SizeBox::fixup(QString&) const {}

ColourSwatch::ColourSwatch(QWidget* parent) : QToolButton(parent) {
    setIconSize(QSize(20, 20));
    setAutoRaise(true);
    setFocusPolicy(Qt::StrongFocus);
}

void ColourSwatch::setColour(framework::Colour colour) {
    colour_ = colour;
    setIcon(QIcon(swatchPicture(colour)));
}

void ColourSwatch::clearColour() {
    // An empty optional keeps "never set" apart from a chosen colour 0, since colour() returns 0
    // for both.
    colour_.reset();
    setIcon(QIcon());
}

QPixmap swatchPicture(framework::Colour colour) {
    QPixmap picture(20, 20);
    picture.fill(
        QColor(framework::colour::red(colour), framework::colour::green(colour), framework::colour::blue(colour)));
    return picture;
}

}  // namespace styles
