// SPDX-License-Identifier: GPL-3.0-or-later
// The Styles dialog's own controls: a size box that keeps typed text, and a colour swatch.
#pragma once

#include <QAbstractSpinBox>
#include <QToolButton>
#include <optional>
#include <string>
#include <string_view>

#include "common/QtText.h"
#include "styles/StyleSet.h"

namespace styles {

// A number box with arrows that holds any text typed into it: the arrows step
// the number the text begins with (none counts as 0) within 0 to `maximum` and
// write it into the box.
class SizeBox : public QAbstractSpinBox {
public:
    explicit SizeBox(int maximum, QWidget* parent = nullptr);

    void setText(const QString& text);
    // Shows a value read from a page or a file; bytes() gives it back byte for
    // byte until the box is edited or stepped.
    void setBytes(std::string_view bytes, const common::qttext::TextCharset& charset);
    std::string bytes(const common::qttext::TextCharset& charset) const;
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    int maximum_;
};

// A colour square: a 20 x 20 picture filled with its colour, or no picture
// (and colour 0) while its colour was never set.
class ColourSwatch : public QToolButton {
public:
    explicit ColourSwatch(QWidget* parent = nullptr);

    framework::Colour colour() const { return colour_.value_or(0); }
    bool hasColour() const { return colour_.has_value(); }
    void setColour(framework::Colour colour);
    void clearColour();

private:
    std::optional<framework::Colour> colour_;
};

// A 20 x 20 picture filled with `colour`.
QPixmap swatchPicture(framework::Colour colour);

}  // namespace styles
