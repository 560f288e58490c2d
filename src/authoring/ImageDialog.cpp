// SPDX-License-Identifier: GPL-3.0-or-later
// Layout and actions of the "Insert Image" dialog.
#include "authoring/ImageDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "authoring/AuthoringServices.h"
#include "authoring/InsertionText.h"
#include "authoring/LinkText.h"
#include "authoring/PageEditing.h"
#include "authoring/PictureFile.h"
#include "authoring/RelativePath.h"
#include "common/QtText.h"
#include "documents/Document.h"
#include "framework/Settings.h"

namespace authoring {

using common::qttext::toQString;

// Builds the image dialog, shows the chosen picture and turns the fields into an image tag on the
// page. The constructor creates the controls, shows the first picture and then connects the
// buttons; choosing another picture replaces both the stored path and the preview. OK collects the
// fields into an options record, has imageTag build the text and inserts it at the selection. The
// document's file name is copied at the start, and both the file chooser and the relative path
// work from that copy.
ImageDialog::ImageDialog(const Services& services, documents::Document& page, const std::string& picture)
    : AuthoringDialog(services, "imageDialog", "Insert Image", QPoint(293, 126), QSize(327, 188)),
      page_(&page),
      documentFile_(page.fileName()) {
    pictureBox_ = pictureBox(this, 49, {10, 0, 160, 160}, "picture");
    label(this, 50, {180, 10, 40, 20}, "Width", "widthLabel");
    label(this, 51, {180, 40, 40, 20}, "Height", "heightLabel");
    label(this, 52, {10, 160, 30, 20}, "Text", "textLabel");
    width_ = field(this, 53, {220, 10, 40, 20}, "Image Width", "imageWidth", true);
    height_ = field(this, 54, {220, 40, 40, 20}, "Image Height", "imageHeight", true);
    text_ = field(this, 55, {40, 160, 130, 20}, "Text to display with image", "imageText");
    label(this, 20, {180, 70, 40, 20}, "HSpace", "hspaceLabel");
    hspace_ = field(this, 56, {220, 70, 40, 20}, "Horizontal Space", "hspace", true);
    label(this, 32, {180, 100, 40, 20}, "VSpace", "vspaceLabel");
    vspace_ = field(this, 57, {220, 100, 40, 20}, "Vertical Space", "vspace", true);
    alignment_ = dropDown(this, 58, {180, 160, 140, 20}, "Image Alignment", "alignment");
    for (const std::string& item : imageAlignments()) alignment_->addItem(toQString(item));
    // The position of an item is its meaning here: insertTag writes the index as the border width,
    // so the items must run upwards from 0 without gaps.
    border_ = dropDown(this, 59, {240, 130, 80, 20}, "Border Width", "border");
    for (const std::string& item : borderItems()) border_->addItem(toQString(item));
    auto* choose = button(this, 60, {180, 130, 50, 20}, "Image", "Select an image to insert", "chooseButton");
    auto* ok = button(this, 61, {270, 10, 50, 30}, "OK", "Insert Image", "okButton");
    auto* cancel = button(this, 62, {270, 50, 50, 30}, "Cancel", "Close Dialog", "cancelButton");
    auto* help = button(this, 63, {270, 90, 50, 30}, "Help", "Help on Image Tag", "helpButton");
    finish();

    // The first picture does not fill the size fields; a picture chosen with "Image" does.
    showPicture(picture, false);

    connect(choose, &QPushButton::clicked, this, &ImageDialog::choosePicture);
    connect(ok, &QPushButton::clicked, this, &ImageDialog::insertTag);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { showHelp("#Image"); });
}

void ImageDialog::showPicture(const std::string& picture, bool fillSize) {
    // The path is stored before loading is tried, so a picture that cannot be loaded shows the
    // placeholder but is still the one named in the tag.
    picture_ = picture;
    const std::optional<QImage> loaded = loadPicture(picture);
    // A 640 by 480 picture puts "640" and "480" into the fields, replacing what was typed. When
    // loading fails the old sizes stay.
    if (loaded && fillSize) {
        width_->setText(QString::number(loaded->width()));
        height_->setText(QString::number(loaded->height()));
    }
    // Unscaled: a large picture shows its top left corner, the box keeps its size.
    pictureBox_->setPixmap(loaded ? QPixmap::fromImage(*loaded) : placeholderPicture());
}

void ImageDialog::choosePicture() {
    const std::string file =
        chooseFile(services_, documentFile_, "Image to Show", "*.bmp", pictureFilters, allImagesFilter);
    // An empty name means no file was chosen; the present picture and sizes are kept.
    if (!file.empty()) showPicture(file, true);
}

void ImageDialog::insertTag() {
    ImageTagOptions o;
    o.image = relativePath(std::string_view(documentFile_), picture_);
    // What is typed goes into the page in the page's character set.
    const common::qttext::TextCharset& charset = pageCharset(page_.data());
    o.alt = charset.toBytes(text_->text());
    // With nothing selected the index is -1, which the maximum turns into a border of 0.
    o.border = std::max(0, border_->currentIndex());
    o.hspace = charset.toBytes(hspace_->text());
    o.vspace = charset.toBytes(vspace_->text());
    o.width = charset.toBytes(width_->text());
    o.height = charset.toBytes(height_->text());
    // The item's text is itself the attribute, and imageTag appends it as it stands, so changing
    // the wording in the list changes the markup.
    o.alignment = common::qttext::toBytes(alignment_->currentText());
    // The pointer becomes null if the document is destroyed while the dialog is open; then nothing
    // is inserted and the dialog still closes. The case options are read at this moment, not when
    // the dialog opened.
    if (documents::Document* page = page_.data())
        insertAtSelection(*page, imageTag(o), caseOptions(services_.settings));
    accept();
}

}  // namespace authoring
