// SPDX-License-Identifier: GPL-3.0-or-later
// drawpictures — draws Orvel's built-in pictures as PNG files.
//
// Every picture is pixel art in the sixteen classic colours. Shapes are built
// as pixel masks (a pixel belongs to a shape when its centre lies inside it),
// then painted with QPainter without antialiasing, so the output is crisp,
// uses nothing but the palette and comes out the same on every machine.
//
//   drawpictures OUTDIR [--sheet FILE]
//
// writes OUTDIR/toolbar/pic00.png … OUTDIR/orvel32.png plus OUTDIR/resources.qrc,
// the desktop icons in OUTDIR/icons (PNGs of 16 to 256 pixels and an SVG), and
// with --sheet a 4× contact sheet of everything for looking the set over.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- palette

const QColor kBlack(0, 0, 0);
const QColor kMaroon(128, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kOlive(128, 128, 0);
const QColor kNavy(0, 0, 128);
const QColor kPurple(128, 0, 128);
const QColor kTeal(0, 128, 128);
const QColor kSilver(192, 192, 192);
const QColor kGrey(128, 128, 128);
const QColor kRed(255, 0, 0);
const QColor kLime(0, 255, 0);
const QColor kYellow(255, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kFuchsia(255, 0, 255);
const QColor kAqua(0, 255, 255);
const QColor kWhite(255, 255, 255);
// Fully transparent. Canvas::paint() replaces pixels instead of blending, so painting with this
// colour erases what was there; in an IconShape it marks a path that has no fill.
const QColor kClear(0, 0, 0, 0);

// What usesOnlyPalette() accepts for opaque pixels, next to the panel colours. kClear is left out
// because transparent pixels are passed before the colours are compared.
const QColor kPalette[] = {kBlack, kMaroon, kGreen, kOlive,  kNavy, kPurple,  kTeal, kSilver,
                           kGrey,  kRed,    kLime,  kYellow, kBlue, kFuchsia, kAqua, kWhite};

// ---------------------------------------------------------------- masks

class Mask {
public:
    // One char per pixel, row after row: on a 32-pixel-wide mask, pixel (3, 2) is element 2 * 32 +
    // 3 = 67.
    Mask(int w, int h) : w_(w), h_(h), bits_(size_t(w) * size_t(h), 0) {}

    int width() const { return w_; }
    int height() const { return h_; }

    // Outside the mask the answer is false instead of an invalid read. edge() and grown() look at
    // neighbours without checking bounds, and a shape that reaches the side of the canvas gets a
    // border there because of this.
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_ && bits_[size_t(y) * w_ + x]; }
    // Writes outside the mask are dropped, so box(), line() and text() may run past the canvas and
    // are simply clipped.
    void set(int x, int y, bool on = true) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) bits_[size_t(y) * w_ + x] = on;
    }

    Mask operator|(const Mask& o) const {
        return combine(o, [](bool a, bool b) { return a || b; });
    }
    Mask operator&(const Mask& o) const {
        return combine(o, [](bool a, bool b) { return a && b; });
    }
    Mask operator-(const Mask& o) const {
        return combine(o, [](bool a, bool b) { return a && !b; });
    }

    // The pixels of the shape that touch the outside along a side: a thin
    // (8-connected) border lying just inside the shape.
    Mask edge() const {
        // A 5 × 4 box keeps 14 of its 20 pixels, as the 3 × 2 inside has neighbours on all four
        // sides. The result goes to a new mask, since clearing pixels in place would change the
        // answers for those that follow.
        Mask r(w_, h_);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                if (at(x, y) && (!at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1))) r.set(x, y);
        return r;
    }

    // The shape widened by one pixel in every direction.
    Mask grown() const {
        // Reads this mask and writes another, so growth stops after one pixel: a single pixel
        // becomes a 3 × 3 block. Diagonal neighbours count here, unlike in edge(). The result
        // includes the shape itself, so callers subtract it to get just the ring around it.
        Mask r(w_, h_);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                for (int dy = -1; dy <= 1 && !r.at(x, y); ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (at(x + dx, y + dy)) {
                            r.set(x, y);
                            break;
                        }
        return r;
    }

private:
    template <class Op>
    Mask combine(const Mask& o, Op op) const {
        // Both masks must have the same size, because the other one is indexed with this one's
        // range. Masks made by the same Canvas always fit together.
        Mask r(w_, h_);
        for (size_t i = 0; i < bits_.size(); ++i) r.bits_[i] = op(bits_[i], o.bits_[i]);
        return r;
    }

    int w_;
    int h_;
    std::vector<char> bits_;
};

// ---------------------------------------------------------------- a tiny pixel font

// Glyphs of varying width, seven rows high; '#' is ink.
const std::map<char, std::vector<const char*>>& glyphs() {
    // Each glyph needs kGlyphHeight rows of equal length: text() takes the width from the first
    // row and applies it to all of them. Looking up a character that is not in the table makes
    // at() throw, so a new caption may need new glyphs here.
    static const std::map<char, std::vector<const char*>> g = {
        {'<', {"...#", "..#.", ".#..", "#...", ".#..", "..#.", "...#"}},
        {'>', {"#...", ".#..", "..#.", "...#", "..#.", ".#..", "#..."}},
        {'!', {"#", "#", "#", "#", "#", ".", "#"}},
        {'-', {"....", "....", "....", "####", "....", "....", "...."}},
        {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
        {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
        {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
        {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
        {'I', {"###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}},
    };
    return g;
}

constexpr int kGlyphHeight = 7;

// Each glyph takes its width plus one column of space, and the space after the last is taken off
// again. "<!--" gives 5 + 2 + 5 + 5 - 1 = 16; "GIF" at scale 3 gives (6 + 4 + 6) * 3 - 3 = 45.
int textWidth(const std::string& s, int scale = 1) {
    int w = 0;
    for (char ch : s) w += (int(std::string(glyphs().at(ch)[0]).size()) + 1) * scale;
    return s.empty() ? 0 : w - scale;
}

// ---------------------------------------------------------------- canvas

class Canvas {
public:
    Canvas(int w, int h, QColor background = kClear) : img_(w, h, QImage::Format_ARGB32) { img_.fill(background); }

    int width() const { return img_.width(); }
    int height() const { return img_.height(); }
    const QImage& image() const { return img_; }

    Mask none() const { return Mask(width(), height()); }

    // Pixels whose centre satisfies f(x, y).
    template <class F>
    Mask where(F f) const {
        // Pixel x covers the span from x to x + 1, so its centre is at x + 0.5. Shapes given in
        // real coordinates therefore use pixel borders: one running from 3 to 29 fills columns 3
        // to 28.
        Mask m = none();
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                if (f(x + 0.5, y + 0.5)) m.set(x, y);
        return m;
    }

    // Pixel rectangle: columns x … x+w-1, rows y … y+h-1.
    Mask box(int x, int y, int w, int h) const {
        Mask m = none();
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) m.set(i, j);
        return m;
    }

    Mask disc(double cx, double cy, double r) const { return ellipse(cx, cy, r, r); }

    Mask ellipse(double cx, double cy, double rx, double ry) const {
        // The offsets are divided by the radii, which turns the ellipse into a unit circle;
        // neither radius may be 0. A centre on a half, such as 6.5, sits in the middle of a column
        // and gives an odd width, while a whole number sits between two columns and gives an even
        // one.
        return where([=](double x, double y) {
            const double u = (x - cx) / rx, v = (y - cy) / ry;
            return u * u + v * v <= 1.0;
        });
    }

    // A thick line with round ends: all points within r of the segment.
    Mask capsule(double x1, double y1, double x2, double y2, double r) const {
        return where([=](double x, double y) {
            const double dx = x2 - x1, dy = y2 - y1;
            const double len2 = dx * dx + dy * dy;
            // t is the place of the nearest point along the segment, 0 at the first end and 1 at
            // the second. Clamping it is what makes the ends round. A segment of no length would
            // divide by zero, so it takes t = 0 and becomes a disc.
            double t = len2 > 0 ? ((x - x1) * dx + (y - y1) * dy) / len2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = x - (x1 + t * dx), ey = y - (y1 + t * dy);
            return ex * ex + ey * ey <= r * r;
        });
    }

    Mask path(const QPainterPath& p) const {
        return where([&](double x, double y) { return p.contains(QPointF(x, y)); });
    }

    Mask poly(std::initializer_list<QPointF> pts) const {
        QPolygonF polygon;
        for (const QPointF& pt : pts) polygon << pt;
        QPainterPath p;
        p.addPolygon(polygon);
        p.closeSubpath();
        return path(p);
    }

    Mask roundedBox(double x, double y, double w, double h, double r) const {
        QPainterPath p;
        p.addRoundedRect(QRectF(x, y, w, h), r, r);
        return path(p);
    }

    // One pixel wide straight line between two pixels, both ends included.
    Mask line(int x1, int y1, int x2, int y2) const {
        Mask m = none();
        const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
        const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
        // Bresenham's method in whole numbers: err tracks how far the pixels have strayed from the
        // true line, with dy held negative. From (3, 3) to (7, 7), dx is 4, dy is -4 and err
        // starts at 0, so both tests pass in each round and five diagonal pixels are set.
        int err = dx + dy;
        for (;;) {
            m.set(x1, y1);
            if (x1 == x2 && y1 == y2) break;
            // Taken before err changes, so that both tests below judge the same position. When
            // both pass, the step is diagonal.
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x1 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y1 += sy;
            }
        }
        return m;
    }

    // Text in the pixel font, top-left corner at (x, y), each font pixel
    // scale × scale screen pixels.
    Mask text(const std::string& s, int x, int y, int scale = 1) const {
        Mask m = none();
        for (char ch : s) {
            const auto& rows = glyphs().at(ch);
            const int gw = int(std::string(rows[0]).size());
            for (int j = 0; j < kGlyphHeight; ++j)
                for (int i = 0; i < gw; ++i)
                    if (rows[j][i] == '#')
                        for (int v = 0; v < scale; ++v)
                            for (int u = 0; u < scale; ++u) m.set(x + i * scale + u, y + j * scale + v);
            // x is a copy of the argument and serves as the pen position: it moves on by the
            // glyph's width and one blank column, matching textWidth().
            x += (gw + 1) * scale;
        }
        return m;
    }

    void paint(const Mask& m, const QColor& c) {
        QPainter p(&img_);
        p.setRenderHint(QPainter::Antialiasing, false);
        // Source mode overwrites the pixel together with its alpha. With the default blending,
        // painting kClear would change nothing and the transparent gaps around some shapes would
        // not appear.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                if (m.at(x, y)) p.fillRect(x, y, 1, 1, c);
    }

    // Fill a shape and draw its border just inside it.
    void shape(const Mask& m, const QColor& fill, const QColor& border) {
        paint(m, fill);
        // The border pixels belong to the mask as well, so the border has to come after the fill
        // or it would be covered.
        paint(m.edge(), border);
    }

private:
    QImage img_;
};

// ---------------------------------------------------------------- shared motifs

// A sheet of paper, columns x … x+w-1 and rows y … y+h-1, its top-right
// corner folded down by `fold` pixels.
void drawPage(Canvas& c, int x, int y, int w, int h, int fold) {
    const int right = x + w - 1, bottom = y + h - 1, crease = right - fold;
    // Everything on or above the diagonal from (crease, y) to (right, y + fold) is cut away.
    const Mask cut = c.where([=](double px, double py) { return px - crease >= py - y + 1; });
    const Mask outline = c.line(x, y, crease, y) | c.line(x, y, x, bottom) | c.line(x, bottom, right, bottom) |
                         c.line(right, y + fold, right, bottom) | c.line(crease, y, right, y + fold);
    // With x = 2, y = 1, w = 21 and fold = 6, the crease is column 16: row 1 loses columns 17 to
    // 22, row 6 loses column 22 and row 7 nothing. The cut corner is left unpainted, so whatever
    // the canvas held there stays visible.
    c.paint(c.box(x, y, w, h) - cut, kWhite);
    // The folded flap, kept strictly between the crease, the diagonal and the fold's lower line.
    // In the same example, row 4 gets columns 17 and 18.
    const Mask ear = c.where(
        [=](double px, double py) { return px > crease + 1 && px < right && py < y + fold && px - crease < py - y; });
    c.paint(ear, kSilver);
    // The lines go on last, over the white and silver, and close the flap with its two straight
    // sides.
    c.paint(outline | c.line(crease, y, crease, y + fold) | c.line(crease, y + fold, right, y + fold), kBlack);
}

// Lines of "text" on a page.
void drawTextLines(Canvas& c, int x, int w, std::initializer_list<int> rows, const QColor& colour) {
    // The rows are counted from the top of the canvas, not of the page, so moving a page means
    // changing these numbers too.
    for (int r : rows) c.paint(c.box(x, r, w, 1), colour);
}

// A small globe: blue sea, lime land, navy rim.
void drawGlobe(Canvas& c, double cx, double cy, double r) {
    const Mask ball = c.disc(cx, cy, r);
    c.paint(ball, kBlue);
    // Land is given in radii from the centre, so the map scales with the globe. For a globe at
    // (11, 16) with radius 10, at(-0.75, -0.65) is the point (3.5, 9.5).
    auto at = [&](double u, double v) { return QPointF(cx + u * r, cy + v * r); };
    const Mask west = c.poly({at(-0.75, -0.65), at(-0.25, -0.85), at(0.0, -0.55), at(-0.25, -0.15), at(-0.15, 0.3),
                              at(-0.45, 0.85), at(-0.6, 0.3), at(-0.9, -0.05)});
    const Mask east = c.poly({at(0.2, -0.7), at(0.7, -0.8), at(0.95, -0.3), at(0.6, 0.0), at(0.75, 0.45), at(0.4, 0.8),
                              at(0.3, 0.2), at(0.12, -0.1)});
    // Some land lies outside the ball, such as (0.7, -0.8) at about 1.06 radii, and is trimmed
    // here. The rim is painted afterwards so that land cannot cover it.
    c.paint((west | east) & ball, kLime);
    c.paint(ball.edge(), kNavy);
}

// An arrow pointing up (dir = -1) or down (dir = +1) centred on column cx,
// running from row `from` to row `to` (tip at `to`).
Mask arrowMask(const Canvas& c, double cx, double from, double to, double headHalf, double shaftHalf, double headLen) {
    // The direction decides on which side of the tip the head's base lies. An arrow from 15 to 1
    // with a head of 6 has its base at 1 + 6 = 7; one from 17 to 31 has it at 31 - 6 = 25.
    const double dir = to > from ? 1.0 : -1.0;
    const double base = to - dir * headLen;
    return c.poly({{cx, to},
                   {cx + headHalf, base},
                   {cx + shaftHalf, base},
                   {cx + shaftHalf, from},
                   {cx - shaftHalf, from},
                   {cx - shaftHalf, base},
                   {cx - headHalf, base}});
}

// A magnifying glass: lens centred at (cx, cy), handle running down-right.
void drawMagnifier(Canvas& c, double cx, double cy, double r, double handleEnd, double handleR) {
    // 0.7 is close to the cosine of 45 degrees, so the handle starts just inside the rim on the
    // diagonal. It is painted first and the lens then covers its upper end. handleEnd serves as
    // both x and y of the lower end.
    const double k = r * 0.7;
    const Mask handle = c.capsule(cx + k, cy + k, handleEnd, handleEnd, handleR);
    c.shape(handle, kMaroon, kBlack);
    const Mask rim = c.disc(cx, cy, r);
    c.shape(rim, kGrey, kBlack);
    // Painted over the grey disc with a radius 2 smaller, which leaves the rim showing as a ring.
    const Mask glass = c.disc(cx, cy, r - 2.0);
    c.shape(glass, kAqua, kBlack);
    // A glint in the upper left of the glass.
    const Mask glint = (c.disc(cx, cy, r - 3.2) - c.disc(cx + 1.2, cy + 1.2, r - 3.4)) &
                       c.where([=](double x, double y) { return x < cx && y < cy; });
    // Subtracting a slightly smaller disc, moved 1.2 pixels right and down, leaves a crescent; the
    // quarter test then keeps its upper left part.
    c.paint(glint, kWhite);
}

// ---------------------------------------------------------------- toolbar pictures

QImage picTransfer() {
    Canvas c(32, 32);
    drawGlobe(c, 11, 16, 10);
    c.shape(arrowMask(c, 26, 15, 1, 5.5, 2, 6), kLime, kBlack);
    c.shape(arrowMask(c, 26, 17, 31, 5.5, 2, 6), kRed, kBlack);
    return c.image();
}

QImage picViewAsWebPage() {
    Canvas c(32, 32);
    drawPage(c, 2, 1, 21, 28, 6);
    drawTextLines(c, 5, 11, {5, 8}, kGrey);
    drawTextLines(c, 5, 15, {11, 14, 17}, kGrey);
    const Mask halo = c.disc(22, 22, 9.5);
    // Erases the page under a disc of radius 9.5. The globe drawn next has radius 8.5, so a
    // transparent gap about one pixel wide separates it from the page.
    c.paint(halo, kClear);
    c.paint(halo & (c.disc(22, 22, 10.9) - c.disc(22, 22, 9.5)), kClear);
    drawGlobe(c, 22, 22, 8.5);
    return c.image();
}

QImage picJumpToLink() {
    Canvas c(32, 32);
    // The target.
    const double tx = 23, ty = 24;
    // The rings are full discs painted from the largest to the smallest, each covering the middle
    // of the one before.
    c.shape(c.disc(tx, ty, 7.5), kRed, kBlack);
    c.paint(c.disc(tx, ty, 5.2), kWhite);
    c.paint(c.disc(tx, ty, 3.2), kRed);
    c.paint(c.disc(tx, ty, 1.2), kWhite);
    // The jump: an arc from the lower left that comes down on the target.
    const QPointF start(3, 27), ctrl(6, -2), end(18.5, 15.5);
    QPainterPath curve(start);
    curve.quadTo(ctrl, end);
    QPainterPathStroker stroker;
    stroker.setWidth(3.0);
    stroker.setCapStyle(Qt::RoundCap);
    const Mask shaft = c.path(stroker.createStroke(curve));
    // A quadratic curve arrives at its end in the direction from its control point, so this
    // difference is the direction of the arrowhead. It is about (0.58, 0.81) once scaled to length
    // 1, which puts the tip near (20.8, 18.8).
    QPointF d = end - ctrl;
    d /= std::hypot(d.x(), d.y());
    const QPointF n(-d.y(), d.x());
    // The head begins 2.5 pixels before the end of the curve, so it overlaps the shaft and leaves
    // no gap.
    const QPointF tip = end + d * 4.0, back = end - d * 2.5;
    const Mask head = c.poly({tip, back + n * 4.5, back - n * 4.5});
    // Shaft and head are joined into one mask first, so no border runs between them.
    c.shape(shaft | head, kBlue, kNavy);
    return c.image();
}

QImage picFontColour() {
    Canvas c(32, 32);
    const Mask outer = c.poly({{13, 1}, {19, 1}, {27, 22}, {21, 22}, {19.3, 17}, {12.7, 17}, {11, 22}, {5, 22}});
    const Mask counter = c.poly({{14, 13}, {18, 13}, {16, 6.5}});
    // The counter is taken out of the mask instead of being painted white, so the hole in the
    // letter stays transparent.
    c.paint(outer - counter, kBlack);
    c.shape(c.box(3, 24, 26, 7), kRed, kBlack);
    return c.image();
}

QImage picHeading() {
    Canvas c(32, 32);
    const Mask h = c.box(6, 5, 6, 23) | c.box(20, 5, 6, 23) |
                   c.box(12, 14, 8, 5)
                   // Serifs top and bottom of both stems.
                   | c.box(4, 3, 10, 2) | c.box(18, 3, 10, 2) | c.box(4, 28, 10, 2) | c.box(18, 28, 10, 2);
    c.paint(h, kNavy);
    return c.image();
}

QImage picHorizontalLine() {
    Canvas c(32, 32);
    drawPage(c, 4, 1, 24, 30, 6);
    drawTextLines(c, 7, 12, {5, 8}, kGrey);
    drawTextLines(c, 7, 17, {11}, kGrey);
    drawTextLines(c, 7, 18, {21, 24}, kGrey);
    drawTextLines(c, 7, 11, {27}, kGrey);
    // The rule itself, standing out past both sides of the page.
    c.paint(c.box(1, 15, 30, 2), kBlack);
    // A shadow for the rule: one row below it and one column to the right, over columns 2 to 31
    // where the rule covers 1 to 30.
    c.paint(c.box(2, 17, 30, 1), kGrey);
    return c.image();
}

QImage picLink() {
    Canvas c(32, 32);
    auto ring = [&](double x1, double y1, double x2, double y2) {
        // Two capsules on the same axis, the narrow one cut from the wide one, leave a link with a
        // wall 3.8 pixels thick and an open middle.
        return c.capsule(x1, y1, x2, y2, 6.0) - c.capsule(x1, y1, x2, y2, 2.2);
    };
    const Mask lower = ring(7, 25, 14, 18);
    const Mask upper = ring(18, 14, 25, 7);
    c.shape(lower, kSilver, kBlack);
    c.shape(upper, kSilver, kBlack);
    // Lay the lower link back over the upper one on one side of the chain
    // only, so the two links pass through each other.
    const Mask side = c.where([](double x, double y) { return x + y < 32.0 && x > 10 && y > 10; });
    c.paint(lower & side, kSilver);
    // The border comes from the whole link and is cut to the area afterwards. Taking the edge of
    // the cut piece would draw a black line along the cut. Both links have their axis on x + y =
    // 32, so the area is the upper left half of the chain.
    c.paint(lower.edge() & side, kBlack);
    return c.image();
}

QImage picImage() {
    Canvas c(32, 32);
    const Mask frame = c.box(1, 4, 30, 24);
    c.paint(frame, kAqua);
    c.paint(c.disc(22.5, 10.5, 3.5), kYellow);
    const Mask far = c.poly({{2, 27}, {12, 12}, {18, 19}, {22, 15}, {31, 24}, {31, 28}, {2, 28}});
    c.paint(far & frame, kOlive);
    const Mask near = c.poly({{2, 22}, {9, 19}, {18, 23}, {26, 21}, {31, 22}, {31, 28}, {2, 28}});
    c.paint(near & frame, kGreen);
    // The frame comes last because the hills reach its right and bottom sides, column 30 and row
    // 27, and would otherwise cover the border there.
    c.paint(frame.edge(), kBlack);
    return c.image();
}

QImage picBulletList() {
    Canvas c(32, 32);
    for (int row : {7, 16, 25}) {
        // The row number is the border between two pixel rows: the bullet spans six rows around it
        // and five columns around column 6, and the two-row bar, starting at row - 1, is centred
        // on the same height.
        c.paint(c.disc(6.5, row, 2.9), kNavy);
        c.paint(c.box(11, row - 1, 18, 2), kBlack);
    }
    return c.image();
}

QImage picTable() {
    Canvas c(32, 32);
    const Mask table = c.box(2, 3, 28, 25);
    c.paint(table, kWhite);
    c.paint(c.box(2, 3, 28, 7), kSilver);
    Mask grid = table.edge();
    // The lines divide the table evenly: with the outer border on columns 2 and 29, dividers at 11
    // and 20 leave three columns of 8 pixels. Rows 9, 15 and 21 leave four rows of 5 between rows
    // 3 and 27. The line at row 9 also covers the last row of the silver heading.
    for (int x : {11, 20}) grid = grid | c.box(x, 3, 1, 25);
    for (int y : {9, 15, 21}) grid = grid | c.box(2, y, 28, 1);
    c.paint(grid, kBlack);
    return c.image();
}

QImage picLineBreak() {
    Canvas c(32, 32);
    const Mask down = c.box(23, 4, 4, 15);
    // Rows 15 to 18 are centred on y = 17, the height of the arrowhead's point.
    const Mask across = c.box(11, 15, 16, 4);
    const Mask head = c.poly({{3, 17}, {12, 9.5}, {12, 24.5}});
    c.shape(down | across | head, kNavy, kNavy);
    return c.image();
}

QImage picComment() {
    Canvas c(32, 32);
    const Mask bubble = c.roundedBox(1, 3, 30, 19, 6) | c.poly({{6, 18}, {17, 18}, {3, 30}});
    // Balloon and tail are one mask, so the border runs around both without crossing where they
    // meet.
    c.shape(bubble, kWhite, kBlack);
    const std::string s = "<!--";
    // The caption is 16 pixels wide, so it starts at column (32 - 16) / 2 = 8.
    c.paint(c.text(s, (32 - textWidth(s)) / 2, 9), kGreen);
    return c.image();
}

QImage picBold() {
    Canvas c(32, 32);
    // The minus binds more tightly than |, so the brackets are needed to cut both holes out of the
    // whole letter instead of out of its last part.
    const Mask ink = (c.box(6, 3, 6, 25) | c.roundedBox(6, 3, 16, 13, 6) | c.roundedBox(6, 14, 18, 14, 7)) -
                     c.roundedBox(12, 7, 5, 5, 2) - c.roundedBox(12, 16, 7, 8, 2.5);
    c.paint(ink, kBlack);
    return c.image();
}

QImage picUnderline() {
    Canvas c(32, 32);
    const Mask stems = c.box(6, 3, 6, 14) | c.box(20, 3, 6, 14);
    // The lower half of a ring that continues the stems: its outer radius 10 around x = 16 reaches
    // 6 and 26, and its inner radius 4 reaches 12 and 20, which are the stems' outer and inner
    // sides.
    const Mask bowl =
        (c.ellipse(16, 15, 10, 10) - c.ellipse(16, 15, 4, 5.5)) & c.where([](double, double y) { return y > 15; });
    c.paint(stems | bowl, kBlack);
    c.paint(c.box(4, 28, 24, 2), kBlack);
    return c.image();
}

QImage picItalic() {
    Canvas c(32, 32);
    const Mask ink = c.poly({{14, 3}, {27, 3}, {26.2, 6}, {13.2, 6}})       // top serif
                     | c.poly({{18, 5}, {23, 5}, {16, 27}, {11, 27}})       // stem
                     | c.poly({{6.8, 26}, {19.8, 26}, {19, 29}, {6, 29}});  // bottom serif
    c.paint(ink, kBlack);
    return c.image();
}

QImage picCentre() {
    Canvas c(32, 32);
    const int widths[] = {26, 16, 22, 12, 20};
    int row = 4;
    for (int w : widths) {
        // The widths are even, so each bar is exactly centred: 26 pixels start at column 3 and end
        // at column 28, leaving three free on either side.
        c.paint(c.box(16 - w / 2, row, w, 2), kBlack);
        row += 5;
    }
    return c.image();
}

// ---------------------------------------------------------------- standard fallbacks

QImage stdNew() {
    Canvas c(32, 32);
    drawPage(c, 7, 2, 21, 28, 7);
    // A sparkle: something fresh.
    const Mask star = c.box(5, 1, 1, 9) | c.box(1, 5, 9, 1) | c.line(3, 3, 7, 7) | c.line(7, 3, 3, 7);
    c.paint(star, kOlive);
    // Each yellow arm is one pixel shorter at both ends than the olive one below it, rows 2 to 8
    // against 1 to 9, so the tips stay olive.
    c.paint(c.box(4, 4, 3, 3) | c.box(5, 2, 1, 7) | c.box(2, 5, 7, 1), kYellow);
    return c.image();
}

QImage stdOpen() {
    Canvas c(32, 32);
    const Mask back = c.poly({{1, 5}, {10, 5}, {13, 8}, {27, 8}, {27, 28}, {1, 28}});
    c.shape(back, kOlive, kBlack);
    // A sheet peeking out of the folder.
    const Mask sheet = c.box(5, 10, 19, 8);
    c.shape(sheet, kWhite, kBlack);
    const Mask front = c.poly({{7, 14}, {31, 14}, {26, 28}, {1, 28}});
    // Painted from back to front: this flap begins at row 14 and hides most of the sheet below
    // that, leaving rows 10 to 13 to peek out.
    c.shape(front, kYellow, kBlack);
    return c.image();
}

QImage stdSave() {
    Canvas c(32, 32);
    const Mask body = c.poly({{3, 3}, {26, 3}, {29, 6}, {29, 29}, {3, 29}});
    c.shape(body, kNavy, kBlack);
    const Mask shutter = c.box(9, 3, 15, 10);
    c.shape(shutter, kSilver, kBlack);
    c.paint(c.box(18, 5, 3, 6), kNavy);
    // The label ends on row 28, the last row of the body, and the shutter starts on row 3, the
    // first, so their black borders merge with the outline.
    const Mask label = c.box(7, 16, 19, 13);
    c.shape(label, kWhite, kBlack);
    drawTextLines(c, 9, 15, {19, 22, 25}, kBlue);
    return c.image();
}

QImage stdDelete() {
    Canvas c(32, 32);
    drawPage(c, 3, 1, 20, 27, 6);
    drawTextLines(c, 6, 10, {5, 8}, kGrey);
    drawTextLines(c, 6, 13, {11, 14, 17}, kGrey);
    const Mask cross = c.capsule(14, 14, 28, 28, 2.3) | c.capsule(28, 14, 14, 28, 2.3);
    // Clears a ring one pixel wide around the cross, so that it stands apart from the page. The
    // page has to be drawn before this.
    c.paint(cross.grown() - cross, kClear);
    c.shape(cross, kRed, kMaroon);
    return c.image();
}

QImage stdCut() {
    Canvas c(32, 32);
    // Two blades crossing at the pivot, handles below.
    const QPointF pivot(16, 16);
    const Mask left = c.poly({{9, 1}, {11, 1}, {18, 16}, {21, 21}, {19, 22}, {14, 17}});
    const Mask right = c.poly({{21, 1}, {23, 1}, {18, 17}, {13, 22}, {11, 21}, {14, 16}});
    c.shape(left, kSilver, kBlack);
    c.shape(right, kSilver, kBlack);
    // The right blade was painted over the left one. Redrawing this part of the left blade's
    // border keeps its upper half outlined where the two overlap.
    c.paint(left.edge() & c.where([](double x, double y) { return y < 16 && x < 16; }), kBlack);
    c.paint(c.disc(pivot.x(), pivot.y(), 1.3), kBlack);
    auto handle = [&](double cx, double cy) {
        // The hole is not part of the mask, so whatever lies behind the handle shows through it.
        const Mask ring = c.disc(cx, cy, 5.0) - c.disc(cx, cy, 2.4);
        c.shape(ring, kRed, kBlack);
    };
    handle(10, 25.5);
    handle(22, 25.5);
    return c.image();
}

QImage stdCopy() {
    Canvas c(32, 32);
    drawPage(c, 2, 1, 17, 22, 5);
    drawTextLines(c, 5, 8, {5, 8, 11}, kGrey);
    drawPage(c, 13, 9, 17, 22, 5);
    // This line is shorter because of the fold: the page's crease is at column 24 and the text
    // stops at 23. The lines below the fold, which ends at row 14, may run on to column 26. The
    // other pages shorten their upper lines likewise.
    drawTextLines(c, 16, 8, {13}, kGrey);
    drawTextLines(c, 16, 11, {16, 19, 22, 25}, kGrey);
    return c.image();
}

QImage stdPaste() {
    Canvas c(32, 32);
    const Mask board = c.roundedBox(2, 4, 22, 27, 2);
    c.shape(board, kOlive, kBlack);
    const Mask clip = c.box(8, 2, 10, 6);
    c.shape(clip, kSilver, kBlack);
    c.paint(c.box(11, 2, 4, 2), kBlack);
    drawPage(c, 13, 11, 17, 20, 5);
    drawTextLines(c, 16, 8, {15}, kGrey);
    drawTextLines(c, 16, 11, {18, 21, 24, 27}, kGrey);
    return c.image();
}

QImage stdFind() {
    Canvas c(32, 32);
    drawMagnifier(c, 12.5, 12.5, 9.5, 28.5, 2.6);
    return c.image();
}

QImage stdReplace() {
    Canvas c(32, 32);
    c.paint(c.text("ABC", 1, 2), kNavy);
    // A red wavy underline under the word.
    Mask wave = c.none();
    // The row changes every two columns: column 1 is on row 11, 2 and 3 on row 12, 4 and 5 on row
    // 11 again. The wave ends at column 17, as wide as "ABC" in the pixel font.
    for (int x = 1; x <= 17; ++x) wave.set(x, (x % 4 == 0 || x % 4 == 1) ? 11 : 12);
    c.paint(wave, kRed);
    drawMagnifier(c, 18.5, 19.5, 7.5, 29.5, 2.2);
    return c.image();
}

QImage stdHelp() {
    Canvas c(32, 32);
    c.shape(c.disc(16, 16, 15), kBlue, kNavy);
    // A ring without its lower left quarter, which gives the bow of the question mark; the stem
    // and the dot are added below.
    const Mask hook = (c.disc(16, 11.5, 6.5) - c.disc(16, 11.5, 3.3)) &
                      c.where([](double x, double y) { return y < 11.5 || x > 16; });
    const Mask mark = hook | c.box(14, 15, 4, 6) | c.disc(16, 25, 2.0);
    c.paint(mark, kWhite);
    return c.image();
}

// ---------------------------------------------------------------- frame layouts

// The colours of the Custom Framing window's five panels (its labels use them
// too), the only pictures with colours outside the sixteen.
const QColor kPanelTop(0, 255, 0);
const QColor kPanelCentre(0, 0, 153);
const QColor kPanelBottom(153, 0, 0);
const QColor kPanelLeft(115, 0, 115);
const QColor kPanelRight(255, 0, 0);
// usesOnlyPalette() accepts these in any picture, not just in the frame layouts.
const QColor kPanelColours[] = {kPanelTop, kPanelCentre, kPanelBottom, kPanelLeft, kPanelRight};

// Neighbouring panes share their border: one ends at x1 = 16 and the next starts at x0 = 16, so at
// full size a single black line separates them.
struct Pane {
    int x0, y0, x1, y1;  // inclusive pixel bounds on the 50 x 50 drawing, borders included
    QColor colour;
};

// The layout's panes in their colours, outlined in black. Pressed, the same
// drawing sits smaller inside a white border with black marks at its corners.
QImage frameLayout(const std::vector<Pane>& panes, bool pressed) {
    Canvas c(50, 50, kWhite);
    const int inset = pressed ? 5 : 0;
    // Maps the 50-pixel drawing onto the space inside the inset; adding 25 rounds to the nearest
    // pixel. Without an inset every value stays as it is. With an inset of 5, 16 becomes 5 + (640
    // + 25) / 50 = 18 and 50 becomes 45.
    const auto at = [inset](int v) { return inset + (v * (50 - 2 * inset) + 25) / 50; };
    Mask lines = c.none();
    for (const Pane& p : panes) {
        const int x0 = at(p.x0), y0 = at(p.y0);
        // The bounds are inclusive, so the far side is mapped from x1 + 1 and y1 + 1. The middle
        // pane of layout A, 16 to 33, is 18 pixels wide at full size; pressed, it runs from 18 up
        // to but not including 32, which makes 14.
        const Mask r = c.box(x0, y0, at(p.x1 + 1) - x0, at(p.y1 + 1) - y0);
        c.paint(r, p.colour);
        // Borders are collected and painted after all the fills, since the next pane's fill would
        // cover the line it shares with this one.
        lines = lines | r.edge();
    }
    c.paint(lines, kBlack);
    if (pressed) {
        Mask marks = c.none();
        // 0 and 44 are where the six-pixel arms start, 0 and 48 where their two-pixel thickness
        // starts. Each corner gets one flat and one upright arm, forming an L outside the inset
        // drawing.
        for (int x : {0, 44})
            for (int y : {0, 44}) marks = marks | c.box(x, y == 0 ? 0 : 48, 6, 2) | c.box(x == 0 ? 0 : 48, y, 2, 6);
        c.paint(marks, kBlack);
    }
    return c.image();
}

// Layout A: panel 1 across the top, panels 4, 2 and 5 side by side, panel 3 across the bottom.
const std::vector<Pane> kRowsLayout = {
    {0, 0, 49, 12, kPanelTop},     {0, 12, 16, 37, kPanelLeft},   {16, 12, 33, 37, kPanelCentre},
    {33, 12, 49, 37, kPanelRight}, {0, 37, 49, 49, kPanelBottom},
};
// Layout B: panels 4 and 5 down the sides, panels 1, 2 and 3 stacked between them.
const std::vector<Pane> kColumnsLayout = {
    {0, 0, 12, 49, kPanelLeft},     {12, 0, 37, 16, kPanelTop},   {12, 16, 37, 33, kPanelCentre},
    {12, 33, 37, 49, kPanelBottom}, {37, 0, 49, 49, kPanelRight},
};

// These four wrappers fix the arguments, because the table in pictures() needs functions that take
// none.
QImage layoutRows() { return frameLayout(kRowsLayout, false); }
QImage layoutColumns() { return frameLayout(kColumnsLayout, false); }
QImage layoutRowsOn() { return frameLayout(kRowsLayout, true); }
QImage layoutColumnsOn() { return frameLayout(kColumnsLayout, true); }

// ---------------------------------------------------------------- the rest

QImage placeholder() {
    Canvas c(50, 50, kWhite);
    const std::string s = "GIF";
    const int scale = 3;
    // The text is 45 × 21 pixels, so it starts at (50 - 45) / 2 + 1 = 3 and at (50 - 21) / 2 = 14.
    // The cross is painted afterwards and runs over it.
    c.paint(c.text(s, (50 - textWidth(s, scale)) / 2 + 1, (50 - kGlyphHeight * scale) / 2, scale), kRed);
    const Mask cross = c.capsule(0, 0, 50, 50, 1.6) | c.capsule(50, 0, 0, 50, 1.6);
    c.paint(cross, kBlack);
    c.paint(c.box(0, 0, 50, 50).edge(), kBlack);
    return c.image();
}

// A pencil lying from `tip` towards `towards`, `length` long and `half` wide
// either side of its axis.
void drawPencil(Canvas& c, QPointF tip, QPointF towards, double length, double half, double cone, bool halo) {
    // towards gives a direction only; length decides where the pencil ends. The two points must
    // differ, or the division below has no valid result.
    QPointF d = towards - tip;
    d /= std::hypot(d.x(), d.y());
    const QPointF n(-d.y(), d.x());
    // Pencil coordinates: u runs along the axis from the tip, v across it. For the 32-pixel icon
    // the direction is about (0.71, -0.71), so at(20, 0), the middle of the rubber's end, is near
    // (26.6, 15.4).
    auto at = [&](double u, double v) { return tip + d * u + n * v; };
    const Mask wood = c.poly({at(0, 0), at(cone, half), at(cone, -half)});
    const Mask lead = c.poly({at(-0.5, 0), at(cone * 0.45, half * 0.45), at(cone * 0.45, -half * 0.45)});
    const Mask body = c.poly({at(cone, half), at(length - 3, half), at(length - 3, -half), at(cone, -half)});
    const Mask rubber = c.poly({at(length - 3, half), at(length, half), at(length, -half), at(length - 3, -half)});
    const Mask all = wood | body | rubber;
    // Clears a ring around the pencil so that it stands off the page. Nothing inside the pencil is
    // touched.
    if (halo) c.paint(all.grown() - all, kClear);
    c.paint(wood, kSilver);
    c.paint(body, kYellow);
    c.paint(rubber, kFuchsia);
    c.paint(all.edge(), kBlack);
    // The lead begins half a pixel before the tip, so it is cut to the pencil's mask. Painted
    // after the outline, it makes the tip solid black.
    c.paint(lead & all, kBlack);
}

QImage appIcon32() {
    Canvas c(32, 32);
    drawPage(c, 2, 1, 22, 29, 7);
    const Mask tags = c.capsule(11, 9, 7, 13, 1.1) | c.capsule(7, 13, 11, 17, 1.1) | c.capsule(15, 9, 19, 13, 1.1) |
                      c.capsule(19, 13, 15, 17, 1.1);
    c.paint(tags, kRed);
    drawPencil(c, QPointF(12.5, 29.5), QPointF(30, 12), 20, 2.8, 5, true);
    return c.image();
}

QImage appIcon16() {
    Canvas c(16, 16);
    drawPage(c, 1, 0, 11, 15, 4);
    Mask tags = c.none();
    for (auto [x, y] : {std::pair{4, 5}, {3, 6}, {2, 7}, {3, 8}, {4, 9}, {7, 5}, {8, 6}, {9, 7}, {8, 8}, {7, 9}})
        tags.set(x, y);
    c.paint(tags, kRed);
    // No halo at this size: the page's pixels run right up to the pencil's outline.
    drawPencil(c, QPointF(6.5, 15.5), QPointF(16, 6), 11, 1.6, 3, false);
    return c.image();
}

// ---------------------------------------------------------------- desktop icons

// The program's icon for the desktop (menus, docks, file managers) at any
// size: the same page, tags and pencil as the pixel-art icons, as smooth
// shapes on a 256-unit square. Each shape is drawn as it stands into the PNGs
// and written as it stands into the SVG, so the two never drift apart.
struct IconShape {
    QPainterPath path;
    QColor fill;  // kClear: an open line, only stroked
    QColor stroke;
    // In units of the 256-unit square, so it shrinks with the icon: a width of 8 is 1.5 pixels in
    // the 48-pixel icon.
    double strokeWidth = 0;
};

QPainterPath polygonPath(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

std::vector<IconShape> desktopIconShapes() {
    // The order of the list is the stacking order, from back to front, in both desktopIcon() and
    // desktopIconSvg(). The pencil therefore has to stay after the sheet and the tag, and the lead
    // after the wood.
    std::vector<IconShape> shapes;
    const double left = 30, top = 12, right = 190, bottom = 244, fold = 48;
    // The sheet with its top right corner folded down.
    shapes.push_back(
        {polygonPath({{left, top}, {right - fold, top}, {right, top + fold}, {right, bottom}, {left, bottom}}), kWhite,
         kBlack, 8});
    shapes.push_back(
        {polygonPath({{right - fold, top}, {right, top + fold}, {right - fold, top + fold}}), kSilver, kBlack, 8});
    // A tag's two angle brackets.
    QPainterPath angles;
    angles.moveTo(92, 70);
    angles.lineTo(60, 102);
    angles.lineTo(92, 134);
    angles.moveTo(128, 70);
    angles.lineTo(160, 102);
    angles.lineTo(128, 134);
    // Two open lines in one path. Filling it would colour the triangles inside the brackets, hence
    // kClear, which both outputs take as no fill.
    shapes.push_back({angles, kClear, kRed, 18});
    // The pencil, from its tip at the lower left up to its rubber.
    const QPointF tip(96, 236), towards(246, 90);
    QPointF d = towards - tip;
    d /= std::hypot(d.x(), d.y());
    const QPointF n(-d.y(), d.x());
    auto at = [&](double u, double v) { return tip + d * u + n * v; };
    const double length = 170, half = 22, cone = 40;
    shapes.push_back({polygonPath({at(cone, half), at(length - 24, half), at(length - 24, -half), at(cone, -half)}),
                      kYellow, kBlack, 7});
    shapes.push_back({polygonPath({at(length - 24, half), at(length, half), at(length, -half), at(length - 24, -half)}),
                      kFuchsia, kBlack, 7});
    shapes.push_back({polygonPath({at(0, 0), at(cone, half), at(cone, -half)}), kSilver, kBlack, 7});
    shapes.push_back(
        {polygonPath({at(0, 0), at(cone * 0.4, half * 0.4), at(cone * 0.4, -half * 0.4)}), kBlack, kBlack, 4});
    return shapes;
}

QImage desktopIcon(int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Scales positions and pen widths together, so the shapes keep their proportions at each size.
    // Smooth edges blend colours, which is why these images cannot pass usesOnlyPalette(), and
    // main() does not put them through it.
    p.scale(size / 256.0, size / 256.0);
    for (const IconShape& s : desktopIconShapes()) {
        p.setPen(QPen(s.stroke, s.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(s.fill.alpha() ? QBrush(s.fill) : QBrush(Qt::NoBrush));
        p.drawPath(s.path);
    }
    return img;
}

QString svgPathData(const QPainterPath& path, bool closed) {
    QString d;
    // Two fixed decimals with a point, whatever the system's locale, as SVG requires. The sheet's
    // path begins "M30.00 12.00 L142.00 12.00".
    auto num = [](double v) { return QString::number(v, 'f', 2); };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            d += QStringLiteral("M%1 %2 ").arg(num(e.x), num(e.y));
        } else if (e.isLineTo()) {
            d += QStringLiteral("L%1 %2 ").arg(num(e.x), num(e.y));
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            // Qt stores a cubic curve as three elements: the first control point, the second, and
            // the end point. The two that follow are read here and then skipped, and the condition
            // above keeps the reading within the path.
            const QPainterPath::Element c2 = path.elementAt(i + 1), to = path.elementAt(i + 2);
            d += QStringLiteral("C%1 %2 %3 %4 %5 %6 ")
                     .arg(num(e.x), num(e.y), num(c2.x), num(c2.y), num(to.x), num(to.y));
            i += 2;
        }
    }
    // Z joins the last point to the first, so that a filled outline has a proper corner there.
    // Open lines must not get it.
    return closed ? d.trimmed() + QStringLiteral(" Z") : d.trimmed();
}

QString desktopIconSvg() {
    QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<!-- Generated by tools/drawpictures; redraw rather than edit. -->\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                                 "viewBox=\"0 0 256 256\">\n");
    for (const IconShape& s : desktopIconShapes()) {
        const bool filled = s.fill.alpha() != 0;
        svg += QStringLiteral("  <path d=\"%1\" fill=\"%2\" stroke=\"%3\" stroke-width=\"%4\" "
                              "stroke-linejoin=\"round\" stroke-linecap=\"round\"/>\n")
                   .arg(svgPathData(s.path, filled), filled ? s.fill.name() : QStringLiteral("none"), s.stroke.name())
                   .arg(s.strokeWidth);
    }
    return svg + QStringLiteral("</svg>\n");
}

// The hicolor theme's sizes: the pixel-art icons where they exist, the smooth
// icon elsewhere, and the SVG for any other size.
bool writeDesktopIcons(const QString& dir) {
    const QString folder = dir + QStringLiteral("/icons");
    if (!QDir().mkpath(folder)) return false;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // Sizes 16 and 32 use the pixel-art drawings; the other six are scaled from the smooth
        // shapes.
        const QImage img = size == 16 ? appIcon16() : size == 32 ? appIcon32() : desktopIcon(size);
        if (!img.save(folder + QStringLiteral("/orvel-%1.png").arg(size), "PNG")) return false;
    }
    QFile f(folder + QStringLiteral("/orvel.svg"));
    const QByteArray bytes = desktopIconSvg().toUtf8();
    // Nothing is written unless the file opened, and a write that stored fewer bytes than asked
    // counts as a failure.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// ---------------------------------------------------------------- output

struct Picture {
    const char* file;  // relative to the output folder
    // The size the drawing must have. It is not passed to draw(); main() compares it with the
    // result and stops if they differ.
    int width, height;
    std::function<QImage()> draw;
};

// One table drives three things: what main() draws and writes, what writeQrc() lists, and the
// labels in contactSheet(). Labels are matched by position, so the images have to stay in this
// order.
const std::vector<Picture>& pictures() {
    static const std::vector<Picture> all = {
        {"toolbar/pic00.png", 32, 32, picTransfer},
        {"toolbar/pic01.png", 32, 32, picViewAsWebPage},
        {"toolbar/pic02.png", 32, 32, picJumpToLink},
        {"toolbar/pic03.png", 32, 32, picFontColour},
        {"toolbar/pic04.png", 32, 32, picHeading},
        {"toolbar/pic05.png", 32, 32, picHorizontalLine},
        {"toolbar/pic06.png", 32, 32, picLink},
        {"toolbar/pic07.png", 32, 32, picImage},
        {"toolbar/pic08.png", 32, 32, picBulletList},
        {"toolbar/pic09.png", 32, 32, picTable},
        {"toolbar/pic10.png", 32, 32, picLineBreak},
        {"toolbar/pic11.png", 32, 32, picComment},
        {"toolbar/pic12.png", 32, 32, picBold},
        {"toolbar/pic13.png", 32, 32, picUnderline},
        {"toolbar/pic14.png", 32, 32, picItalic},
        {"toolbar/pic15.png", 32, 32, picCentre},
        {"standard/new.png", 32, 32, stdNew},
        {"standard/open.png", 32, 32, stdOpen},
        {"standard/save.png", 32, 32, stdSave},
        {"standard/delete.png", 32, 32, stdDelete},
        {"standard/cut.png", 32, 32, stdCut},
        {"standard/copy.png", 32, 32, stdCopy},
        {"standard/paste.png", 32, 32, stdPaste},
        {"standard/find.png", 32, 32, stdFind},
        {"standard/replace.png", 32, 32, stdReplace},
        {"standard/help.png", 32, 32, stdHelp},
        {"frames/layout42.png", 50, 50, layoutRows},
        {"frames/layout43.png", 50, 50, layoutColumns},
        {"frames/layout44.png", 50, 50, layoutRowsOn},
        {"frames/layout45.png", 50, 50, layoutColumnsOn},
        {"placeholder46.png", 50, 50, placeholder},
        {"orvel16.png", 16, 16, appIcon16},
        {"orvel32.png", 32, 32, appIcon32},
    };
    return all;
}

// Every pixel must be fully transparent, one of the sixteen colours or a panel colour.
bool usesOnlyPalette(const QImage& img, QString* why) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = img.pixel(x, y);
            if (qAlpha(px) == 0) continue;
            // Partly transparent pixels fail here, whatever their colour; this is how a smoothed
            // edge would be noticed.
            bool ok = qAlpha(px) == 255;
            if (ok) {
                ok = false;
                for (const QColor& c : kPalette) ok = ok || c.rgb() == (px | 0xff000000u);
                for (const QColor& c : kPanelColours) ok = ok || c.rgb() == (px | 0xff000000u);
            }
            if (!ok) {
                *why = QStringLiteral("pixel %1,%2 is #%3").arg(x).arg(y).arg(px, 8, 16, QLatin1Char('0'));
                // Stops at the first bad pixel; why is filled in only in this case.
                return false;
            }
        }
    return true;
}

bool writeQrc(const QString& dir) {
    QString text = QStringLiteral("<!DOCTYPE RCC>\n<!-- Generated by tools/drawpictures; redraw rather than edit. -->\n"
                                  "<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n");
    // Names are relative to the output folder, where resources.qrc itself is placed. The files in
    // the icons folder are not listed.
    for (const Picture& p : pictures())
        text += QStringLiteral("    <file>%1</file>\n").arg(QString::fromLatin1(p.file));
    text += QStringLiteral("</qresource>\n</RCC>\n");
    QFile f(dir + QStringLiteral("/resources.qrc"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(text.toUtf8()) == text.toUtf8().size();
}

// All pictures at 4× on a checkerboard (to show transparency), each with a
// real-size copy on white and on silver beside it.
QImage contactSheet(const std::vector<QImage>& images) {
    // Cells are sized for the largest pictures, 50 × 50: 200 pixels enlarged, plus room for the
    // copies at the right and the label below. That makes 290 × 240.
    const int zoom = 4, cellW = 50 * zoom + 90, cellH = 50 * zoom + 40, cols = 5;
    // Rounds up: 33 pictures in 5 columns give (33 + 4) / 5 = 7 rows.
    const int rows = int(images.size() + cols - 1) / cols;
    QImage sheet(cols * cellW, rows * cellH, QImage::Format_ARGB32);
    sheet.fill(QColor(90, 90, 90));
    QPainter p(&sheet);
    for (size_t i = 0; i < images.size(); ++i) {
        const QImage& img = images[i];
        const int ox = int(i % cols) * cellW + 10, oy = int(i / cols) * cellH + 10;
        const QRect big(ox, oy, img.width() * zoom, img.height() * zoom);
        // Squares of 8 cover two picture pixels each way. The enlarged sizes 64, 128 and 200 are
        // all multiples of 8, so the pattern ends exactly at the picture's side.
        for (int y = 0; y < big.height(); y += 8)
            for (int x = 0; x < big.width(); x += 8)
                p.fillRect(big.x() + x, big.y() + y, 8, 8,
                           ((x + y) / 8) % 2 ? QColor(220, 220, 220) : QColor(250, 250, 250));
        p.drawImage(big, img);
        // right() is the last column inside the rectangle, so the copies start after a gap of nine
        // pixels.
        const int sx = big.right() + 10;
        p.fillRect(sx - 2, oy - 2, img.width() + 4, img.height() + 4, Qt::white);
        p.drawImage(sx, oy, img);
        p.fillRect(sx - 2, oy + 58, img.width() + 4, img.height() + 4, kSilver);
        p.drawImage(sx, oy + 60, img);
        p.setPen(Qt::white);
        // Takes the name from the table by index, so images must not hold more entries than
        // pictures().
        p.drawText(ox, oy + 50 * zoom + 22, QString::fromLatin1(pictures()[i].file));
    }
    return sheet;
}

}  // namespace

int main(int argc, char** argv) {
    // Needed before contactSheet() can draw text, since Qt's fonts depend on the application
    // object.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString outDir, sheetFile;
    for (int i = 0; i < args.size(); ++i) {
        // Without a file name after it, --sheet falls through to the usage message, and so does a
        // second folder name. Wrong usage ends with 2, a failed drawing or write with 1.
        if (args[i] == QLatin1String("--sheet") && i + 1 < args.size())
            sheetFile = args[++i];
        else if (outDir.isEmpty() && !args[i].startsWith(QLatin1Char('-')))
            outDir = args[i];
        else {
            std::fprintf(stderr, "usage: drawpictures OUTDIR [--sheet FILE]\n");
            return 2;
        }
    }
    if (outDir.isEmpty()) {
        std::fprintf(stderr, "usage: drawpictures OUTDIR [--sheet FILE]\n");
        return 2;
    }

    std::vector<QImage> drawn;
    for (const Picture& pic : pictures()) {
        const QImage img = pic.draw();
        const QString path = outDir + QLatin1Char('/') + QString::fromLatin1(pic.file);
        QString why;
        if (img.width() != pic.width || img.height() != pic.height) {
            std::fprintf(stderr, "%s: drawn at the wrong size\n", pic.file);
            return 1;
        }
        // Size and colours are checked before saving, so a picture that fails is not written;
        // those before it in the table are already on disk.
        if (!usesOnlyPalette(img, &why)) {
            std::fprintf(stderr, "%s: %s\n", pic.file, qPrintable(why));
            return 1;
        }
        // Creates the picture's own subfolder, such as toolbar, and the output folder with it. A
        // folder that already exists is no failure.
        if (!QDir().mkpath(QFileInfo(path).path()) || !img.save(path, "PNG")) {
            std::fprintf(stderr, "%s: cannot write\n", qPrintable(path));
            return 1;
        }
        drawn.push_back(img);
    }
    if (!writeDesktopIcons(outDir)) {
        std::fprintf(stderr, "%s/icons: cannot write\n", qPrintable(outDir));
        return 1;
    }
    if (!writeQrc(outDir)) {
        std::fprintf(stderr, "%s/resources.qrc: cannot write\n", qPrintable(outDir));
        return 1;
    }
    if (!sheetFile.isEmpty() && !contactSheet(drawn).save(sheetFile, "PNG")) {
        std::fprintf(stderr, "%s: cannot write\n", qPrintable(sheetFile));
        return 1;
    }
    // Counts the table's pictures; the desktop icons are not included.
    std::printf("%zu pictures written to %s\n", drawn.size(), qPrintable(outDir));
    return 0;
}
