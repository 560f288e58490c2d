// SPDX-License-Identifier: GPL-3.0-or-later
// Layout and events of the Custom Framing dialog, and the "Framed HTML" command.
#include "frames/FrameDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <memory>

#include "authoring/AuthoringDialog.h"
#include "authoring/AuthoringServices.h"
#include "authoring/RelativePath.h"
#include "common/DialogLook.h"
#include "common/PathParts.h"
#include "common/QtText.h"
#include "documents/Document.h"
#include "documents/Documents.h"
#include "framework/CommandTable.h"
#include "framework/HelpService.h"
#include "framework/ModalDialog.h"
#include "framework/ModalLoops.h"
#include "framework/Pictures.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "windows/ChildWindows.h"

namespace frames {

namespace {

// Lets the user describe a five-panel frameset and turns the choices into an HTML page in a new
// document. The command handler works out a base file, runs the dialog in its own loop and gets
// back the page text, or an empty string when Build was not pressed. Inside the dialog the
// controls hold the state: options() reads them into a FrameOptions, from which both the
// percentage balancing and the final page are computed. Chosen page paths belong to the command
// rather than the dialog, so they carry over from one opening to the next.
constexpr const char* helpTopic = "#frame";
constexpr const char* pageFilters = "Text (*.txt)|*.txt|HTML (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*";
// Position of the HTML entry in pageFilters, counted from 0; it has to change with the order of
// that list.
constexpr int htmlFilter = 1;

// The colour of each panel's label and of its place in the layout pictures.
const std::array<QColor, panelCount> panelColours = {QColor(0, 255, 0), QColor(0, 0, 153), QColor(153, 0, 0),
                                                     QColor(115, 0, 115), QColor(255, 0, 0)};

// Rows are 30 pixels apart: panel 1 is at 10 and panel 5 at 130, which leaves the space from 160
// down for the layout buttons and the title.
int rowY(int k) { return 10 + 30 * (k - 1); }

// A control with a caption and a tooltip at its place.
template <class T>
T* captioned(QWidget* parent, const QString& name, const QString& caption, const QString& tip, const QRect& place) {
    // T needs a constructor taking a text and a parent. The parent owns the widget and deletes it,
    // so callers keep plain pointers.
    auto* w = new T(caption, parent);
    w->setObjectName(name);
    w->setToolTip(tip);
    w->setGeometry(place);
    return w;
}

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption, const QString& tip,
                    const QRect& place) {
    return captioned<QCheckBox>(parent, name, caption, tip, place);
}

QPushButton* pushButton(QWidget* parent, const QString& name, const QString& caption, const QString& tip,
                        const QRect& place) {
    auto* b = captioned<QPushButton>(parent, name, caption, tip, place);
    // Push buttons in a QDialog are auto-default unless told otherwise, and the focused one would
    // take Enter over from Cancel.
    b->setAutoDefault(false);
    return b;
}

// A layout button: the drawing when released, its framed 40 x 40 form when pressed.
QToolButton* layoutButton(QWidget* parent, const QString& name, const framework::Pictures& pictures, int released,
                          int pressed, const QString& tip, int x) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setGeometry(x, 160, 50, 50);
    b->setCheckable(true);
    QIcon icon;
    icon.addPixmap(pictures.picture(released), QIcon::Normal, QIcon::Off);
    icon.addPixmap(pictures.picture(pressed), QIcon::Normal, QIcon::On);
    b->setIcon(icon);
    b->setIconSize(QSize(50, 50));
    return b;
}

}  // namespace

// baseFile_ is declared before chooserFolder_, so the folder is taken from the stored string after
// the move; swapping the two members would read it too early.
FrameDialog::FrameDialog(const authoring::Services& services, FramePages& pages, std::string baseFile)
    // Transient for the main window, kept above it, with a system menu and its close box.
    : QDialog(services.loops.mainWindow(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                               Qt::WindowStaysOnTopHint),
      services_(services),
      pages_(pages),
      baseFile_(std::move(baseFile)),
      chooserFolder_(common::paths::folderPart(baseFile_)) {
    setObjectName("frameDialog");
    setWindowTitle("Custom Framing");
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(440, 219);

    // Needed only while the icons are made: each QIcon keeps its own pixmaps.
    framework::Pictures pictures;
    pictures.load();
    rowsButton_ = layoutButton(this, "rowsLayout", pictures, 42, 44, "Panel 1 and 5 are full width", 10);
    columnsButton_ = layoutButton(this, "columnsLayout", pictures, 43, 45, "Pane 2 and 4 are full height", 70);
    columnsButton_->setChecked(true);
    auto* layouts = new QButtonGroup(this);
    layouts->setExclusive(true);
    layouts->addButton(rowsButton_);
    layouts->addButton(columnsButton_);

    // One loop per kind of control, not one per panel: Qt's default Tab order follows creation, so
    // a different nesting would change it.
    for (int k = 1; k <= panelCount; ++k) {
        const QString n = QString::number(k);
        panel(k).enabled = checkBox(this, "enable" + n, "", "Enable Panel " + n, {10, rowY(k), 20, 20});
        panel(k).enabled->setChecked(true);
        auto* caption = new QLabel("Panel" + n, this);
        caption->setObjectName("panelLabel" + n);
        caption->setGeometry(30, rowY(k) + 5, 35, 20);
        QPalette palette = caption->palette();
        palette.setColor(QPalette::WindowText, panelColours[static_cast<std::size_t>(k - 1)]);
        caption->setPalette(palette);
    }
    for (int k = 1; k <= panelCount; ++k) {
        const QString n = QString::number(k);
        panel(k).scroll =
            checkBox(this, "scroll" + n, "Scroll", "Add Scroll bars to Panel " + n, {70, rowY(k), 50, 20});
    }
    for (int k = 1; k <= panelCount; ++k) {
        // "Pixcel" is the caption as the program has always spelled it.
        panel(k).pixels = checkBox(this, "pixels" + QString::number(k), "Pixcel",
                                   "Size is in Pixcels instead of Percent", {230, rowY(k), 50, 20});
    }
    for (int k = 1; k <= panelCount; ++k) {
        auto* size = new QSpinBox(this);
        size->setObjectName("size" + QString::number(k));
        // Wide enough for pixel sizes. A percentage above 100 can be entered too, and rebalance()
        // then cuts it back to 100.
        size->setRange(0, 1000);
        size->setToolTip("Size of Panel " + QString::number(k));
        size->setGeometry(170, rowY(k), 50, 20);
        panel(k).size = size;
    }
    for (int k = 1; k <= panelCount; ++k) {
        // All five as wide as "Fixed" needs at a readable size.
        const QRect place(120, rowY(k), 50, 20);
        panel(k).fixed = checkBox(this, "fixed" + QString::number(k), "Fixed", "Panel cannot be resized", place);
    }
    for (int k = 1; k <= panelCount; ++k) {
        const QString n = QString::number(k);
        panel(k).page = pushButton(this, "page" + n, "Page", "Select Page for Panel " + n, {280, rowY(k), 150, 20});
    }
    auto* titleLabel = new QLabel("Title:", this);
    titleLabel->setGeometry(160, 170, 30, 20);
    title_ = new QLineEdit("Page Title", this);
    title_->setObjectName("title");
    title_->setToolTip("Page Title to display on Title Bar");
    title_->setGeometry(130, 190, 90, 20);
    QPushButton* build = pushButton(this, "buildButton", "Build", "Build Page", {230, 160, 60, 50});
    QPushButton* cancel = pushButton(this, "cancelButton", "Cancel", "Cancel and Close", {300, 160, 60, 50});
    cancel->setDefault(true);
    QPushButton* help = pushButton(this, "helpButton", "Help", "Help on HTML frames", {370, 160, 60, 50});
    common::dialoglook::prepare(this);

    // setChecked() does not emit clicked, so chooseLayout() can set both buttons without being
    // called again.
    connect(rowsButton_, &QToolButton::clicked, this, [this] { chooseLayout(Layout::rows); });
    connect(columnsButton_, &QToolButton::clicked, this, [this] { chooseLayout(Layout::columns); });
    // Connected only once all the controls exist: rebalance() goes through options(), which reads
    // all five panels and title_ and would meet null pointers earlier.
    for (int k = 1; k <= panelCount; ++k) {
        Panel& p = panel(k);
        // p refers to an element of panels_, which lives as long as the dialog. Turning a panel
        // off disables its controls but keeps their values for when it is turned on again.
        connect(p.enabled, &QCheckBox::toggled, this, [&p](bool on) {
            for (QWidget* w : std::initializer_list<QWidget*>{p.scroll, p.pixels, p.size, p.fixed, p.page})
                w->setEnabled(on);
        });
        connect(p.size, &QSpinBox::valueChanged, this, [this, k] { rebalance(k); });
        // Switching units shifts the balance as well: a panel in pixels counts as 0 percent, so
        // the percent panels among its partners then share the full 100.
        connect(p.pixels, &QCheckBox::toggled, this, [this, k] { rebalance(k); });
        connect(p.page, &QPushButton::clicked, this, [this, k] { choosePage(k); });
    }
    connect(build, &QPushButton::clicked, this, [this] {
        // Set before accept(), because run() uses it to tell Build from the other ways of closing.
        built_ = true;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { services_.help.showTopic(helpTopic); });

    QWidget* main = services.loops.mainWindow();
    if (const QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

FrameOptions FrameDialog::options() const {
    FrameOptions o;
    o.layout = rowsButton_->isChecked() ? Layout::rows : Layout::columns;
    for (int k = 1; k <= panelCount; ++k) {
        // panel() is not const, hence the direct indexing; panels count from 1, the array from 0.
        const Panel& p = panels_[static_cast<std::size_t>(k - 1)];
        FramePanel& out = o.panel(k);
        out.enabled = p.enabled->isChecked();
        out.scroll = p.scroll->isChecked();
        out.fixed = p.fixed->isChecked();
        out.pixels = p.pixels->isChecked();
        out.size = p.size->value();
    }
    o.pages = pages_;
    // The built page is a new one: its title goes in the character set pages are shown in.
    o.title = common::qttext::TextCharset::utf8().toBytes(title_->text());
    return o;
}

void FrameDialog::chooseLayout(Layout layout) {
    rowsButton_->setChecked(layout == Layout::rows);
    columnsButton_->setChecked(layout == Layout::columns);
    // Panel 2 stands in both lines, so the line that becomes the outer frameset may no longer add
    // up to 100. Panel 1 or 4 keeps its size and the others adapt: with 40, 55 and 30 in panels 1
    // to 3, choosing rows gives 40, 43 and 17.
    rebalance(layout == Layout::rows ? 1 : 4);
}

// Works on a copy of the settings and writes back only what changed. From all zeros in percent,
// setting panel 1 to 40 leaves 60, so panels 2 and 3 become 30 each.
void FrameDialog::rebalance(int k) {
    FrameOptions o = options();
    const unsigned written = rebalancePercentages(o, k);
    for (int j = 1; j <= panelCount; ++j) {
        // Bit j - 1 stands for panel j: a change to panel 1 that adjusts 2 and 3 returns 6.
        if (!(written & (1u << (j - 1)))) continue;
        // Sizes written here start no further rebalancing.
        const QSignalBlocker quiet(panel(j).size);
        panel(j).size->setValue(o.panel(j).size);
    }
}

void FrameDialog::choosePage(int k) {
    const std::string file =
        services_.prompter.openFile("External Link", chooserFolder_ + "*.htm", pageFilters, htmlFilter);
    // An empty name means no file was chosen; the earlier page, caption and folder all stay.
    if (file.empty()) return;
    chooserFolder_ = common::paths::folderPart(file);
    // Written straight into the command's array, so the choice remains even if the dialog is then
    // cancelled.
    pages_[static_cast<std::size_t>(k - 1)] = authoring::relativePath(baseFile_, file);
    panel(k).page->setText(common::qttext::toFileName(common::paths::filePart(file)));
}

// Meant for one run per object, as built_ is never set back to false. The controls still exist
// after the loop ends, so options() can read them then.
std::string FrameDialog::run() {
    framework::runModalDialog(services_.loops, *this);
    return built_ ? buildFramePage(options()) : std::string();
}

void registerFrameCommands(framework::CommandTable& table, const authoring::Services& services) {
    // The handler's copy of the pointer keeps the array alive between calls. services is captured
    // by reference and must outlive the handler.
    auto pages = std::make_shared<FramePages>();
    table.add(framework::cmd::FramedHtml, framework::Needs::Nothing, [&services, pages](int active) {
        // The active window's file: a document's, or the one a preview shows.
        std::optional<std::string> activeFile;
        if (const documents::Document* d = services.documents.find(active))
            activeFile = d->fileName();
        else if (const windows::ChildWindows::Preview* p =
                     services.windows ? services.windows->preview(active) : nullptr)
            activeFile = p->fileName;
        const std::string& programFolder = services.settings.programFolder;
        // Page paths are relative to the active document's folder, or to the program's.
        const std::string baseFolder = activeFile ? common::paths::folderPart(*activeFile) : programFolder;
        std::string page;
        {
            // Only the folder of this name matters to the dialog, so a made-up file name will do
            // when no window supplies one.
            FrameDialog dialog(services, *pages, activeFile ? *activeFile : programFolder + "Untitled.htm");
            page = dialog.run();
        }
        // buildFramePage() always returns some text, so an empty string can only mean that Build
        // was not pressed.
        if (page.empty()) return;

        // A new unsaved page beside the pages it shows, so that their relative paths hold once it is saved.
        documents::Document& built = services.documents.newDocument();
        built.setFileName(baseFolder + "Untitled.htm");
        built.setKind(documents::DocumentKind::Html);
        built.replaceChanged(page);
    });
}

}  // namespace frames
