// SPDX-License-Identifier: GPL-3.0-or-later
// Text widths as the editing control measures them.
//
// Added to QScintilla for Orvel: in a fixed-pitch font every printable ASCII
// character advances by the same amount, so the positions of such text follow
// from one advance instead of a text layout per piece of a line. Laying out
// costs the toolkit about half a microsecond per byte and a change to a line
// measures the whole line again, which makes a line of many megabytes slow to
// open and to type in; the arithmetic gives the same positions.
#ifndef QSCITEXTWIDTHS_H
#define QSCITEXTWIDTHS_H

#include <QFont>
#include <QPaintDevice>

#include "Qsci/qscibytecharsets.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace qscitextwidths {

// What is known of a font's widths on one paint device.
struct AsciiAdvance {
    bool measured = false;
    int dpi = 0;          // the logical resolution it was measured for
    qreal advance = 0;    // > 0: every printable ASCII character advances this much, wherever it stands
    // Short runs of other characters that need no context, as laid out: the
    // same few accented letters and symbols come back all over a page.
    std::unordered_map<std::string, std::vector<double>> runs;
};

// The advance, found by laying out every pair of printable ASCII characters
// once; 0 when the font is not fixed-pitch or its text does not advance evenly
// (kerning, ligatures, a fallback font).
qreal measureAsciiAdvance(const QFont &font, QPaintDevice *pd);

// The advance for `font` on `pd`, measured the first time and kept in `known`.
qreal asciiAdvance(AsciiAdvance &known, const QFont &font, QPaintDevice *pd);
// The same, with the paint device's logical resolution already known.
qreal asciiAdvance(AsciiAdvance &known, const QFont &font, QPaintDevice *pd, int dpi);

// The x position after each byte of `len` bytes of UTF-8 text (every byte of a
// character gets the position after the character), as the toolkit lays the
// text out as one line.
void measureByLayout(const QFont &font, QPaintDevice *pd, const char *s, int len, double *positions);

// The same positions: printable ASCII from the font's advance (when `known`
// has one, see asciiAdvance()), the rest laid out by the toolkit a run at a
// time, with the text before a run as its context where it needs one. Text in a right-to-left script is laid out whole, since its order
// on screen depends on the whole piece.
void measure(const QFont &font, QPaintDevice *pd, AsciiAdvance &known, const char *s, int len, double *positions);

// The same for `len` bytes of a single-byte character set: one position per
// byte, measured as the characters the bytes stand for.
void measureBytes(const QFont &font, QPaintDevice *pd, AsciiAdvance &known, const qscibytecharsets::CharacterSet &set,
                  const char *s, int len, double *positions);

}  // namespace qscitextwidths

#endif
