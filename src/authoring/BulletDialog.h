// SPDX-License-Identifier: GPL-3.0-or-later
// The "Bullet List Options" dialog: plain or picture bullets, one item or a list of six.
#pragma once

#include <QPointer>
#include <string>

#include "authoring/AuthoringDialog.h"
#include "documents/Document.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace authoring {

// What the bullet dialog keeps for the run (never saved).
struct BulletSettings {
    std::string customPicture;  // full path, from "Load"; empty until one is chosen
    bool useCustom = false;
    bool frame = false;  // written as the BORDER value
    std::string text;    // written as ALT
};

class BulletDialog : public AuthoringDialog {
    Q_OBJECT
public:
    static constexpr int windowNumber = 6;

    // While no custom picture was ever chosen, opening resets the settings.
    BulletDialog(const Services& services, BulletSettings& settings, documents::Document& page);

private:
    void useCustomToggled(bool on);
    void loadBullet();
    void showPreview();
    // "List" (true) or "Item" (false): keeps the dialog's values, inserts, closes.
    void insertBullets(bool list);

    BulletSettings& settings_;
    QPointer<documents::Document> page_;
    std::string documentFile_;
    QLabel* preview_;
    QCheckBox* useCustom_;
    QPushButton* load_;
    QCheckBox* frame_;
    QLineEdit* text_;
};

}  // namespace authoring
