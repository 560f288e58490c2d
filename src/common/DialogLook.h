// SPDX-License-Identifier: GPL-3.0-or-later
// How every dialog of both programs looks and reads: a font in which every caption fits, and a name
// for every control (header only, for both programs' Qt code).
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStyle>
#include <algorithm>
#include <vector>

namespace common::dialoglook {

namespace detail {

// The caption as drawn: a single "&" marks the mnemonic and takes no room.
inline QString shown(QString text) {
    text.replace("&&", "\x01");
    text.remove('&');
    text.replace('\x01', '&');
    return text;
}

// The room a caption needs in its control with font f, and the room the control has.
struct Room {
    int needed = 0;
    int available = 0;
};

inline Room roomFor(const QWidget* w, const QFont& f) {
    const QFontMetrics m(f);
    const QStyle* style = w->style();
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull()) return {};
        const int margins = label->contentsMargins().left() + label->contentsMargins().right() + 2 * label->margin();
        int widest = 0;
        for (const QString& line : shown(label->text()).split('\n'))
            widest = std::max(widest, m.horizontalAdvance(line));
        return {widest + margins, label->width()};
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (button->text().isEmpty()) return {};
        const int text = m.horizontalAdvance(shown(button->text()));
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        if (qobject_cast<const QCheckBox*>(w))
            return {style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
                        style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w) + icon + text,
                    button->width()};
        if (qobject_cast<const QRadioButton*>(w))
            return {style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) +
                        style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w) + icon + text,
                    button->width()};
        if (const auto* push = qobject_cast<const QPushButton*>(w)) {
            // The label is drawn inside the button's frame (and the default
            // button's indicator); the text is cut off only beyond that.
            int inset = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
            if (push->autoDefault() || push->isDefault())
                inset += style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, nullptr, w);
            return {2 * inset + icon + text, button->width()};
        }
    }
    return {};
}

inline bool allFit(const QWidget* dialog, const QFont& f) {
    for (const QWidget* w : dialog->findChildren<QWidget*>()) {
        const Room r = roomFor(w, f);
        if (r.needed > r.available) return false;
    }
    return true;
}

}  // namespace detail

// The controls keep the positions and sizes they were given; the dialog gets
// the desktop's font at the largest pixel size (no larger than the desktop's)
// at which every label, check box, radio button and push button caption fits
// inside its control. Call it once the dialog's controls are made.
inline void fitCaptions(QWidget* dialog) {
    const QFont desktop = QApplication::font(dialog);
    int px = desktop.pixelSize() > 0 ? desktop.pixelSize() : QFontInfo(desktop).pixelSize();
    // Below this size text is no longer readable: such a caption stays cut off
    // and the tests' walk over every dialog reports it.
    constexpr int smallest = 8;
    QFont f = desktop;
    for (; px >= smallest; --px) {
        f.setPixelSize(px);
        if (detail::allFit(dialog, f)) break;
    }
    dialog->setFont(f);
}

// The captions of the dialog's controls that do not fit with the font they
// have now, each as "objectName: caption"; empty when all fit.
inline std::vector<QString> captionsCutOff(const QWidget* dialog) {
    std::vector<QString> out;
    for (const QWidget* w : dialog->findChildren<QWidget*>()) {
        const detail::Room r = detail::roomFor(w, w->font());
        if (r.needed > r.available) {
            const auto* label = qobject_cast<const QLabel*>(w);
            const auto* button = qobject_cast<const QAbstractButton*>(w);
            out.push_back(w->objectName() + ": " + (label ? label->text() : button ? button->text() : QString()));
        }
    }
    return out;
}

// Gives every control of the dialog that has no accessible name one, so a
// screen reader can name it: its caption, else its tooltip, else the caption
// of the label that stands for it (QLabel::setBuddy).
inline void nameControls(QWidget* dialog) {
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (!w->accessibleName().isEmpty()) continue;
        QString name;
        if (const auto* button = qobject_cast<QAbstractButton*>(w)) name = detail::shown(button->text());
        if (name.isEmpty()) name = w->toolTip();
        if (name.isEmpty() && qobject_cast<QLabel*>(w)) continue;  // a label reads its own text
        if (name.isEmpty())
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                if (label->buddy() == w) name = detail::shown(label->text());
        if (!name.isEmpty()) w->setAccessibleName(name);
    }
}

// Both of the above, once the dialog's controls are made.
inline void prepare(QWidget* dialog) {
    fitCaptions(dialog);
    nameControls(dialog);
}

}  // namespace common::dialoglook
