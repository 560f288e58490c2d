// SPDX-License-Identifier: GPL-3.0-or-later
// Layout and actions of the "Table Settings" dialog.
#include "authoring/TableDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "authoring/AuthoringServices.h"
#include "authoring/InsertionText.h"
#include "authoring/PageEditing.h"
#include "common/QtText.h"
#include "documents/Document.h"
#include "framework/Prompter.h"

namespace authoring {

namespace {

// Builds the form that collects a table's options and puts the finished table text into the page.
// The number boxes hold free text: the arrows read it as a number and write a new one, while
// create() takes it as it stands. The options then pass a size check, become table text and are
// inserted at the page's selection, after which the dialog closes. A refused size leaves the form
// open.
constexpr long long lowestStep = 0;
constexpr long long highestStep = 10;

}  // namespace

NumberBox::NumberBox(QWidget* parent) : QAbstractSpinBox(parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
}

// Every text is acceptable, so the spin box base never blocks a keystroke or corrects an entry;
// letters and large numbers reach create() as typed.
QValidator::State NumberBox::validate(QString&, int&) const { return QValidator::Acceptable; }

// Both arrows stay enabled at the ends of the range; the clamp in stepBy() is what stops them.
QAbstractSpinBox::StepEnabled NumberBox::stepEnabled() const { return StepUpEnabled | StepDownEnabled; }

// Text that yields no number counts as 10, so the down arrow then gives 9 and the up arrow 10. The
// sum is clamped, not the typed number: 12 stepped down is 11, which becomes 10.
void NumberBox::stepBy(int steps) {
    const long long now = boxNumber(common::qttext::toBytes(text())).value_or(highestStep);
    const long long next = std::clamp(now + steps, lowestStep, highestStep);
    lineEdit()->setText(QString::number(next));
}

// The page is held through a QPointer, which turns null if the document is destroyed while the
// dialog is open.
TableDialog::TableDialog(const Services& services, documents::Document& page)
    : AuthoringDialog(services, "tableDialog", "Table Settings", QPoint(315, 202), QSize(288, 158)), page_(&page) {
    label(this, 17, {10, 10, 40, 20}, "Rows", "rowsLabel");
    rows_ = numberBox(98, {50, 10, 60, 20}, "Number of rows tall", "rows");
    label(this, 18, {10, 40, 40, 20}, "Columns", "columnsLabel");
    columns_ = numberBox(99, {50, 40, 60, 20}, "number of columns wide", "columns");
    label(this, 19, {10, 70, 40, 20}, "Padding", "paddingLabel");
    padding_ = numberBox(100, {50, 70, 60, 20}, "size of each cell", "padding");
    label(this, 20, {10, 100, 40, 20}, "Spacing", "spacingLabel");
    spacing_ = numberBox(101, {50, 100, 60, 20}, "size of border between cells", "spacing");
    label(this, 32, {10, 130, 40, 20}, "Framing", "framingLabel");
    framing_ = numberBox(102, {50, 130, 60, 20}, "size of frame around table", "framing");
    heading_ = checkBox(this, 103, {120, 10, 100, 20}, "Include Heading", "create a table heading", "heading");
    bold_ = checkBox(this, 104, {120, 40, 90, 20}, "Bold Heading", "bold table heading", "boldHeading");
    underline_ = checkBox(this, 105, {120, 70, 70, 20}, "Underline", "underline the table heading", "underline");
    // The caption's trailing blank is the program's own.
    auto* create = button(this, 106, {220, 10, 60, 30}, "Create ", "Create the table", "createButton");
    auto* cancel = button(this, 107, {220, 50, 60, 30}, "Cancel", "cancel creation and exit", "cancelButton");
    // Cancel, not Create, is the default button, the one Qt presses for Enter while a number box
    // has the focus.
    cancel->setDefault(true);
    auto* help = button(this, 71, {220, 90, 60, 30}, "Help", "help about tables", "helpButton");
    finish();

    connect(create, &QPushButton::clicked, this, &TableDialog::create);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { showHelp("#Table"); });
}

// The dialog is the box's parent and deletes it, so the returned pointer does not own it.
NumberBox* TableDialog::numberBox(int number, QRect geometry, const char* tooltip, const char* name) {
    auto* box = new NumberBox(this);
    place(box, number, geometry, tooltip, name);
    return box;
}

void TableDialog::create() {
    // What is typed goes into the page in the page's character set.
    const common::qttext::TextCharset& charset = pageCharset(page_.data());
    TableOptions o;
    o.rows = charset.toBytes(rows_->text());
    o.columns = charset.toBytes(columns_->text());
    o.padding = charset.toBytes(padding_->text());
    o.spacing = charset.toBytes(spacing_->text());
    o.framing = charset.toBytes(framing_->text());
    o.heading = heading_->isChecked();
    o.bold = bold_->isChecked();
    o.underline = underline_->isChecked();
    // Checked before anything is inserted; returning without accept() keeps the entries on screen
    // to be corrected.
    if (!tableSizeAccepted(o)) {
        services_.prompter.message("Table Settings",
                                   "A table takes up to " + std::to_string(mostTableCells) +
                                       " cells: Rows times Columns, the heading row included.",
                                   framework::MessageIcon::Information, framework::MessageButtons::Ok);
        return;
    }
    // With the document gone nothing is inserted, yet the dialog still closes as accepted.
    if (documents::Document* page = page_.data())
        insertAtSelection(*page, tableText(o), caseOptions(services_.settings));
    accept();
}

}  // namespace authoring
