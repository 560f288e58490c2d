// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: a gradient header with the program's icon and names, the version text, a link and OK.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QImage>
#include <string>

#include "framework/Prompter.h"
#include "help/AboutText.h"

class QLabel;

namespace help {

// Shows the modal About box over parent (disabled while it is open, then
// enabled and activated again) and returns when it closes. A click on the link
// opens the address through opener and closes the box.
void showAboutBox(QWidget* parent, const std::string& maker, const std::string& description, const std::string& version,
                  const std::string& address, framework::DesktopOpener* opener);

// The build date of this program, in the About box's form.
std::string buildDate();

// The 420 x 70 header band: the gradient, the icon stretched to 48 x 48 and the three texts in white.
QImage drawAboutHeader(const QIcon& icon, const AboutTexts& texts);

class AboutBox : public QDialog {
    Q_OBJECT
public:
    AboutBox(QWidget* parent, const AboutTexts& texts, const QIcon& programIcon, framework::DesktopOpener* opener);

private:
    void openLink();

    AboutTexts texts_;
    framework::DesktopOpener* opener_;
};

}  // namespace help
