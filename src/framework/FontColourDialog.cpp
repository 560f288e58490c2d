// SPDX-License-Identifier: GPL-3.0-or-later
// Embeds the toolkit's font dialog and adds a colour button and a sample.
#include "framework/FontColourDialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace framework {

namespace {

// The toolkit's font chooser names only some of its fields and lists, through
// the labels over their columns: every control there takes the caption of the
// label at the head of its column.
void nameByColumnHeads(QWidget* chooser) {
    for (QGridLayout* grid : chooser->findChildren<QGridLayout*>()) {
        for (int i = 0; i < grid->count(); ++i) {
            QWidget* w = grid->itemAt(i)->widget();
            if (!w || qobject_cast<QLabel*>(w) || !w->accessibleName().isEmpty()) continue;
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            for (int above = 0; above < row; ++above) {
                QLayoutItem* head = grid->itemAtPosition(above, column);
                if (auto* label = head ? qobject_cast<QLabel*>(head->widget()) : nullptr) {
                    w->setAccessibleName(label->text().remove('&'));
                    break;
                }
            }
        }
    }
}

}  // namespace

FontColourDialog::FontColourDialog(QWidget* parent, const QFont& font, const QColor& colour)
    : QDialog(parent), colour_(colour) {
    setObjectName("fontDialog");
    setWindowTitle(tr("Font"));
    fonts_ = new QFontDialog(font, this);
    fonts_->setObjectName("fontChooser");
    fonts_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts_->setWindowFlags(Qt::Widget);
    fonts_->setCurrentFont(font);
    nameByColumnHeads(fonts_);
    // The size field takes typed sizes but is left to the mouse: Tab reaches it too.
    for (QLineEdit* field : fonts_->findChildren<QLineEdit*>())
        if (!field->isReadOnly() && !(field->focusPolicy() & Qt::TabFocus)) field->setFocusPolicy(Qt::StrongFocus);

    colourButton_ = new QPushButton(tr("Colour..."), this);
    colourButton_->setObjectName("colourButton");
    connect(colourButton_, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(colour_, this, tr("Colour"));
        if (c.isValid()) {
            colour_ = c;
            showColour();
        }
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("fontButtons");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    auto* label = new QLabel(tr("Text colour:"), this);
    label->setObjectName("colourLabel");
    row->addWidget(label);
    row->addWidget(colourButton_);
    row->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fonts_);
    layout->addLayout(row);
    layout->addWidget(buttons);
    showColour();
}

QFont FontColourDialog::selectedFont() const { return fonts_->currentFont(); }

void FontColourDialog::showColour() {
    const QColor text = colour_.lightness() > 128 ? Qt::black : Qt::white;
    colourButton_->setStyleSheet(QString("background-color: %1; color: %2;").arg(colour_.name(), text.name()));
}

}  // namespace framework
