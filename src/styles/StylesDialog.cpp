// SPDX-License-Identifier: GPL-3.0-or-later
// Layout and events of the Styles dialog, and the "Body Settings" command that opens it.
#include "styles/StylesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include "authoring/AuthoringDialog.h"
#include "authoring/AuthoringServices.h"
#include "authoring/PageEditing.h"
#include "common/DialogLook.h"
#include "common/PathParts.h"
#include "common/QtText.h"
#include "documents/Document.h"
#include "documents/Documents.h"
#include "framework/ByteBox.h"
#include "framework/CommandTable.h"
#include "framework/HelpService.h"
#include "framework/ModalLoops.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "styles/BodySettings.h"
#include "styles/StyleCommands.h"
#include "styles/StylesPage.h"
#include "styles/StylesWidgets.h"

namespace styles {

namespace {

// Lets the user edit a page's twelve style rules and its background image, with a StyleSet as the
// one form in which values travel. Opening the dialog reads the page's block into such a set and
// showValues fills the widgets from it; values() collects them again for OK, Save, Load and
// Default. The widgets hold the only working copy, so nothing reaches the page until OK passes the
// set to placeStyleBlock. The page is kept as a window number and looked up at each use, and each
// of those places handles a page that is gone.
constexpr const char* helpTopic = "#stylelink";
constexpr int previewSize = 170;

constexpr const char* imagePatterns =
    "Giff (*.gif)|*.gif|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|All Images (*.gif,*.bmp,*.ico)|*.gif;*.bmp;*.ico|"
    "All Files (*.*)|*.*";
constexpr const char* settingsPatterns = "Text (*.txt)|*.txt|HTML (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*";
// Counts the caption and pattern pairs of settingsPatterns from 0: Text is 0, HTML 1, All Files 2.
// The Save and Load prompts start from "*.bdy", which neither of the first two pairs lists. A pair
// put in front of All Files moves this number.
constexpr int allFilesPattern = 2;

// Row captions and the short names the controls are known by, in element order.
constexpr std::array<const char*, styleElementCount> rowCaptions = {
    "Links", "Visited", "Hover", "Active", "Body", "Line", "H1", "H2", "H3", "H4", "H5", "H6"};
// makeRulesTab adds a suffix to these to form the object names, so the H1 row has "h1Size",
// "h1Fore" and "h1Alignment".
constexpr std::array<const char*, styleElementCount> rowNames = {"link", "visited", "hover", "active", "body", "line",
                                                                 "h1",   "h2",      "h3",    "h4",     "h5",   "h6"};

// The position in each of these three lists is the number stored in the rule, so the order must
// stay that of the Decoration, Weight and Alignment enums: "overline" is entry 3 and
// Decoration::overline is 3.
const QStringList decorations = {"none", "underline", "line-through", "overline", "blink"};
const QStringList weights = {"bold", "italic", "normal", "bolder", "lighter"};
const QStringList alignments = {"center", "left", "right"};

constexpr std::array<int, 6> rowY = {28, 58, 88, 118, 148, 178};

// A set whose colours are all -1, so that the colours a reader leaves alone show.
StyleSet unsetColours() {
    StyleSet set;
    // The default of 0 would show as a chosen colour, while setSwatch clears the swatch for a
    // negative one. A text rule that is found without a second colour still gets 0 from the
    // reader, so its Back swatch does not stay cleared.
    for (StyleRule& r : set.rules) r.foreColour = r.backColour = -1;
    return set;
}

QLabel* label(QWidget* parent, const QString& text, const QRect& place) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(place);
    return l;
}

QComboBox* list(QWidget* parent, const QString& name, const QStringList& entries, const QRect& place) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(entries);
    c->setCurrentIndex(-1);  // no selection: the choice is unset
    c->setGeometry(place);
    return c;
}

SizeBox* sizeBox(QWidget* parent, const QString& name, const QRect& place) {
    auto* b = new SizeBox(100, parent);
    b->setObjectName(name);
    b->setGeometry(place);
    return b;
}

// The box is null in rows that lack the control, such as the weight of the Line row. A number
// outside the list becomes no selection: 3 for an alignment, which has entries 0 to 2, shows as
// unset.
void setChoice(QComboBox* box, int choice) {
    if (box) box->setCurrentIndex(choice >= 0 && choice < box->count() ? choice : -1);
}

// A combo box without a selection reports -1, which equals unsetChoice, so an unset choice comes
// back from the widget unchanged.
int choiceOf(const QComboBox* box) { return box ? box->currentIndex() : unsetChoice; }

void setSwatch(ColourSwatch* swatch, framework::Colour colour) {
    if (colour < 0)
        swatch->clearColour();
    else
        swatch->setColour(colour);
}

}  // namespace

// The tabs must be built before showValues runs, since it uses the widgets of each row and of the
// Background tab. The character set is taken from the page once, at opening, and serves both
// directions between bytes and box text.
StylesDialog::StylesDialog(const authoring::Services& services, int pageWindow, const StyleSet& shown)
    // Transient for the main window, kept above it, with the close box only.
    : QDialog(services.loops.mainWindow(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                               Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      services_(services),
      pageWindow_(pageWindow),
      charset_(authoring::pageCharset(services.documents.find(pageWindow))) {
    setObjectName("stylesDialog");
    setWindowTitle("Styles");
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(498, 252);
    // showPreview takes its placeholder from these pictures when an image file does not load.
    pictures_.load();

    QPushButton* ok = button("okButton", "OK", "Accept changes and place into file", 10);
    QPushButton* cancel = button("cancelButton", "Cancel", "abort changes", 50);
    // Since button() turns autoDefault off, a focused button does not take over as the default:
    // Enter on the OK button still means Cancel.
    cancel->setDefault(true);
    QPushButton* help = button("helpButton", "Help", "Help on styles", 210);
    QPushButton* save = button("saveButton", "Save", "Save Changes to use again", 90);
    QPushButton* defaults = button("defaultButton", "Default", "Set to default settings", 170);
    QPushButton* load = button("loadButton", "Load", "Load Custom Settings", 130);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("tabs");
    tabs_->setGeometry(10, 10, 420, 235);
    tabs_->setAccessibleName("Links, Headings and Background");
    // The three pages are made without a parent; addTab hands them to the tab widget, which then
    // owns them.
    auto* links = new QWidget;
    auto* headings = new QWidget;
    auto* background = new QWidget;
    tabs_->addTab(links, "Links");
    tabs_->addTab(headings, "Headings");
    tabs_->addTab(background, "Background");
    // The element order decides what a tab holds: the first six, from ALink, include Body and Hr,
    // and the six from H1 are the headings.
    makeRulesTab(links, indexOf(StyleElement::ALink), false);
    makeRulesTab(headings, indexOf(StyleElement::H1), true);
    makeBackgroundTab(background);

    showValues(shown);
    common::dialoglook::prepare(this);

    connect(ok, &QPushButton::clicked, this, &StylesDialog::okPressed);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { services_.help.showTopic(helpTopic); });
    connect(save, &QPushButton::clicked, this, &StylesDialog::savePressed);
    connect(defaults, &QPushButton::clicked, this, &StylesDialog::defaultPressed);
    connect(load, &QPushButton::clicked, this, &StylesDialog::loadPressed);

    QWidget* main = services.loops.mainWindow();
    // Centring relies on the fixed size set above. With an available area of 1920 by 1080 at the
    // origin, the centre (959, 539) less the dialog's own (248, 125) gives (711, 414). Without any
    // screen the dialog is not moved.
    if (const QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The tabs end at x 430 and this column starts at 440. Callers pass y in steps of 40, which leaves
// 10 pixels between buttons 30 high.
QPushButton* StylesDialog::button(const char* name, const char* caption, const char* tip, int y) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setGeometry(440, y, 50, 30);
    b->setAutoDefault(false);
    return b;
}

// The click handler carries the swatch itself, so pickColour needs no row or element number.
ColourSwatch* StylesDialog::swatch(QWidget* page, const QString& name, const QRect& place) {
    auto* s = new ColourSwatch(page);
    s->setObjectName(name);
    s->setGeometry(place);
    connect(s, &QToolButton::clicked, this, [this, s] { pickColour(s); });
    return s;
}

// Fills the entries of rows_ for six consecutive elements. Pointers to controls a row does not
// have are left untouched here, and the code that reads or shows values takes a null one to mean
// that the control is absent.
void StylesDialog::makeRulesTab(QWidget* page, int firstElement, bool headings) {
    label(page, "Size", {48, 8, 30, 20});
    label(page, "Fore", {98, 8, 30, 20});
    label(page, "Back", {138, 8, 30, 20});
    label(page, "Style", {178, 8, 30, 20});
    label(page, "Weight", {258, 8, 40, 20});
    if (headings) label(page, "Alignment", {338, 8, 60, 20});

    for (int n = 0; n < 6; ++n) {
        // The row's place on the tab and its element differ on the Headings tab: n = 2 with first
        // element 6 gives element 8, H3, drawn at y 88.
        const int e = firstElement + n;
        const int y = rowY[static_cast<std::size_t>(n)];
        const QString caption = rowCaptions[static_cast<std::size_t>(e)];
        const QString key = rowNames[static_cast<std::size_t>(e)];
        Row& row = rows_[static_cast<std::size_t>(e)];
        const bool line = elementAt(e) == StyleElement::Hr;

        label(page, caption, {8, y, n == 0 ? 30 : 40, 20});
        row.size = sizeBox(page, key + "Size", {48, y, 40, 20});
        row.size->setAccessibleName(caption + (line ? " Height" : " Size"));
        row.fore = swatch(page, key + "Fore", {98, y, n < 3 ? 30 : 20, 20});
        row.fore->setAccessibleName(caption + " Fore");
        row.back = swatch(page, key + "Back", {138, y, 20, 20});
        row.back->setAccessibleName(caption + " Back");
        // The Line row has a border width where the others have their style list, and skips the
        // rest, so its decoration, weight and alignment stay unset in values().
        if (line) {
            QLabel* border = label(page, "Border", {178, y, 30, 20});
            row.border = sizeBox(page, key + "Border", {208, y, 40, 20});
            border->setBuddy(row.border);
            continue;
        }
        row.decoration = list(page, key + "Style", decorations, {178, y, 70, 20});
        row.decoration->setAccessibleName(caption + " Style");
        row.weight = list(page, key + "Weight", weights, {258, y, 70, 20});
        row.weight->setAccessibleName(caption + " Weight");
        if (headings) {
            row.alignment = list(page, key + "Alignment", alignments, {338, y, 70, 20});
            row.alignment->setAccessibleName(caption + " Alignment");
        }
    }
}

// The preview starts empty: neither the constructor nor showValues gives it a picture, even when
// the page already names an image. Load Image and Load fill it.
void StylesDialog::makeBackgroundTab(QWidget* page) {
    preview_ = new QLabel(page);
    preview_->setObjectName("preview");
    preview_->setGeometry(8, 8, previewSize, previewSize);
    preview_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    preview_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    preview_->setAccessibleName("Preview");

    imageName_ = new QLineEdit(page);
    imageName_->setObjectName("imageName");
    imageName_->setGeometry(218, 8, 180, 20);
    imageName_->setToolTip("Name of Image to use for background");
    label(page, "Name", {188, 8, 30, 20})->setBuddy(imageName_);

    useImage_ = new QCheckBox("Use Background Image", page);
    useImage_->setObjectName("useImage");
    useImage_->setGeometry(188, 38, 140, 20);
    useImage_->setToolTip("Use background image instead of color");

    auto* loadImage = new QPushButton("Load Image", page);
    loadImage->setObjectName("loadImageButton");
    // Wide enough for its caption at a readable size; it still ends inside the tab.
    loadImage->setGeometry(338, 38, 60, 30);
    loadImage->setToolTip("Browse for an image to use");
    loadImage->setAutoDefault(false);
    connect(loadImage, &QPushButton::clicked, this, &StylesDialog::loadImagePressed);
}

// Builds a fresh set from the widgets alone. Fields without a control keep a neutral value: an
// empty border width outside the Line row, and unsetChoice for a missing list.
StyleSet StylesDialog::values() const {
    StyleSet set;
    for (int e = 0; e < styleElementCount; ++e) {
        const Row& row = rows_[static_cast<std::size_t>(e)];
        StyleRule& r = set.rule(elementAt(e));
        r.size = row.size->bytes(charset_);
        r.foreColour = row.fore->colour();
        r.backColour = row.back->colour();
        r.decoration = choiceOf(row.decoration);
        r.weight = choiceOf(row.weight);
        r.alignment = choiceOf(row.alignment);
        if (row.border) r.borderWidth = row.border->bytes(charset_);
    }
    set.backgroundImage = framework::bytebox::bytesOf(*imageName_, charset_);
    set.useBackgroundImage = useImage_->isChecked();
    return set;
}

// The counterpart of values(), using the same character set. It does not touch the preview, so a
// caller that brings in another image name has to refresh that itself, as loadPressed does.
void StylesDialog::showValues(const StyleSet& set) {
    for (int e = 0; e < styleElementCount; ++e) {
        const Row& row = rows_[static_cast<std::size_t>(e)];
        const StyleRule& r = set.rule(elementAt(e));
        row.size->setBytes(r.size, charset_);
        setSwatch(row.fore, r.foreColour);
        setSwatch(row.back, r.backColour);
        setChoice(row.decoration, r.decoration);
        setChoice(row.weight, r.weight);
        setChoice(row.alignment, r.alignment);
        if (row.border) row.border->setBytes(r.borderWidth, charset_);
    }
    framework::bytebox::show(*imageName_, set.backgroundImage, charset_);
    useImage_->setChecked(set.useBackgroundImage);
}

// Falls back to the document folder when the page's window is no longer found. Callers append a
// pattern such as "*.gif" directly, with no separator in between.
std::string StylesDialog::pageFolder() const {
    const documents::Document* page = services_.documents.find(pageWindow_);
    return page ? common::paths::folderPart(page->fileName()) : services_.settings.documentFolder;
}

// An empty result from the prompter leaves the swatch as it was.
void StylesDialog::pickColour(ColourSwatch* swatch) {
    if (const std::optional<framework::Colour> chosen = services_.prompter.colour(swatch->colour()))
        swatch->setColour(*chosen);
}

// Returns whether the file itself loaded, not whether something is shown, because a failure
// displays the placeholder. The suffix is compared in lower case, so "A.ICO" counts as an icon.
// Scaling ignores proportions: a 340 by 85 picture is stretched to 170 by 170.
bool StylesDialog::showPreview(const QString& file) {
    QPixmap picture;
    const bool loaded = picture.load(file);
    if (!loaded) picture = pictures_.picture(46);
    // Icons keep their own size; other pictures and the placeholder fill the preview.
    if (!loaded || QFileInfo(file).suffix().toLower() != "ico")
        picture = picture.scaled(previewSize, previewSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    preview_->setPixmap(picture);
    return loaded;
}

void StylesDialog::loadImagePressed() {
    const std::string file = services_.prompter.openFile("Select an Image", pageFolder() + "*.gif", imagePatterns, 0);
    if (file.empty()) return;
    // A picture that does not load shows the placeholder; the name box keeps what it held.
    if (!showPreview(common::qttext::toFileName(file))) return;
    // The page is looked up after the prompt has closed; without it the full path is shown instead
    // of a relative one. The "Use Background Image" box is not ticked here, and okPressed writes
    // the body tag only when it is.
    const documents::Document* page = services_.documents.find(pageWindow_);
    // The name goes into the page as the chosen file's bytes.
    framework::bytebox::show(*imageName_, page ? authoring::relativePath(*page, file) : file, charset_);
}

// A loaded name may be empty, which clears the preview instead of showing the placeholder.
// Otherwise the file is sought through loadedPreviewPath with the program folder, and a failed
// load needs no further handling since showPreview has put up the placeholder.
void StylesDialog::showLoadedPreview(const std::string& name) {
    if (name.empty()) {
        preview_->clear();
        return;
    }
    showPreview(common::qttext::toFileName(loadedPreviewPath(services_.settings.programFolder, name)));
}

void StylesDialog::okPressed() {
    // The main window is enabled before the page is changed and before placeStyleBlock can show
    // its error message.
    if (QWidget* main = services_.loops.mainWindow()) main->setEnabled(true);
    if (documents::Document* page = services_.documents.find(pageWindow_)) {
        // Both callbacks hold this local set by reference, which works because placeStyleBlock
        // calls them before it returns.
        const StyleSet set = values();
        placeStyleBlock(
            services_, *page,
            [&set](const std::string& titlePrefix, const std::string& reserved) {
                return stylesDialogBlock(set, titlePrefix, reserved);
            },
            [&set](PlacedPage& placed) {
                // With the box unticked the body tag is left alone, including a background it may
                // already name.
                if (set.useBackgroundImage) putBackgroundTag(placed, set.backgroundImage);
            });
    }
    // The dialog closes whether or not the block could be placed.
    accept();
}

void StylesDialog::savePressed() {
    const std::string file =
        services_.prompter.saveFile("Save Body Settings", pageFolder() + "*.bdy", settingsPatterns, allFilesPattern);
    if (file.empty()) return;
    if (!saveBodySettings(file, values()))
        services_.prompter.message(bodySettingsErrorTitle, saveErrorText(file), framework::MessageIcon::Error,
                                   framework::MessageButtons::Ok);
}

void StylesDialog::loadPressed() {
    const std::string file =
        services_.prompter.openFile("Load Body Settings", pageFolder() + "*.bdy", settingsPatterns, allFilesPattern);
    if (file.empty()) return;
    // The loader starts from the values now shown, so any field it leaves alone keeps them. On
    // failure this copy is dropped and the widgets stay as they were.
    StyleSet set = values();
    if (!loadBodySettings(file, set)) {
        services_.prompter.message(bodySettingsErrorTitle, openErrorText(file), framework::MessageIcon::Error,
                                   framework::MessageButtons::Ok);
        return;
    }
    showValues(set);
    showLoadedPreview(set.backgroundImage);
}

void StylesDialog::defaultPressed() {
    // Starting from the widgets matters because defaultStyleSet leaves the image name and the
    // body's weight alone; a new set would blank both. As the name stays the same, the preview
    // needs no refresh.
    StyleSet set = values();
    defaultStyleSet(set);
    showValues(set);
}

void StylesDialog::run() { authoring::runOnActiveDocument(services_, *this); }

void openStylesDialog(const authoring::Services& services, int activeChild) {
    documents::Document* page = authoring::ensureHtmlPage(services, activeChild);
    if (!page) return;
    StyleSet shown = unsetColours();
    // Without a complete block the reader returns before it changes the set, so the defaults apply
    // to untouched values. A block that lacks some rules counts as read, and those rows show
    // cleared swatches and no selections.
    if (!readStyleBlock(page->text(), shown)) defaultStyleSet(shown);
    StylesDialog dialog(services, page->window(), shown);
    dialog.run();
}

void registerStylesDialog(framework::CommandTable& table, const authoring::Services& services) {
    table.add(framework::cmd::BodySettings, framework::Needs::Nothing,
              [&services](int active) { openStylesDialog(services, active); });
}

}  // namespace styles
