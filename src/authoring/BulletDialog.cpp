// SPDX-License-Identifier: GPL-3.0-or-later
// Layout and actions of the "Bullet List Options" dialog.
#include "authoring/BulletDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "authoring/AuthoringServices.h"
#include "authoring/InsertionText.h"
#include "authoring/PageEditing.h"
#include "authoring/PictureFile.h"
#include "authoring/RelativePath.h"
#include "common/QtText.h"
#include "documents/Document.h"
#include "framework/ByteBox.h"
#include "framework/CommandIds.h"
#include "framework/Settings.h"

namespace authoring {

// Lets the user choose bullet options and writes one item or a list into the page. The constructor
// fills the controls from the shared BulletSettings and then connects them; loading a picture
// changes those settings at once, while the check boxes and text are stored only on insertion.
// Insertion turns the settings into BulletOptions, has the markup built from them and the selected
// text, puts it into the page and closes the dialog. The settings are held by reference and must
// outlive the dialog, whereas the page may go away while it is open.
BulletDialog::BulletDialog(const Services& services, BulletSettings& settings, documents::Document& page)
    : AuthoringDialog(services, "bulletDialog", "Bullet List Options", QPoint(314, 151), QSize(200, 170)),
      settings_(settings),
      page_(&page),
      documentFile_(page.fileName()) {
    // This must come before the controls are filled. If text was typed and an item inserted
    // without ever loading a picture, the next opening starts with empty text and both boxes off.
    if (settings_.customPicture.empty()) settings_ = BulletSettings{};

    preview_ = pictureBox(this, 64, {10, 10, 30, 30}, "preview");
    useCustom_ =
        checkBox(this, 65, {10, 50, 110, 30}, "Use Custom Bullet", "Use a custom image as a bullet", "useCustom");
    load_ = button(this, 66, {50, 10, 70, 30}, "Load", "Load a custom bullet icon", "loadButton");
    frame_ = checkBox(this, 67, {10, 90, 110, 30}, "Frame Bullet Icon", "Frame a custom bullet", "frameBullet");
    auto* list = button(this, 68, {130, 10, 60, 30}, "List", "Insert a list of bullets", "listButton");
    // The tooltip's misspelling is the program's own.
    auto* item = button(this, 69, {130, 50, 60, 30}, "Item", "Insert 1 buttlet item", "itemButton");
    // Enter inserts a single item, as the other buttons have auto-default off.
    item->setDefault(true);
    auto* cancel = button(this, 70, {130, 90, 60, 30}, "Cancel", "Close without making bullets", "cancelButton");
    auto* help = button(this, 71, {130, 130, 60, 30}, "Help", "Help about Bullets", "helpButton");
    label(this, 17, {10, 140, 30, 20}, "Text", "textLabel");
    text_ = field(this, 55, {40, 140, 80, 20}, "Alt text to show with custom bullets", "bulletText");
    finish();

    useCustom_->setChecked(settings_.useCustom);
    frame_->setChecked(settings_.frame);
    // The text kept from an earlier list comes back byte for byte.
    framework::bytebox::show(*text_, settings_.text, pageCharset(&page));
    // Called directly because toggled is not connected yet, and would not fire anyway when the
    // stored value is false and the box is already unchecked. Without this call, Load, Frame and
    // the text would start enabled.
    useCustomToggled(settings_.useCustom);
    showPreview();

    connect(useCustom_, &QCheckBox::toggled, this, &BulletDialog::useCustomToggled);
    connect(load_, &QPushButton::clicked, this, &BulletDialog::loadBullet);
    connect(list, &QPushButton::clicked, this, [this] { insertBullets(true); });
    connect(item, &QPushButton::clicked, this, [this] { insertBullets(false); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { showHelp("#bullet"); });
}

// Disabling leaves the values in place, and insertBullets() still reads and stores the frame and
// text values while custom bullets are off.
void BulletDialog::useCustomToggled(bool on) {
    load_->setEnabled(on);
    frame_->setEnabled(on);
    text_->setEnabled(on);
}

void BulletDialog::showPreview() {
    // Without a custom picture the preview is the toolbar's bullet list picture.
    if (settings_.customPicture.empty()) {
        preview_->setPixmap(toolbarPicture(framework::cmd::BulletList));
        return;
    }
    // An empty result means the file did not load, and the placeholder is shown instead.
    const std::optional<QImage> loaded = loadPicture(settings_.customPicture);
    preview_->setPixmap(loaded ? QPixmap::fromImage(*loaded) : placeholderPicture());
}

// Cancelling the file box changes nothing. A chosen path goes straight into the shared settings,
// so it remains even if the dialog is then cancelled, and it stops the reset at the next opening.
void BulletDialog::loadBullet() {
    const std::string file =
        chooseFile(services_, documentFile_, "Select Bullet Icon", "*.bmp", pictureFilters, allImagesFilter);
    if (file.empty()) return;
    // Kept whether or not it loads: the page may be meant for a picture still to come.
    settings_.customPicture = file;
    showPreview();
}

void BulletDialog::insertBullets(bool list) {
    settings_.useCustom = useCustom_->isChecked();
    settings_.frame = frame_->isChecked();
    // Null once the document has been destroyed. The values are then still stored, with the text
    // encoded as UTF-8, and the dialog closes without inserting.
    documents::Document* page = page_.data();
    settings_.text = framework::bytebox::bytesOf(*text_, pageCharset(page));
    if (page) {
        BulletOptions o;
        o.useCustom = settings_.useCustom;
        // With no picture chosen, the option keeps its default. The path is made relative to the
        // page's file name as it was when the dialog opened.
        if (!settings_.customPicture.empty())
            o.picture = relativePath(std::string_view(documentFile_), settings_.customPicture);
        o.frame = settings_.frame;
        o.text = settings_.text;
        // Read before the selection may be collapsed below, because both builders need the
        // selected text.
        const std::string selected = page->selectedText();
        const BulletInsertion insertion = list ? bulletList(o, selected) : bulletItem(o, selected);
        // A picture item goes in front of the selected text, which stays.
        if (insertion.beforeSelection) {
            // Selecting from the front to the front leaves an empty selection there: with
            // positions 10 to 15 selected, the insertion point becomes 10 and the insertion has
            // nothing to replace.
            const documents::Document::Position front = page->selectionFront();
            page->select(front, front);
        }
        insertAtSelection(*page, insertion.text, caseOptions(services_.settings));
    }
    accept();
}

}  // namespace authoring
