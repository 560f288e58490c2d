// SPDX-License-Identifier: GPL-3.0-or-later
// Single-byte character sets the program defines; see Qsci/qscibytecharsets.h.
#include "Qsci/qscibytecharsets.h"

#include <map>
#include <memory>

namespace qscibytecharsets {

namespace {

// The map lives inside the function, so it is built on the first call, whichever file makes it.
// Entries are added but not removed, which keeps the pointers from find() valid.
std::map<int, std::unique_ptr<const CharacterSet>> &defined()
{
    static std::map<int, std::unique_ptr<const CharacterSet>> sets;
    return sets;
}

}  // namespace

CharacterSet::CharacterSet(const QString &characters)
{
    for (int b = 0; b < 256; ++b) {
        // A string shorter than 256 leaves the remaining bytes standing for their own values;
        // define() rejects such strings beforehand.
        const char16_t c = b < characters.size() ? characters[b].unicode() : char16_t(b);
        characters_[size_t(b)] = c;
        utf8_[size_t(b)] = QString(QChar(c)).toUtf8().toStdString();
        // emplace() keeps the first entry, so if two bytes shared a character, encode() would give
        // the lower byte.
        bytes_.emplace(c, char(b));
    }
}

bool CharacterSet::sameAs(const QString &characters) const
{
    if (characters.size() != 256) return false;
    for (int b = 0; b < 256; ++b)
        if (characters[b].unicode() != characters_[size_t(b)]) return false;
    return true;
}

QString CharacterSet::decode(const char *s, qsizetype len) const
{
    QString text(len, Qt::Uninitialized);
    QChar *out = text.data();
    // The cast matters where char is signed: byte 0xE9 would otherwise index at -23 instead of
    // 233.
    for (qsizetype i = 0; i < len; ++i) out[i] = QChar(characters_[static_cast<unsigned char>(s[i])]);
    return text;
}

QByteArray CharacterSet::encode(QStringView text, QString *refused) const
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // This shortcut skips the hash lookup, but holds only where the set leaves that ASCII
        // position unchanged.
        if (c < 0x80 && characters_[c] == c) {
            out.append(char(c));
            continue;
        }
        const auto found = bytes_.find(c);
        if (found != bytes_.end()) {
            out.append(found->second);
            continue;
        }
        // A character beyond the first plane is refused whole.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (refused) refused->append(text.mid(i, pair ? 2 : 1));
        // Without this step the low surrogate would be refused a second time on its own.
        if (pair) ++i;
    }
    return out;
}

bool define(int characterSet, const QString &characters)
{
    if (characters.size() != 256) return false;
    auto &sets = defined();
    const auto known = sets.find(characterSet);
    if (known != sets.end()) return known->second->sameAs(characters);
    sets.emplace(characterSet, std::make_unique<const CharacterSet>(characters));
    return true;
}

const CharacterSet *find(int characterSet)
{
    const auto &sets = defined();
    const auto found = sets.find(characterSet);
    return found == sets.end() ? nullptr : found->second.get();
}

}  // namespace qscibytecharsets
