// SPDX-License-Identifier: GPL-3.0-or-later
// The "Custom Framing" dialog (Tags > Framed HTML): five panels in one of two layouts, built into a frameset page.
#pragma once

#include <QDialog>
#include <array>
#include <string>

#include "authoring/AuthoringServices.h"
#include "frames/FramePage.h"
#include "framework/CommandTable.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace frames {

// The pages chosen for the panels; they outlive the dialog for the whole run.
using FramePages = std::array<std::string, panelCount>;

class FrameDialog : public QDialog {
    Q_OBJECT
public:
    // `baseFile` is a file in the folder page paths are made relative to.
    FrameDialog(const authoring::Services& services, FramePages& pages, std::string baseFile);

    // Shows the dialog and runs its own loop until Build, Cancel or a close
    // request; the main window is disabled meanwhile. The page text when Build
    // was pressed, otherwise empty.
    std::string run();

    // The settings the controls hold now, with the chosen pages.
    FrameOptions options() const;

private:
    struct Panel {
        QCheckBox* enabled = nullptr;
        QCheckBox* scroll = nullptr;
        QCheckBox* pixels = nullptr;
        QSpinBox* size = nullptr;
        QCheckBox* fixed = nullptr;
        QPushButton* page = nullptr;
    };

    Panel& panel(int k) { return panels_[static_cast<std::size_t>(k - 1)]; }
    void chooseLayout(Layout layout);
    void rebalance(int k);
    void choosePage(int k);

    const authoring::Services& services_;
    FramePages& pages_;
    std::string baseFile_;
    std::string chooserFolder_;
    std::array<Panel, panelCount> panels_;
    QToolButton* rowsButton_ = nullptr;
    QToolButton* columnsButton_ = nullptr;
    QLineEdit* title_ = nullptr;
    bool built_ = false;
};

// "Framed HTML": the dialog; Build opens the page in a new, unsaved HTML document.
void registerFrameCommands(framework::CommandTable& table, const authoring::Services& services);

}  // namespace frames
