// SPDX-License-Identifier: GPL-3.0-or-later
// Opens files and addresses with the desktop's default handler.
#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include "common/QtText.h"
#include "framework/QtPrompter.h"

namespace framework {

bool QtDesktopOpener::open(const std::string& pathOrUrl) {
    const QString s = common::qttext::toFileName(pathOrUrl);
    const QUrl url = s.startsWith('/') ? QUrl::fromLocalFile(s) : QUrl(s);
    return QDesktopServices::openUrl(url);
}

}  // namespace framework
