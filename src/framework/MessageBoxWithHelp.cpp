// SPDX-License-Identifier: GPL-3.0-or-later
// Message box with an optional Help button that does not close it.
#include "framework/MessageBoxWithHelp.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace framework {

namespace {

QStyle::StandardPixmap pixmapFor(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Error:
        return QStyle::SP_MessageBoxCritical;
    case MessageIcon::Question:
        return QStyle::SP_MessageBoxQuestion;
    case MessageIcon::Information:
        return QStyle::SP_MessageBoxInformation;
    case MessageIcon::None:
        break;
    }
    return QStyle::SP_CustomBase;
}

// The text broken into lines no wider than `limit` pixels: at a blank where one
// fits, otherwise inside the word (a long path or name has no blanks to break at).
QString wrapped(const QString& text, const QFontMetrics& m, int limit) {
    QStringList out;
    for (const QString& line : text.split('\n')) {
        QString rest = line;
        // Every character is at least a pixel wide, so a text longer than the
        // limit never fits and need not be measured whole.
        while (rest.size() > 1 && (rest.size() > limit || m.horizontalAdvance(rest) > limit)) {
            // The longest start of `rest` that fits, found by halving.
            qsizetype lo = 1, hi = std::min<qsizetype>(rest.size(), limit);
            while (lo < hi) {
                const qsizetype mid = (lo + hi + 1) / 2;
                if (m.horizontalAdvance(rest.left(mid)) <= limit)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            qsizetype cut = lo;
            const qsizetype blank = rest.lastIndexOf(' ', lo);
            if (blank > 0) cut = blank + 1;
            out << rest.left(cut);
            rest = rest.mid(cut);
        }
        out << rest;
    }
    return out.join('\n');
}

// Assistive technology meets the box as the toolkit's own message box presents
// itself: an alert whose description is the message.
class AlertAccessible : public QAccessibleWidget {
public:
    explicit AlertAccessible(MessageBoxWithHelp* box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Description) return static_cast<MessageBoxWithHelp*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* alertAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(MessageBoxWithHelp::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new AlertAccessible(static_cast<MessageBoxWithHelp*>(object));
    return nullptr;
}

}  // namespace

MessageBoxWithHelp::MessageBoxWithHelp(QWidget* parent, const QString& title, const QString& text, MessageIcon icon,
                                       MessageButtons buttons, std::function<void()> onHelp)
    : QDialog(parent), text_(text), onHelp_(std::move(onHelp)) {
    static const bool described = [] {
        QAccessible::installFactory(alertAccessible);
        return true;
    }();
    (void)described;
    setObjectName("messageBox");
    setWindowTitle(title);
    setModal(true);
    answer_ = buttons == MessageButtons::Ok               ? Answer::Ok
              : buttons == MessageButtons::YesNo          ? Answer::No
              : buttons == MessageButtons::ReloadKeepMine ? Answer::KeepMine
                                                          : Answer::Cancel;

    auto* top = new QHBoxLayout;
    if (icon != MessageIcon::None) {
        auto* iconLabel = new QLabel(this);
        iconLabel->setObjectName("messageIcon");
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        iconLabel->setPixmap(style()->standardIcon(pixmapFor(icon), nullptr, this).pixmap(size, size));
        iconLabel->setAlignment(Qt::AlignTop);
        top->addWidget(iconLabel);
    }
    // No box is wider than the screen leaves room for: long lines wrap.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().width() : 1024;
    const int iconRoom = icon != MessageIcon::None ? style()->pixelMetric(QStyle::PM_MessageBoxIconSize) + 12 : 0;
    const int textLimit = std::max(120, room * 3 / 4 - iconRoom - 40);
    auto* textLabel = new QLabel(wrapped(text, QFontMetrics(font()), textLimit), this);
    textLabel->setObjectName("messageText");
    textLabel->setAccessibleDescription(text);
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(textLabel, 1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto addButton = [&](const QString& caption, const char* name, Answer a) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, [this, a] { finishWith(a); });
        row->addWidget(b);
        return b;
    };
    QPushButton* first = nullptr;
    if (buttons == MessageButtons::Ok) {
        first = addButton(tr("OK"), "okButton", Answer::Ok);
    } else if (buttons == MessageButtons::ReloadKeepMine) {
        first = addButton(tr("&Reload"), "reloadButton", Answer::Reload);
        addButton(tr("&Keep Mine"), "keepMineButton", Answer::KeepMine);
    } else {
        first = addButton(tr("&Yes"), "yesButton", Answer::Yes);
        addButton(tr("&No"), "noButton", Answer::No);
        if (buttons == MessageButtons::YesNoCancel) addButton(tr("Cancel"), "cancelButton", Answer::Cancel);
    }
    first->setDefault(true);
    if (onHelp_) {
        auto* help = new QPushButton(tr("Help"), this);
        help->setObjectName("helpButton");
        help->setAutoDefault(false);
        connect(help, &QPushButton::clicked, this, [this] { onHelp_(); });
        row->addWidget(help);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMaximumWidth(room);
}

void MessageBoxWithHelp::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void MessageBoxWithHelp::finishWith(Answer a) {
    answer_ = a;
    done(1);
}

void MessageBoxWithHelp::reject() {
    // Escape or the close box: the box's own "no choice" answer stays.
    done(0);
}

}  // namespace framework
