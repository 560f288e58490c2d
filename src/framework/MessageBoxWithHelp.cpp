// Message box with an optional Help button that does not close it.
#include "framework/MessageBoxWithHelp.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QStyle::StandardPixmap pixmapFor(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Error: return QStyle::SP_MessageBoxCritical;
    case MessageIcon::Question: return QStyle::SP_MessageBoxQuestion;
    case MessageIcon::Information: return QStyle::SP_MessageBoxInformation;
    case MessageIcon::None: break;
    }
    return QStyle::SP_CustomBase;
}

}  // namespace

MessageBoxWithHelp::MessageBoxWithHelp(QWidget* parent, const QString& title, const QString& text,
                                       MessageIcon icon, MessageButtons buttons, std::function<void()> onHelp)
    : QDialog(parent), onHelp_(std::move(onHelp)) {
    setObjectName("messageBox");
    setWindowTitle(title);
    setModal(true);
    answer_ = buttons == MessageButtons::Ok ? Answer::Ok : buttons == MessageButtons::YesNo ? Answer::No : Answer::Cancel;

    auto* top = new QHBoxLayout;
    if (icon != MessageIcon::None) {
        auto* iconLabel = new QLabel(this);
        iconLabel->setObjectName("messageIcon");
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        iconLabel->setPixmap(style()->standardIcon(pixmapFor(icon), nullptr, this).pixmap(size, size));
        iconLabel->setAlignment(Qt::AlignTop);
        top->addWidget(iconLabel);
    }
    auto* textLabel = new QLabel(text, this);
    textLabel->setObjectName("messageText");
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
}

void MessageBoxWithHelp::finishWith(Answer a) {
    answer_ = a;
    done(1);
}

void MessageBoxWithHelp::reject() {
    // Escape or the close box: the box's own "no choice" answer stays.
    done(0);
}
