// SPDX-License-Identifier: GPL-3.0-or-later
// Real dialogs for the prompter interface.
#include "framework/QtPrompter.h"

#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>

#include "common/PathParts.h"
#include "common/QtText.h"
#include "framework/FilterList.h"
#include "framework/FontColourDialog.h"
#include "framework/LoopGuard.h"
#include "framework/MessageBoxWithHelp.h"
#include "framework/ModalLoops.h"

namespace {

using qttext::toQString;
QString q(const std::string& s) { return toQString(s); }
using qttext::fromFileName;
using qttext::toFileName;

// Sets up a file dialog from the start name, filter list and selected filter index.
void prepare(QFileDialog& d, const std::string& title, const std::string& startName, const std::string& filterList,
             int filterIndex) {
    d.setObjectName("fileChooser");
    d.setWindowTitle(q(title));
    QStringList list;
    for (const auto& f : filters::toToolkitFilters(filterList)) list << q(f);
    d.setNameFilters(list);
    if (filterIndex >= 0 && filterIndex < list.size()) d.selectNameFilter(list[filterIndex]);
    const std::string folder = paths::folderPart(startName);
    if (!folder.empty()) d.setDirectory(toFileName(folder));
}

}  // namespace

QWidget* QtPrompter::parent() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return loops_.mainWindow();
}

Answer QtPrompter::message(const std::string& title, const std::string& text, MessageIcon icon, MessageButtons buttons,
                           const std::function<void()>& onHelp) {
    MessageBoxWithHelp box(parent(), q(title), q(text), icon, buttons, onHelp);
    LoopGuard guard(loops_, &box);
    box.exec();
    return box.answer();
}

std::optional<std::string> QtPrompter::textInput(const std::string& title, const std::string& prompt,
                                                 const std::string& preset, bool masked) {
    QInputDialog d(parent());
    d.setObjectName("inputBox");
    d.setWindowTitle(q(title));
    d.setLabelText(q(prompt));
    d.setTextValue(q(preset));
    d.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    LoopGuard guard(loops_, &d);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return qttext::toBytes(d.textValue());
}

std::string QtPrompter::openFile(const std::string& title, const std::string& startName, const std::string& filters,
                                 int filterIndex) {
    QFileDialog d(parent());
    prepare(d, title, startName, filters, filterIndex);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name of a missing file is accepted; opening it reports the error.
    d.setFileMode(QFileDialog::AnyFile);
    LoopGuard guard(loops_, &d);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    return fromFileName(d.selectedFiles().first());
}

std::vector<std::string> QtPrompter::openFiles(const std::string& title, const std::string& startName,
                                               const std::string& filters, int filterIndex) {
    QFileDialog d(parent());
    prepare(d, title, startName, filters, filterIndex);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFiles);
    std::vector<std::string> out;
    LoopGuard guard(loops_, &d);
    if (d.exec() != QDialog::Accepted) return out;
    for (const QString& f : d.selectedFiles()) out.push_back(fromFileName(f));
    return out;
}

std::string QtPrompter::saveFile(const std::string& title, const std::string& proposedName, const std::string& filters,
                                 int filterIndex) {
    QFileDialog d(parent());
    prepare(d, title, proposedName, filters, filterIndex);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    // The program asks nothing before replacing a file of the chosen name.
    d.setOption(QFileDialog::DontConfirmOverwrite, true);
    d.selectFile(toFileName(paths::filePart(proposedName)));
    LoopGuard guard(loops_, &d);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    return fromFileName(d.selectedFiles().first());
}

std::string QtPrompter::folder(const std::string& title, const std::string& start) {
    QFileDialog d(parent());
    d.setObjectName("folderChooser");
    d.setWindowTitle(q(title));
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly, true);
    if (!start.empty()) d.setDirectory(toFileName(start));
    LoopGuard guard(loops_, &d);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    return fromFileName(d.selectedFiles().first());
}

std::optional<Colour> QtPrompter::colour(Colour initial) {
    QColorDialog d(QColor(colour::red(initial), colour::green(initial), colour::blue(initial)), parent());
    d.setObjectName("colourChooser");
    LoopGuard guard(loops_, &d);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    const QColor c = d.selectedColor();
    if (!c.isValid()) return std::nullopt;
    return colour::fromRgb(c.red(), c.green(), c.blue());
}

std::optional<FontChoice> QtPrompter::font(const FontChoice& initial) {
    QFont f(q(initial.face));
    if (initial.size > 0) f.setPointSize(initial.size);
    FontColourDialog d(
        parent(), f, QColor(colour::red(initial.colour), colour::green(initial.colour), colour::blue(initial.colour)));
    LoopGuard guard(loops_, &d);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    const QFont chosen = d.selectedFont();
    const QColor c = d.selectedColour();
    return FontChoice{qttext::toBytes(chosen.family()), chosen.pointSize(),
                      colour::fromRgb(c.red(), c.green(), c.blue()), chosen.italic(), chosen.bold()};
}
