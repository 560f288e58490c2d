// SPDX-License-Identifier: GPL-3.0-or-later
// The one way bytes cross into the toolkit's strings and back (header only, for both programs' Qt code): UTF-8 for
// the program's own texts, the file-name encoding for paths, a single-byte character set for a document's bytes.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/Charsets.h"

namespace common::qttext {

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

// Whether the bytes are valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
inline bool isValidUtf8(std::string_view bytes) { return common::isValidUtf8(bytes); }

// The character set a document's bytes (a page's values, a settings file's
// lines) are shown in by a dialog's boxes: the document's own set, UTF-8 or a
// single-byte set. A single-byte set gives each of the 256 byte values a
// character of its own, so that every byte string, valid text or not, comes
// back from the box byte for byte.
class TextCharset {
public:
    // One character for each byte value, in byte order; each should be distinct.
    explicit TextCharset(const std::array<char16_t, 256>& characters) : characters_(characters) {
        for (int b = 255; b >= 0; --b) bytes_[characters_[static_cast<std::size_t>(b)]] = static_cast<char>(b);
    }

    // UTF-8: what is typed is written as the editing control writes it.
    static const TextCharset& utf8() {
        static const TextCharset set(Utf8{});
        return set;
    }
    bool isUtf8() const { return utf8_; }

    // The set a document is shown in (made the first time it is asked for).
    static const TextCharset& of(common::Charset set) {
        if (!common::isSingleByte(set)) return utf8();
        static std::array<std::unique_ptr<const TextCharset>, common::charsetCount> sets;
        std::unique_ptr<const TextCharset>& made = sets[static_cast<std::size_t>(set)];
        if (!made) made = std::make_unique<const TextCharset>(common::charsetCharacters(set));
        return *made;
    }

    // ISO 8859-1: byte n stands for the character U+00nn.
    static const TextCharset& latin1() { return of(common::Charset::Iso8859_1); }

    QString toText(std::string_view bytes) const {
        if (utf8_) return toQString(bytes);
        QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
        QChar* out = text.data();
        for (const char c : bytes) *out++ = QChar(characters_[static_cast<unsigned char>(c)]);
        return text;
    }

    // Text back to bytes: each character of the set becomes its byte. A typed
    // character the set lacks has no byte of its own; it is written as an HTML
    // numeric character reference ("&#937;"), which a page in any set shows as
    // that character, rather than lost or written in bytes of another set.
    std::string toBytes(QStringView text) const {
        if (utf8_) return text.toUtf8().toStdString();
        std::string out;
        out.reserve(static_cast<std::size_t>(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i) {
            const auto found = bytes_.find(text[i].unicode());
            if (found != bytes_.end()) {
                out.push_back(found->second);
                continue;
            }
            const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
            out += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
            if (pair) ++i;
        }
        return out;
    }

private:
    struct Utf8 {};
    explicit TextCharset(Utf8) : characters_{}, utf8_(true) {}

    std::array<char16_t, 256> characters_;
    bool utf8_ = false;
    std::unordered_map<char16_t, char> bytes_;
};

}  // namespace common::qttext
