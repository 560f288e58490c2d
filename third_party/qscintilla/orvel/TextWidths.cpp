// SPDX-License-Identifier: GPL-3.0-or-later
// Text widths as the editing control measures them; see Qsci/qscitextwidths.h.
#include "Qsci/qscitextwidths.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QString>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace qscitextwidths {

namespace {

inline bool printableAscii(unsigned char c) { return c >= 0x20 && c <= 0x7e; }
inline bool asciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// Runs kept per font: up to this many, each up to this many bytes.
constexpr size_t maxKeptRuns = 4096;
constexpr size_t maxKeptRun = 32;

// The character at `i` of UTF-16 text; `i` moves to its last unit.
char32_t characterAt(const QString &text, qsizetype &i) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        ++i;
        return QChar::surrogateToUcs4(text[i - 1], text[i]);
    }
    return text[i].unicode();
}

// Whether UTF-8 text starts with a letter of a script of its own (not one of
// the characters common to all scripts, not a mark that joins the character
// before it).
bool startsOwnScript(const char *s, int len) {
    const QString first = QString::fromUtf8(s, std::min(len, 4));
    if (first.isEmpty()) return false;
    qsizetype at = 0;
    const char32_t c = characterAt(first, at);
    if (c == QChar::ReplacementCharacter) return false;
    const QChar::Script script = QChar::script(c);
    if (script == QChar::Script_Common || script == QChar::Script_Inherited || script == QChar::Script_Unknown)
        return false;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return false;
    default:
        return true;
    }
}

// Whether a character keeps the text around it in its order on screen: left to
// right letters, numbers, marks, separators and neutrals. Right-to-left
// letters, Arabic numbers and the explicit direction controls do not.
bool keepsOrder(char32_t c) {
    switch (QChar::direction(c)) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirNSM:
    case QChar::DirBN:
    case QChar::DirB:
    case QChar::DirS:
    case QChar::DirWS:
    case QChar::DirON:
        return true;
    default:
        return false;
    }
}

// Whether every character of UTF-8 text keeps the order of the text around it.
bool keepsOrder(const char *s, int len) {
    const QString text = QString::fromUtf8(s, len);
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!keepsOrder(characterAt(text, i))) return false;
    return true;
}

}  // namespace

qreal measureAsciiAdvance(const QFont &font, QPaintDevice *pd) {
    if (!QFontInfo(font).fixedPitch()) return 0;
    const qreal advance = QFontMetricsF(font, pd).horizontalAdvance(QLatin1Char('x'));
    if (!(advance > 0)) return 0;
    // Every ordered pair of printable characters stands next to each other in
    // the sample, so kerning or a ligature between any two shows.
    QString sample;
    sample.reserve(2 * 95 * 95);
    for (char16_t a = 0x20; a <= 0x7e; ++a)
        for (char16_t b = 0x20; b <= 0x7e; ++b) {
            sample += QChar(a);
            sample += QChar(b);
        }
    QTextLayout layout(sample, font, pd);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return 0;
    // One glyph per character, each one advance after the one before.
    qsizetype glyphs = 0;
    for (const QGlyphRun &run : line.glyphRuns()) {
        for (const QPointF &at : run.positions()) {
            if (at.x() != glyphs * advance) return 0;
            ++glyphs;
        }
    }
    if (glyphs != sample.size()) return 0;
    if (line.cursorToX(int(sample.size())) != sample.size() * advance) return 0;
    return advance;
}

qreal asciiAdvance(AsciiAdvance &known, const QFont &font, QPaintDevice *pd) {
    return asciiAdvance(known, font, pd, pd ? pd->logicalDpiX() : 0);
}

qreal asciiAdvance(AsciiAdvance &known, const QFont &font, QPaintDevice *pd, int dpi) {
    if (!known.measured || known.dpi != dpi) {
        known.measured = true;
        known.dpi = dpi;
        known.advance = measureAsciiAdvance(font, pd);
        known.runs.clear();
    }
    return known.advance;
}

void measureByLayout(const QFont &font, QPaintDevice *pd, const char *s, int len, double *positions) {
    const QString qs = QString::fromUtf8(s, len);
    QTextLayout text_layout(qs, font, pd);
    text_layout.beginLayout();
    QTextLine text_line = text_layout.createLine();
    text_layout.endLayout();

    int i_char = 0, i_byte = 0;
    while (i_char < qs.size()) {
        const unsigned char byte = s[i_byte];
        int nbytes, code_units;
        // Work out character sizes by looking at the byte stream.
        if (byte >= 0xf0) {
            nbytes = 4;
            code_units = 2;
        } else {
            if (byte >= 0xe0)
                nbytes = 3;
            else if (byte >= 0x80)
                nbytes = 2;
            else
                nbytes = 1;
            code_units = 1;
        }
        const double position = text_line.cursorToX(i_char + code_units);
        // Set the same position for each byte of the character.
        for (int i = 0; i < nbytes && i_byte < len; ++i) positions[i_byte++] = position;
        i_char += code_units;
    }
    const double last_position = i_byte > 0 ? positions[i_byte - 1] : 0;
    while (i_byte < len) positions[i_byte++] = last_position;
}

void measure(const QFont &font, QPaintDevice *pd, AsciiAdvance &known, const char *s, int len, double *positions) {
    const qreal advance = known.advance;
    if (!(advance > 0)) {
        measureByLayout(font, pd, s, len, positions);
        return;
    }
    std::vector<double> run;
    double x = 0;
    int i = 0;
    while (i < len) {
        if (printableAscii(s[i])) {
            // The position after the n-th character of the run is n advances
            // after the run's start, as a layout of the whole piece gives it
            // (multiplied, not summed, so that no rounding gathers).
            int j = i;
            while (j < len && printableAscii(s[j])) ++j;
            for (int k = i; k < j; ++k) positions[k] = x + (k - i + 1) * advance;
            x += (j - i) * advance;
            i = j;
            continue;
        }
        // A run of other bytes, measured by the toolkit. Where it holds
        // right-to-left text, the order of the whole piece on screen depends on
        // it: the piece is laid out whole.
        int j = i;
        while (j < len && !printableAscii(s[j])) ++j;
        if (!keepsOrder(s + i, j - i)) {
            measureByLayout(font, pd, s, len, positions);
            return;
        }
        // One that starts with a letter of its own script is laid out alone: it
        // begins a piece of that script in a layout of the whole piece too, and
        // nothing in it reaches back.
        if (startsOwnScript(s + i, j - i)) {
            const std::vector<double> *widths = nullptr;
            std::vector<double> measured;
            std::string key(s + i, size_t(j - i));
            const auto found = known.runs.find(key);
            if (found != known.runs.end()) {
                widths = &found->second;
            } else {
                measured.resize(key.size());
                measureByLayout(font, pd, key.data(), int(key.size()), measured.data());
                widths = &measured;
                if (key.size() <= maxKeptRun) {
                    if (known.runs.size() >= maxKeptRuns) known.runs.clear();
                    widths = &known.runs.emplace(std::move(key), std::move(measured)).first->second;
                }
            }
            for (int k = i; k < j; ++k) positions[k] = x + (*widths)[size_t(k - i)];
            x = positions[j - 1];
            i = j;
            continue;
        }
        // Otherwise it is laid out with the text before it back to an ASCII
        // letter: characters common to all scripts (punctuation, many
        // symbols) belong to the script of the letters before them, and the
        // script decides which font stands in for a character the font lacks;
        // a combining mark moves the character before it. Without such a
        // letter the piece is laid out whole.
        int from = i;
        while (from > 0 && printableAscii(s[from - 1]) && !asciiLetter(s[from - 1])) --from;
        if (from == 0 || !asciiLetter(s[from - 1])) {
            measureByLayout(font, pd, s, len, positions);
            return;
        }
        --from;
        // The layout gives the context its positions too.
        run.resize(size_t(j - from));
        measureByLayout(font, pd, s + from, j - from, run.data());
        const double base = from > 0 ? positions[from - 1] : 0.0;
        for (int k = from; k < j; ++k) positions[k] = base + run[size_t(k - from)];
        x = positions[j - 1];
        i = j;
    }
}

void measureBytes(const QFont &font, QPaintDevice *pd, AsciiAdvance &known, const qscibytecharsets::CharacterSet &set,
                  const char *s, int len, double *positions) {
    int i = 0;
    while (i < len && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    if (i == len) {
        // ASCII is the same in every set.
        measure(font, pd, known, s, len, positions);
        return;
    }
    // The characters in UTF-8, measured as such; each byte takes the position
    // after its character.
    std::string text;
    text.reserve(size_t(len) + size_t(len - i) * 2);
    std::vector<int> ends(static_cast<size_t>(len));
    for (int k = 0; k < len; ++k) {
        text += set.utf8Of(static_cast<unsigned char>(s[k]));
        ends[size_t(k)] = int(text.size());
    }
    std::vector<double> measured(text.size());
    measure(font, pd, known, text.data(), int(text.size()), measured.data());
    for (int k = 0; k < len; ++k) positions[k] = measured[size_t(ends[size_t(k)] - 1)];
}

}  // namespace qscitextwidths
