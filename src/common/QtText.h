// SPDX-License-Identifier: GPL-3.0-or-later
// The one way bytes cross into the toolkit's strings and back (header only, for both programs' Qt code): UTF-8 for
// texts, the file-name encoding for paths.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>
#include <string_view>

namespace qttext {

// Program bytes shown by a widget (titles, captions, field texts): read as UTF-8.
inline QString toQString(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
// Typed text back to bytes, as UTF-8.
inline std::string toBytes(const QString& text) { return text.toUtf8().toStdString(); }

// A file name in the toolkit's form, and back; the file-name encoding keeps
// names that are not valid UTF-8 intact.
inline QString toFileName(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}
inline std::string fromFileName(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace qttext
