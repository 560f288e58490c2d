// SPDX-License-Identifier: GPL-3.0-or-later
// Driving the authoring dialogs through their real widgets while the command that opened them waits in their loop.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "authoring/AuthoringDialog.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

namespace authoring::dialogdriver {

// The dialog's control of that number.
template <typename T = QWidget>
T* control(const QWidget* dialog, int number) {
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        const QVariant n = w->property(authoring::AuthoringDialog::numberProperty);
        if (n.isValid() && n.toInt() == number) {
            T* typed = qobject_cast<T*>(w);
            EXPECT_NE(typed, nullptr) << "control " << number << " is a " << w->metaObject()->className();
            return typed;
        }
    }
    ADD_FAILURE() << "the dialog has no control " << number;
    return nullptr;
}

inline void click(const QWidget* dialog, int number) {
    if (auto* b = control<QAbstractButton>(dialog, number)) b->click();
}
inline void type(const QWidget* dialog, int number, const QString& text) {
    if (auto* f = control<QLineEdit>(dialog, number)) f->setText(text);
}
inline QString fieldText(const QWidget* dialog, int number) {
    auto* f = control<QLineEdit>(dialog, number);
    return f ? f->text() : QString();
}
// The items of a drop-down list, as bytes.
inline std::vector<std::string> items(const QWidget* dialog, int number) {
    std::vector<std::string> out;
    if (auto* c = control<QComboBox>(dialog, number))
        for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
    return out;
}
inline std::string current(const QWidget* dialog, int number) {
    auto* c = control<QComboBox>(dialog, number);
    return c ? c->currentText().toStdString() : std::string();
}

// Writes a file, making its folders first.
inline void writeFileIn(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testsupport::writeBytes(path, bytes);
}

// One row of a dialog's control table.
struct ControlRow {
    int number;
    const char* kind;  // the toolkit class
    QRect geometry;    // within its parent (a tab page for controls on a tab)
    const char* caption;
    const char* tooltip;
};

// The dialog's window and every control as its table gives them: kind, place
// and size, caption, tooltip, a name for screen readers, and Tab order in the
// order of the table.
inline void expectLayout(const QWidget* dialog, const QWidget* mainWindow, const char* title, QPoint position,
                         QSize inner, const std::vector<ControlRow>& rows) {
    EXPECT_EQ(dialog->windowTitle().toStdString(), title);
    EXPECT_EQ(dialog->pos(), position) << title;
    EXPECT_EQ(dialog->size(), inner) << title;
    EXPECT_EQ(dialog->minimumSize(), inner) << title << ": the size is fixed";
    EXPECT_EQ(dialog->maximumSize(), inner) << title << ": the size is fixed";
    EXPECT_EQ(dialog->parentWidget(), mainWindow) << title << ": transient for the main window";
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal) << title;
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint)) << title;
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowMinimizeButtonHint)) << title;
    std::vector<const QWidget*> focusable;
    for (const ControlRow& r : rows) {
        const QWidget* w = control(dialog, r.number);
        if (!w) continue;
        EXPECT_EQ(std::string(w->metaObject()->className()), r.kind) << r.number;
        EXPECT_EQ(w->geometry(), r.geometry) << r.number;
        QString caption;
        if (auto* l = qobject_cast<const QLabel*>(w)) caption = l->text();
        if (auto* b = qobject_cast<const QAbstractButton*>(w)) caption = b->text();
        if (w->inherits("QGroupBox")) caption = w->property("title").toString();
        EXPECT_EQ(caption.toStdString(), r.caption ? r.caption : "") << r.number;
        EXPECT_EQ(w->toolTip().toStdString(), r.tooltip ? r.tooltip : "") << r.number;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabledTo(const_cast<QWidget*>(dialog))) {
            focusable.push_back(w);
            const std::string name = w->accessibleName().toStdString();
            EXPECT_TRUE(name == (r.caption ? r.caption : "") || name == (r.tooltip ? r.tooltip : ""))
                << r.number << " is named \"" << name << "\"";
        }
    }
    // The focus chain visits the controls in the order they were made.
    std::vector<const QWidget*> chain;
    for (const QWidget* w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain())
        if (std::find(focusable.begin(), focusable.end(), w) != focusable.end()) chain.push_back(w);
    EXPECT_EQ(chain, focusable) << title << ": Tab order";
}

// Runs `start`, which opens a dialog of type T and returns when it has closed,
// and `act` on the dialog once it shows; `act` must end it.
template <typename T>
void drive(const std::function<void()>& start, const std::function<void(T*)>& act) {
    EXPECT_TRUE(testsupport::driveModal<T>(start, [&](T& d) { act(&d); }))
        << "the command returned without showing a " << T::staticMetaObject.className();
}

}  // namespace authoring::dialogdriver
