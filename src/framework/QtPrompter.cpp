// SPDX-License-Identifier: GPL-3.0-or-later
// Real dialogs for the prompter interface.
#include "framework/QtPrompter.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLineEdit>

#include "common/PathParts.h"
#include "common/QtText.h"
#include "framework/FilterList.h"
#include "framework/FontColourDialog.h"
#include "framework/LoopGuard.h"
#include "framework/MessageBoxWithHelp.h"
#include "framework/ModalLoops.h"

namespace framework {

namespace {

using common::qttext::toQString;
QString q(const std::string& s) { return toQString(s); }
using common::qttext::fromFileName;
using common::qttext::toFileName;

bool isPattern(const QString& name) { return name.contains(u'*') || name.contains(u'?'); }

// The toolkit's own chooser, with two ways of the platform's choosers the
// program relies on: a pattern in the name field ("*.gif", the preset of most
// file boxes) filters the list, also when Open is pressed with it; and a name
// typed into a single-file box is one name, whatever quotes it holds (the
// toolkit would read quotes as a list of names and take a piece of it).
class FileChooser : public QFileDialog {
public:
    explicit FileChooser(QWidget* parent) : QFileDialog(parent) {
        setObjectName("fileChooser");
        setOption(QFileDialog::DontUseNativeDialog, true);
    }

    // The name field's text: shown as the initial name, and a pattern filters the list.
    void presetName(const QString& name) {
        if (name.isEmpty()) return;
        selectFile(name);
        if (QLineEdit* field = nameField()) field->setText(name);
        if (isPattern(name)) showOnly(name);
    }

    // The file taken: the typed name whole where the toolkit would have split it.
    QString chosen() const {
        if (!chosen_.isEmpty()) return chosen_;
        const QStringList files = selectedFiles();
        return files.isEmpty() ? QString() : files.first();
    }

    void accept() override {
        QLineEdit* field = nameField();
        const QString typed = field ? field->text() : QString();
        if (typed.isEmpty() || fileMode() != QFileDialog::AnyFile) {
            QFileDialog::accept();
            return;
        }
        const QString whole = QDir::isAbsolutePath(typed) ? typed : directory().absoluteFilePath(typed);
        if (isPattern(typed) && !QFileInfo::exists(whole)) {
            showOnly(typed);
            return;
        }
        // A missing file is taken only as it was typed, never a piece of the typed text.
        const QStringList files = selectedFiles();
        const bool asTyped =
            !typed.contains(u'"') && files.size() == 1 &&
            (QFileInfo::exists(files.first()) || QFileInfo(files.first()).fileName() == QFileInfo(whole).fileName());
        if (asTyped) {
            QFileDialog::accept();
            return;
        }
        if (QFileInfo(whole).isDir()) {
            setDirectory(whole);
            field->clear();
            return;
        }
        chosen_ = whole;
        QDialog::accept();
    }

private:
    QLineEdit* nameField() const { return findChild<QLineEdit*>("fileNameEdit"); }

    // Lists only the names that match the pattern, until a filter of the list is chosen.
    void showOnly(const QString& pattern) {
        if (auto* model = findChild<QFileSystemModel*>()) model->setNameFilters({pattern});
    }

    QString chosen_;
};

// Sets up a file chooser from the start name (its folder, and its file part as
// the initial name), the filter list and the selected filter index.
void prepare(FileChooser& d, const std::string& title, const std::string& startName, const std::string& filterList,
             int filterIndex) {
    d.setWindowTitle(q(title));
    QStringList list;
    for (const auto& f : filters::toToolkitFilters(filterList)) list << q(f);
    d.setNameFilters(list);
    if (filterIndex >= 0 && filterIndex < list.size()) d.selectNameFilter(list[filterIndex]);
    const std::string folder = common::paths::folderPart(startName);
    if (!folder.empty()) d.setDirectory(toFileName(folder));
    d.presetName(toFileName(common::paths::filePart(startName)));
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
    return common::qttext::toBytes(d.textValue());
}

std::string QtPrompter::openFile(const std::string& title, const std::string& startName, const std::string& filters,
                                 int filterIndex) {
    FileChooser d(parent());
    d.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name of a missing file is accepted; opening it reports the error.
    d.setFileMode(QFileDialog::AnyFile);
    prepare(d, title, startName, filters, filterIndex);
    LoopGuard guard(loops_, &d);
    if (d.exec() != QDialog::Accepted || d.chosen().isEmpty()) return {};
    return fromFileName(d.chosen());
}

std::vector<std::string> QtPrompter::openFiles(const std::string& title, const std::string& startName,
                                               const std::string& filters, int filterIndex) {
    FileChooser d(parent());
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFiles);
    prepare(d, title, startName, filters, filterIndex);
    std::vector<std::string> out;
    LoopGuard guard(loops_, &d);
    if (d.exec() != QDialog::Accepted) return out;
    for (const QString& f : d.selectedFiles()) out.push_back(fromFileName(f));
    return out;
}

std::string QtPrompter::saveFile(const std::string& title, const std::string& proposedName, const std::string& filters,
                                 int filterIndex) {
    FileChooser d(parent());
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    // The program asks nothing before replacing a file of the chosen name.
    d.setOption(QFileDialog::DontConfirmOverwrite, true);
    prepare(d, title, proposedName, filters, filterIndex);
    LoopGuard guard(loops_, &d);
    if (d.exec() != QDialog::Accepted || d.chosen().isEmpty()) return {};
    return fromFileName(d.chosen());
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
    return FontChoice{common::qttext::toBytes(chosen.family()), chosen.pointSize(),
                      colour::fromRgb(c.red(), c.green(), c.blue()), chosen.italic(), chosen.bold()};
}

}  // namespace framework
