// Real dialogs for the prompter interface.
#include "app/QtPrompter.h"

#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>

#include "app/FilterList.h"
#include "app/FontColourDialog.h"
#include "app/MessageBoxWithHelp.h"
#include "documents/PathParts.h"

namespace {

// Every request opens a modal Qt dialog, and the result is turned back into standard C++ values
// for the caller. Display text crosses the border as UTF-8, while file names go through QFile's
// own encoding, so the two kinds of conversion are not interchangeable. The choosers for opening
// and saving share one set-up step and then differ in accept mode and file mode. Cancelling a
// file, folder, text, colour or font dialog gives an empty string, list or optional, according to
// the return type.
QString q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
// Gives the bytes the file system uses for the name, which need not be the UTF-8 that q() works
// with.
std::string fileBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString filePath(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

// Sets up a file dialog from the start name, filter list and selected filter index.
void prepare(QFileDialog& d, const std::string& title, const std::string& startName, const std::string& filterList,
             int filterIndex) {
    d.setObjectName("fileChooser");
    d.setWindowTitle(q(title));
    QStringList list;
    for (const auto& f : filters::toToolkitFilters(filterList)) list << q(f);
    d.setNameFilters(list);
    // Must follow setNameFilters, since only a listed filter can be selected. An index outside the
    // list is ignored: with three filters, 0 to 2 select one, while -1 or 3 leaves the dialog's
    // own choice.
    if (filterIndex >= 0 && filterIndex < list.size()) d.selectNameFilter(list[filterIndex]);
    const std::string folder = paths::folderPart(startName);
    // When the start name has no folder part, the dialog keeps its default directory.
    if (!folder.empty()) d.setDirectory(filePath(folder));
}

}  // namespace

Answer QtPrompter::message(const std::string& title, const std::string& text, MessageIcon icon,
                           MessageButtons buttons, const std::function<void()>& onHelp) {
    MessageBoxWithHelp box(parent_(), q(title), q(text), icon, buttons, onHelp);
    // The return code of exec() is not used; the box itself holds the answer once it has closed.
    box.exec();
    return box.answer();
}

std::optional<std::string> QtPrompter::textInput(const std::string& title, const std::string& prompt,
                                                 const std::string& preset, bool masked) {
    QInputDialog d(parent_());
    d.setObjectName("inputBox");
    d.setWindowTitle(q(title));
    d.setLabelText(q(prompt));
    d.setTextValue(q(preset));
    d.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    // An empty optional means cancelled, so an accepted but empty text stays distinguishable from
    // it.
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return d.textValue().toStdString();
}

std::string QtPrompter::openFile(const std::string& title, const std::string& startName, const std::string& filters,
                                 int filterIndex) {
    QFileDialog d(parent_());
    prepare(d, title, startName, filters, filterIndex);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name of a missing file is accepted; opening it reports the error.
    d.setFileMode(QFileDialog::AnyFile);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    return fileBytes(d.selectedFiles().first());
}

std::vector<std::string> QtPrompter::openFiles(const std::string& title, const std::string& startName,
                                               const std::string& filters, int filterIndex) {
    QFileDialog d(parent_());
    prepare(d, title, startName, filters, filterIndex);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    // Unlike openFile, this mode allows several names and requires each of them to exist.
    d.setFileMode(QFileDialog::ExistingFiles);
    std::vector<std::string> out;
    if (d.exec() != QDialog::Accepted) return out;
    for (const QString& f : d.selectedFiles()) out.push_back(fileBytes(f));
    return out;
}

std::string QtPrompter::saveFile(const std::string& title, const std::string& proposedName,
                                 const std::string& filters, int filterIndex) {
    QFileDialog d(parent_());
    prepare(d, title, proposedName, filters, filterIndex);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    // The program asks nothing before replacing a file of the chosen name.
    d.setOption(QFileDialog::DontConfirmOverwrite, true);
    // Only the name part is proposed here, because prepare has already turned the folder part into
    // the dialog's directory.
    d.selectFile(filePath(paths::filePart(proposedName)));
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    return fileBytes(d.selectedFiles().first());
}

std::string QtPrompter::folder(const std::string& title, const std::string& start) {
    // Qt returns a null string on cancel, which the next line maps to an empty result.
    const QString dir = QFileDialog::getExistingDirectory(parent_(), q(title), filePath(start));
    return dir.isEmpty() ? std::string() : fileBytes(dir);
}

std::optional<Colour> QtPrompter::colour(Colour initial) {
    // The stored number is split into its three bytes: 16711680 gives red 0, green 0, blue 255.
    const QColor c = QColorDialog::getColor(QColor(colour::red(initial), colour::green(initial), colour::blue(initial)),
                                            parent_());
    // QColorDialog reports a cancel as an invalid colour; black is a valid choice and passes.
    if (!c.isValid()) return std::nullopt;
    return colour::fromRgb(c.red(), c.green(), c.blue());
}

std::optional<FontChoice> QtPrompter::font(const FontChoice& initial) {
    QFont f(q(initial.face));
    // Qt accepts only point sizes above zero, so 0 or less keeps the default size.
    if (initial.size > 0) f.setPointSize(initial.size);
    FontColourDialog d(parent_(), f,
                       QColor(colour::red(initial.colour), colour::green(initial.colour), colour::blue(initial.colour)));
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    const QFont chosen = d.selectedFont();
    const QColor c = d.selectedColour();
    return FontChoice{chosen.family().toStdString(), chosen.pointSize(), colour::fromRgb(c.red(), c.green(), c.blue()),
                      chosen.italic(), chosen.bold()};
}
