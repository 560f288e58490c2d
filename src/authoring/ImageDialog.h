// SPDX-License-Identifier: GPL-3.0-or-later
// The "Insert Image" dialog: the picture unscaled in a fixed box, and the pieces of its tag.
#pragma once

#include <QPointer>
#include <string>

#include "authoring/AuthoringDialog.h"
#include "documents/Document.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace authoring {

class ImageDialog : public AuthoringDialog {
    Q_OBJECT
public:
    static constexpr int windowNumber = 5;

    // The dialog for `picture` (a full path) on `page`.
    ImageDialog(const Services& services, documents::Document& page, const std::string& picture);

private:
    void choosePicture();
    void showPicture(const std::string& picture, bool fillSize);
    void insertTag();

    QPointer<documents::Document> page_;
    std::string documentFile_;
    std::string picture_;
    QLabel* pictureBox_;
    QLineEdit* width_;
    QLineEdit* height_;
    QLineEdit* text_;
    QLineEdit* hspace_;
    QLineEdit* vspace_;
    QComboBox* alignment_;
    QComboBox* border_;
};

}  // namespace authoring
