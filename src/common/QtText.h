// SPDX-License-Identifier: GPL-3.0-or-later
// The one way bytes cross into the toolkit's strings and back (header only, for both programs' Qt code): UTF-8 for
// the program's own texts, the file-name encoding for paths, a single-byte character set for a document's bytes.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringView>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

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
inline bool isValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        std::size_t n;
        char32_t c;
        if ((*p & 0xE0) == 0xC0)
            n = 1, c = *p & 0x1F;
        else if ((*p & 0xF0) == 0xE0)
            n = 2, c = *p & 0x0F;
        else if ((*p & 0xF8) == 0xF0)
            n = 3, c = *p & 0x07;
        else
            return false;
        if (static_cast<std::size_t>(end - p) <= n) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
            c = (c << 6) | (p[k] & 0x3F);
        }
        static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        p += n + 1;
    }
    return true;
}

// The character set a document's bytes (a page's values, a settings file's
// lines) are shown in by a dialog's boxes: UTF-8 for a page that is valid
// UTF-8, otherwise a single-byte set, the character each of the 256 byte
// values stands for, so that every byte string, valid text or not, comes back
// from the box byte for byte.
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

    // ISO 8859-1: byte n stands for the character U+00nn.
    static const TextCharset& latin1() {
        static const TextCharset set([] {
            std::array<char16_t, 256> identity{};
            for (std::size_t b = 0; b < identity.size(); ++b) identity[b] = static_cast<char16_t>(b);
            return identity;
        }());
        return set;
    }

    QString toText(std::string_view bytes) const {
        if (utf8_) return toQString(bytes);
        QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
        QChar* out = text.data();
        for (const char c : bytes) *out++ = QChar(characters_[static_cast<unsigned char>(c)]);
        return text;
    }

    // Text back to bytes: each character of the set becomes its byte. A typed
    // character the set lacks has no byte of its own; it is written in UTF-8,
    // as the editing control writes what is typed into it, rather than lost.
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
            const QByteArray utf8 = text.mid(i, pair ? 2 : 1).toUtf8();
            out.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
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
