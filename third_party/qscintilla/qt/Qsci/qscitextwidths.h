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

namespace qscitextwidths {

// What is known of a font's advance for printable ASCII on one paint device.
struct AsciiAdvance {
    bool measured = false;
    int dpi = 0;          // the logical resolution it was measured for
    qreal advance = 0;    // > 0: every printable ASCII character advances this much, wherever it stands
};

// The advance, found by laying out every pair of printable ASCII characters
// once; 0 when the font is not fixed-pitch or its text does not advance evenly
// (kerning, ligatures, a fallback font).
qreal measureAsciiAdvance(const QFont &font, QPaintDevice *pd);

// The advance for `font` on `pd`, measured the first time and kept in `known`.
qreal asciiAdvance(AsciiAdvance &known, const QFont &font, QPaintDevice *pd);

// The x position after each byte of `len` bytes of UTF-8 text (every byte of a
// character gets the position after the character), as the toolkit lays the
// text out as one line.
void measureByLayout(const QFont &font, QPaintDevice *pd, const char *s, int len, double *positions);

// The same positions: printable ASCII from `advance` (when > 0), the rest laid
// out by the toolkit a run at a time, with the character before a run as its
// context. Text in a right-to-left script is laid out whole, since its order
// on screen depends on the whole piece.
void measure(const QFont &font, QPaintDevice *pd, qreal advance, const char *s, int len, double *positions);

}  // namespace qscitextwidths

#endif
