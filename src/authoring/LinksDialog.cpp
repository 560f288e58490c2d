// SPDX-License-Identifier: GPL-3.0-or-later
// Layout and actions of the "Links and Targets" dialog.
#include "authoring/LinksDialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "authoring/AuthoringServices.h"
#include "authoring/LinkText.h"
#include "authoring/PageEditing.h"
#include "authoring/PageNames.h"
#include "authoring/PictureFile.h"
#include "authoring/RelativePath.h"
#include "common/AsciiCase.h"
#include "common/PathParts.h"
#include "common/QtText.h"
#include "documents/Document.h"
#include "framework/ByteBox.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"

namespace authoring {

namespace {

using common::qttext::toQString;

// Under this role the model gives a name's raw bytes instead of the text shown.
constexpr int nameRole = Qt::UserRole;
// The same size as the picture box on the Image tab; the two have to change together.
const QSize previewSize(130, 120);

std::vector<std::string> namesOf(const std::vector<PageNameEntry>& entries) {
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (const PageNameEntry& e : entries) out.push_back(e.name);
    return out;
}

}  // namespace

// The character set is kept by reference and must outlive the model.
NameListModel::NameListModel(std::vector<std::string> names, const common::qttext::TextCharset& charset,
                             QObject* parent)
    : QAbstractListModel(parent), names_(std::move(names)), charset_(charset) {}

int NameListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: an item has no rows below it, so a valid parent gives 0.
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant NameListModel::data(const QModelIndex& index, int role) const {
    // at() checks nothing itself, so a row out of range has to be stopped here.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const std::string& name = at(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole) return charset_.toText(name);
    // This constructor copies the bytes, so the result stays valid when a later append moves the
    // names in memory.
    if (role == nameRole) return QByteArray(name.data(), static_cast<qsizetype>(name.size()));
    return {};
}

void NameListModel::append(const std::string& name) {
    const int row = rowCount();
    // Qt wants the new row announced before the data changes and closed afterwards; the attached
    // drop-down list follows the model through this pair. With 3 names present the new one is row
    // 3.
    beginInsertRows({}, row, row);
    names_.push_back(name);
    endInsertRows();
}

// The window number and file name are copied here and stay as they were when the dialog was made.
// The page is held by a QPointer, which turns null if the document is destroyed first, so insert
// asks it again before use.
LinksDialog::LinksDialog(const Services& services, PageNames& names, documents::Document& page)
    : AuthoringDialog(services, "linksDialog", "Links and Targets", QPoint(284, 161), QSize(310, 293)),
      names_(names),
      page_(&page),
      window_(page.window()),
      documentFile_(page.fileName()),
      charset_(pageCharset(&page)) {
    auto* target = button(this, 90, {260, 10, 40, 30}, "Target", "Insert Target", "targetButton");
    auto* link = button(this, 91, {260, 50, 40, 30}, "Link", "Insert Text Link", "linkButton");
    auto* image = button(this, 92, {260, 90, 40, 30}, "Image", "Insert Image Link", "imageButton");
    auto* cancel = button(this, 93, {260, 130, 40, 30}, "Cancel", "Cancel Link and close", "cancelButton");
    // Enter in a text field presses the default button, here Cancel, so it inserts nothing.
    cancel->setDefault(true);
    auto* help = button(this, 71, {260, 170, 40, 30}, "Help", "Help About Links", "helpButton");
    tabs_ = new QTabWidget(this);
    place(tabs_, 72, {10, 10, 240, 280}, nullptr, "tabs");

    // Tab "Links".
    auto* links = new QWidget;
    links->setObjectName("linksTab");
    // The tab page is made without a parent; addTab hands it to the tab widget, which then owns
    // it.
    tabs_->addTab(links, "Links");
    label(links, 17, {8, 8, 60, 20}, "Page Links:", "pageLinksLabel");
    pageLinks_ = dropDown(links, 73, {78, 8, 90, 20}, "Available Page Links", "pageLinks");
    auto* newLink = button(links, 75, {178, 8, 50, 20}, "New", "Add a new Page Link", "newLinkButton");
    label(links, 18, {8, 38, 70, 20}, "PageTargets", "pageTargetsLabel");
    pageTargets_ = dropDown(links, 74, {78, 38, 90, 20}, "Available Page Targets", "pageTargets");
    auto* newTarget = button(links, 76, {178, 38, 50, 20}, "New", "Add a New Page Target", "newTargetButton");
    label(links, 19, {8, 68, 40, 20}, "External", "externalLabel");
    external_ = field(links, 77, {48, 68, 120, 20}, "External Page Link", "external");
    auto* browseExternal =
        button(links, 78, {178, 68, 50, 20}, "Browse", "Browse for external page link", "browseExternalButton");
    label(links, 20, {8, 98, 40, 20}, "Text", "textLabel");
    displayed_ = field(links, 79, {48, 98, 120, 20}, "Displayed Text", "displayedText");
    // The frame is only a border: the labels and lists inside it are made on the tab itself, so
    // their coordinates count from the tab's corner. The frame is made first, so it lies beneath
    // them.
    auto* mistakes = new QGroupBox("Known Mistakes (Links without Targets)", links);
    place(mistakes, 26, {8, 128, 220, 120}, nullptr, "mistakesFrame");
    label(links, 94, {18, 148, 30, 20}, "Links", "mistakeLinksLabel");
    linksWithoutTargets_ = dropDown(links, 95, {48, 148, 120, 20}, "Link without Target", "linksWithoutTargets");
    label(links, 96, {18, 178, 30, 20}, "Target", "mistakeTargetsLabel");
    targetsWithoutLinks_ = dropDown(links, 97, {48, 178, 120, 20}, "Target Without Link", "targetsWithoutLinks");

    // Tab "Image".
    auto* imageTab = new QWidget;
    imageTab->setObjectName("imageTab");
    tabs_->addTab(imageTab, "Image");
    label(imageTab, 32, {8, 8, 30, 20}, "Name", "imageNameLabel");
    imageName_ = field(imageTab, 80, {38, 8, 140, 20}, "Name of image", "imageName");
    auto* browseImage = button(imageTab, 81, {188, 8, 40, 20}, "Browse", "Browse for image", "browseImageButton");
    label(imageTab, 82, {8, 38, 30, 20}, "Text", "imageTextLabel");
    imageText_ = field(imageTab, 55, {38, 38, 190, 20}, "Text to display over image", "imageText");
    label(imageTab, 83, {8, 68, 30, 20}, "Width", "widthLabel");
    imageWidth_ = field(imageTab, 84, {38, 68, 30, 20}, "width of image", "imageWidth", true);
    label(imageTab, 85, {78, 68, 30, 20}, "Height", "heightLabel");
    imageHeight_ = field(imageTab, 86, {108, 68, 30, 20}, "height of image", "imageHeight", true);
    border_ = dropDown(imageTab, 87, {148, 68, 80, 20}, "Border of image", "border");
    // Row k stands for a border of k, which insertImageLink relies on.
    for (const std::string& item : borderItems()) border_->addItem(toQString(item));
    alignment_ = dropDown(imageTab, 88, {18, 98, 210, 20}, "alignment of image", "alignment");
    for (const std::string& item : linkAlignments()) alignment_->addItem(toQString(item));
    preview_ = pictureBox(imageTab, 89, {8, 128, 130, 120}, "preview");

    // The lists hold this document's names only.
    const std::vector<PageNameEntry> linkEntries = names_.links.entriesOf(window_);
    const std::vector<PageNameEntry> targetEntries = names_.targets.entriesOf(window_);
    // The mistake lists are worked out once, here. NameListModel can add rows but not drop them,
    // and after opening only newName adds any. An insertion closes the dialog, so a name that is
    // placed needs no removal from the lists.
    std::vector<std::string> linksAlone;
    for (const PageNameEntry& e : linkEntries)
        if (!isKnownTarget(names_, window_, e.name, false)) linksAlone.push_back(e.name);
    // The same check the other way round: targets for which no link is known.
    std::vector<std::string> targetsAlone;
    for (const PageNameEntry& e : targetEntries)
        if (!isKnownLink(names_, window_, e.name, false)) targetsAlone.push_back(e.name);
    // A combo box does not take over a model set on it, so the dialog is given as parent and frees
    // the models.
    linkModel_ = new NameListModel(namesOf(linkEntries), charset_, this);
    targetModel_ = new NameListModel(namesOf(targetEntries), charset_, this);
    linkMistakeModel_ = new NameListModel(std::move(linksAlone), charset_, this);
    targetMistakeModel_ = new NameListModel(std::move(targetsAlone), charset_, this);
    const std::pair<QComboBox*, NameListModel*> lists[] = {{pageLinks_, linkModel_},
                                                           {pageTargets_, targetModel_},
                                                           {linksWithoutTargets_, linkMistakeModel_},
                                                           {targetsWithoutLinks_, targetMistakeModel_}};
    for (const auto& [list, model] : lists) {
        // The model has to be in place before a row can be chosen. An empty list gets -1, which
        // `chosen` reports as no name.
        list->setModel(model);
        list->setCurrentIndex(model->rowCount() > 0 ? 0 : -1);
    }

    finish();

    // The two "New" buttons share newName and differ only in what they hand over. A new link is
    // checked for repeats against the links and for a missing partner against the targets.
    connect(newLink, &QPushButton::clicked, this, [this] {
        newName({"name of new Link", "Link name already exists", names_.links, names_.targets, pageLinks_, linkModel_,
                 linksWithoutTargets_, linkMistakeModel_});
    });
    // Here the roles are swapped: the targets are the own list, the links the other one, and a
    // lone name goes to the targets without links.
    connect(newTarget, &QPushButton::clicked, this, [this] {
        newName({"name of new Target", "Target name already exists", names_.targets, names_.links, pageTargets_,
                 targetModel_, targetsWithoutLinks_, targetMistakeModel_});
    });
    // The local button variables have the same names as the member functions, so the slots need
    // the class name in front.
    connect(browseExternal, &QPushButton::clicked, this, &LinksDialog::browseExternal);
    connect(browseImage, &QPushButton::clicked, this, &LinksDialog::browseImage);
    connect(target, &QPushButton::clicked, this, &LinksDialog::insertTarget);
    connect(link, &QPushButton::clicked, this, &LinksDialog::insertLink);
    connect(image, &QPushButton::clicked, this, &LinksDialog::insertImageLink);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { showHelp("#linktext"); });
}

void LinksDialog::message(const char* title, const char* text) const {
    services_.prompter.message(title, text, framework::MessageIcon::None, framework::MessageButtons::Ok);
}

std::optional<std::string> LinksDialog::chosen(const QComboBox* list, const NameListModel* model) const {
    const int row = list->currentIndex();
    // The row is -1 while nothing is selected, as in an empty list.
    if (row < 0 || row >= model->rowCount()) return std::nullopt;
    // The name comes from the model, not from the text the list shows, so its bytes do not go
    // through a character set conversion and still match those in `names_`.
    return model->at(row);
}

void LinksDialog::newName(const NewName& kind) {
    const std::optional<std::string> typed =
        services_.prompter.textInput("Orvel v3 Link Manager", kind.prompt, "MyLink");
    // Cancelling the input box and leaving it empty both end here without a message.
    if (!typed || typed->empty()) return;
    // The input box gives the typed text as UTF-8; the page takes it in its own character set.
    const std::string name = charset_.toBytes(toQString(*typed));
    // This has to come before the append below, or the name would be found as its own duplicate.
    if (kind.own.has(window_, name, true)) {
        message("Orvel v3 Link Manager", kind.refusal);
        return;
    }
    // The row must exist before it can be selected: with 3 names the append makes 4, and index 3
    // is chosen. The insert buttons then act on the new name at once.
    kind.model->append(name);
    kind.list->setCurrentIndex(kind.model->rowCount() - 1);
    // The name goes into the shared list right away, so it remains there even if the dialog is
    // cancelled afterwards. markPlaced follows only when the name is inserted into the page.
    kind.own.append(window_, name, false);
    // A name the other list does not hold placed is a known mistake until then.
    if (!kind.other.has(window_, name, false)) {
        kind.mistakeModel->append(name);
        kind.mistakes->setCurrentIndex(kind.mistakeModel->rowCount() - 1);
    }
}

void LinksDialog::browseExternal() {
    const std::string file = chooseFile(services_, documentFile_, "External Link", "*.htm",
                                        "Text (*.txt)|*.txt|HTML (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*", 1);
    // Without a chosen file the field keeps what it held.
    if (file.empty()) return;
    // The path is worked out from the remembered file name, so the page itself is not needed here.
    framework::bytebox::show(*external_, relativePath(std::string_view(documentFile_), file), charset_);
}

void LinksDialog::browseImage() {
    const std::string file =
        chooseFile(services_, documentFile_, "Image Link", "*.gif", pictureFilters, allImagesFilter);
    if (file.empty()) return;
    framework::bytebox::show(*imageName_, relativePath(std::string_view(documentFile_), file), charset_);
    // The placeholder stays if the picture cannot be loaded. The name is already in its field by
    // then, so such a file can still be linked.
    QPixmap shown = placeholderPicture();
    if (const std::optional<QImage> picture = loadPicture(file)) {
        // Plain digits are written, the form holdsPositiveNumber accepts; the user can still
        // change them before inserting.
        imageWidth_->setText(QString::number(picture->width()));
        imageHeight_->setText(QString::number(picture->height()));
        shown = QPixmap::fromImage(*picture);
        // Icons keep their own size; every other picture fills the box.
        if (common::ascii::toLower(common::paths::upperExtension(file)) == "ico") {
            preview_->setPixmap(shown);
            return;
        }
    }
    // The proportions are given up in the preview only: a picture of 400 by 100 is shown as 130 by
    // 120, while the size fields keep 400 and 100.
    preview_->setPixmap(shown.scaled(previewSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Besides the opening, the caller learns through `pageLink` whether a page link was used. It stays
// empty when the External field gives the opening, even if a link is selected in the list, so that
// link is not marked as placed.
std::optional<std::string> LinksDialog::opening(std::optional<std::string>& pageLink) {
    const std::string external = framework::bytebox::bytesOf(*external_, charset_);
    pageLink = externalGivesOpening(external) ? std::nullopt : chosen(pageLinks_, linkModel_);
    std::optional<std::string> text = linkOpening(external, pageLink);
    if (!text) message("Orvel v3", "No Link name selected");
    return text;
}

void LinksDialog::insert(const std::string& text) {
    // The pointer is null once the document is gone; then nothing is inserted and the dialog still
    // closes. The case options are read at this moment, not when the dialog opened.
    if (documents::Document* page = page_.data()) insertAtSelection(*page, text, caseOptions(services_.settings));
    accept();
}

void LinksDialog::insertTarget() {
    const std::optional<std::string> name = chosen(pageTargets_, targetModel_);
    if (!name) {
        message("Orvel v3", "No target name selected");
        return;
    }
    // `name` is a copy of the model's entry. The marking is done first because insert also closes
    // the dialog.
    names_.targets.markPlaced(window_, *name);
    insert(targetText(*name));
}

void LinksDialog::insertLink() {
    std::optional<std::string> pageLink;
    const std::optional<std::string> open = opening(pageLink);
    if (!open) return;
    // Nothing is marked for an external link, since it uses no name of this page.
    if (pageLink) names_.links.markPlaced(window_, *pageLink);
    insert(textLink(*open, framework::bytebox::bytesOf(*displayed_, charset_)));
}

void LinksDialog::insertImageLink() {
    std::optional<std::string> pageLink;
    const std::optional<std::string> open = opening(pageLink);
    if (!open) return;
    // Checked after the opening, so a user who lacks both is told about the link first. The
    // marking below waits for both checks; a refused insertion leaves the names as they were.
    if (imageName_->text().isEmpty()) {
        message("Orvel v3", "No Image selected");
        return;
    }
    if (pageLink) names_.links.markPlaced(window_, *pageLink);
    ImageLinkOptions o;
    o.opening = *open;
    o.image = framework::bytebox::bytesOf(*imageName_, charset_);
    o.alt = framework::bytebox::bytesOf(*imageText_, charset_);
    // The row is the border width itself; -1, for no selection, becomes 0.
    o.border = std::max(0, border_->currentIndex());
    // Both sizes are passed as typed; imageLink leaves them out unless each is a positive number.
    o.width = framework::bytebox::bytesOf(*imageWidth_, charset_);
    o.height = framework::bytebox::bytesOf(*imageHeight_, charset_);
    // The items are plain ASCII from linkAlignments, so the page's character set is not needed
    // here.
    o.alignment = common::qttext::toBytes(alignment_->currentText());
    // This field sits on the Links tab and serves image links as well as text links.
    o.displayed = framework::bytebox::bytesOf(*displayed_, charset_);
    insert(imageLink(o));
}

}  // namespace authoring
