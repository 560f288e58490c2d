// Opens files and addresses with the desktop's default handler.
#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include "app/QtPrompter.h"

bool QtDesktopOpener::open(const std::string& pathOrUrl) {
    const QString s = QFile::decodeName(QByteArray::fromStdString(pathOrUrl));
    const QUrl url = s.startsWith('/') ? QUrl::fromLocalFile(s) : QUrl(s);
    return QDesktopServices::openUrl(url);
}
