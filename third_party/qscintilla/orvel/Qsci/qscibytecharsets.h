// SPDX-License-Identifier: GPL-3.0-or-later
// Single-byte character sets the program defines for the editing control.
//
// Added to QScintilla for Orvel: upstream's Qt layer reads the bytes of a
// document that is not in UTF-8 as ISO-8859-1 wherever they become text
// (drawing, measuring, keys, input methods, the clipboard, assistive
// technology) and writes typed text back with toLatin1(), which turns every
// character ISO-8859-1 lacks into "?". A program may instead define, for a
// character-set number that styles are given (SCI_STYLESETCHARACTERSET), the
// character each byte value stands for; text in those styles then becomes
// exactly those characters, and a character the set lacks is refused, never
// replaced.
#ifndef QSCIBYTECHARSETS_H
#define QSCIBYTECHARSETS_H

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qscibytecharsets {

// The characters of one set: one for each byte value, each distinct.
class CharacterSet
{
public:
    explicit CharacterSet(const QString &characters);

    // Whether `characters` is what the set was made from.
    bool sameAs(const QString &characters) const;

    QChar at(unsigned char byte) const { return QChar(characters_[byte]); }
    // The character of the byte in UTF-8.
    std::string_view utf8Of(unsigned char byte) const { return utf8_[byte]; }

    // The bytes as text, one character each.
    QString decode(const char *s, qsizetype len) const;

    // The text as bytes: each character the set holds becomes its byte; the
    // others are left out and, when `refused` is given, appended to it.
    QByteArray encode(QStringView text, QString *refused = nullptr) const;

private:
    std::array<char16_t, 256> characters_;
    std::array<std::string, 256> utf8_;
    std::unordered_map<char16_t, char> bytes_;
};

// Defines the set for a character-set number; the first definition of a
// number stays (fonts made for it keep pointing at it), so defining it again
// with other characters returns false and changes nothing. `characters`
// must hold 256 distinct characters.
bool define(int characterSet, const QString &characters);

// The set defined for the number, or none (the text is then ISO-8859-1).
const CharacterSet *find(int characterSet);

}  // namespace qscibytecharsets

#endif
