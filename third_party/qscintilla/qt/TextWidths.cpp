// Text widths as the editing control measures them; see Qsci/qscitextwidths.h.
#include "Qsci/qscitextwidths.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QString>
#include <QTextLayout>

#include <vector>

namespace qscitextwidths {

namespace {

inline bool printableAscii(unsigned char c) { return c >= 0x20 && c <= 0x7e; }
inline bool asciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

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
    const int dpi = pd ? pd->logicalDpiX() : 0;
    if (!known.measured || known.dpi != dpi) {
        known.measured = true;
        known.dpi = dpi;
        known.advance = measureAsciiAdvance(font, pd);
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

void measure(const QFont &font, QPaintDevice *pd, qreal advance, const char *s, int len, double *positions) {
    if (!(advance > 0)) {
        measureByLayout(font, pd, s, len, positions);
        return;
    }
    // Runs other than printable ASCII go to the toolkit; first make sure none
    // of them changes the order of the piece on screen.
    bool plain = true;
    for (int i = 0; i < len; ++i)
        if (!printableAscii(s[i])) {
            plain = false;
            break;
        }
    if (!plain) {
        const QString qs = QString::fromUtf8(s, len);
        for (qsizetype i = 0; i < qs.size(); ++i) {
            char32_t c = qs[i].unicode();
            if (qs[i].isHighSurrogate() && i + 1 < qs.size() && qs[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(qs[i], qs[i + 1]);
                ++i;
            }
            if (!keepsOrder(c)) {
                measureByLayout(font, pd, s, len, positions);
                return;
            }
        }
    }

    std::vector<double> run;
    double x = 0;
    int i = 0;
    while (i < len) {
        if (printableAscii(s[i])) {
            // The position after character n is n advances, as a layout of the
            // whole piece gives it (counted from the piece's start, not summed,
            // so that no rounding gathers).
            int j = i;
            while (j < len && printableAscii(s[j])) ++j;
            const double start = x;
            for (int k = i; k < j; ++k) positions[k] = (start + (k - i + 1) * advance);
            x = start + (j - i) * advance;
            i = j;
            continue;
        }
        // A run of other bytes, laid out with the text before it back to an
        // ASCII letter: characters common to all scripts (punctuation, many
        // symbols) belong to the script of the letters before them, and the
        // script decides which font stands in for a character the font lacks.
        // Without such a letter the piece is laid out whole.
        int j = i;
        while (j < len && !printableAscii(s[j])) ++j;
        int from = i;
        while (from > 0 && printableAscii(s[from - 1]) && !asciiLetter(s[from - 1])) --from;
        if (from == 0 || !asciiLetter(s[from - 1])) {
            measureByLayout(font, pd, s, len, positions);
            return;
        }
        --from;
        // The layout gives the context its positions too: a combining mark
        // after an ASCII character moves the position after that character.
        run.resize(size_t(j - from));
        measureByLayout(font, pd, s + from, j - from, run.data());
        const double base = from > 0 ? double(positions[from - 1]) : 0.0;
        for (int k = from; k < j; ++k) positions[k] = (base + run[size_t(k - from)]);
        x = positions[j - 1];
        i = j;
    }
}

}  // namespace qscitextwidths
