// SPDX-License-Identifier: GPL-3.0-or-later
// The "Table Settings" dialog: rows, columns, padding, spacing, framing and the heading row.
#pragma once

#include <QAbstractSpinBox>
#include <QPointer>

#include "authoring/AuthoringDialog.h"
#include "documents/Document.h"

class QCheckBox;

namespace authoring {

// A number box with arrows: the arrows step its number from 0 to 10; typed
// text is kept as typed (a typed 12 stays 12), so the box starts empty and
// never rewrites what the user wrote.
class NumberBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit NumberBox(QWidget* parent = nullptr);
    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

protected:
    StepEnabled stepEnabled() const override;
};

class TableDialog : public AuthoringDialog {
    Q_OBJECT
public:
    static constexpr int windowNumber = 7;

    TableDialog(const Services& services, documents::Document& page);

private:
    NumberBox* numberBox(int number, QRect geometry, const char* tooltip, const char* name);
    void create();

    QPointer<documents::Document> page_;
    NumberBox* rows_;
    NumberBox* columns_;
    NumberBox* padding_;
    NumberBox* spacing_;
    NumberBox* framing_;
    QCheckBox* heading_;
    QCheckBox* bold_;
    QCheckBox* underline_;
};

}  // namespace authoring
