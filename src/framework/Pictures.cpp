// SPDX-License-Identifier: GPL-3.0-or-later
// Built-in pictures from the resource file, and theme icons with built-in fallbacks.
#include "framework/Pictures.h"

// The resource file is linked into a static library; its registration must be
// referenced explicitly or the linker drops it.
static void registerResources() { Q_INIT_RESOURCE(resources); }

namespace framework {

void Pictures::load() {
    registerResources();
    for (int n = 0; n <= 15; ++n) pictures_[n] = QPixmap(QString(":/toolbar/pic%1.png").arg(n, 2, 10, QChar('0')));
    for (int n = 42; n <= 45; ++n) pictures_[n] = QPixmap(QString(":/frames/layout%1.png").arg(n));
    pictures_[46] = QPixmap(":/placeholder46.png");
    for (int n : {44, 45}) pictures_[n] = pictures_[n].scaled(40, 40, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Uses find() because operator[] would insert an entry and cannot be called in a const method. An
// unknown number such as 20 gives a null pixmap.
QPixmap Pictures::picture(int number) const {
    const auto it = pictures_.find(number);
    return it == pictures_.end() ? QPixmap() : it->second;
}

QIcon Pictures::toolbarIcon(const ToolbarEntry& e) const {
    auto standard = [](const char* theme, const char* file) {
        return QIcon::fromTheme(theme, QIcon(QString(":/standard/%1.png").arg(file)));
    };
    switch (e.picture) {
    case ToolbarPicture::StandardNew:
        return standard("document-new", "new");
    case ToolbarPicture::StandardOpen:
        return standard("document-open", "open");
    case ToolbarPicture::StandardSave:
        return standard("document-save", "save");
    case ToolbarPicture::StandardDelete:
        return standard("edit-delete", "delete");
    case ToolbarPicture::StandardCut:
        return standard("edit-cut", "cut");
    case ToolbarPicture::StandardCopy:
        return standard("edit-copy", "copy");
    case ToolbarPicture::StandardPaste:
        return standard("edit-paste", "paste");
    case ToolbarPicture::StandardFind:
        return standard("edit-find", "find");
    case ToolbarPicture::StandardReplace:
        return standard("edit-find-replace", "replace");
    case ToolbarPicture::StandardHelp:
        return standard("help-contents", "help");
    case ToolbarPicture::Builtin:
        return QIcon(picture(e.builtinNumber));
    case ToolbarPicture::Separator:
        break;
    }
    return {};
}

QIcon Pictures::programIcon() {
    QIcon icon(":/orvel32.png");
    icon.addFile(":/orvel16.png");
    return icon;
}

}  // namespace framework
