// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the image, bullet list, media and table commands, each from its options record.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace authoring {

// --- Image ---------------------------------------------------------------

// What the "Insert Image" dialog holds; number fields as typed.
struct ImageTagOptions {
    std::string image;  // the picture relative to the document
    std::string alt;
    int border = 0;  // 0 to 6
    std::string hspace;
    std::string vspace;
    std::string width;
    std::string height;
    std::string alignment;  // the chosen item, e.g. "Align = \"LEFT\""
};
// "<IMG SRC=\"...\" " with ALT only when given, HSPACE and VSPACE only when
// other than 0, WIDTH and HEIGHT only when both are above 0.
std::string imageTag(const ImageTagOptions& options);

// --- Bullet list ---------------------------------------------------------

struct BulletOptions {
    bool useCustom = false;  // "Use Custom Bullet"
    std::string picture;     // the custom picture relative to the document; empty while none was loaded
    bool frame = false;      // "Frame Bullet Icon": the BORDER value
    std::string text;        // written as ALT
};

struct BulletInsertion {
    std::string text;
    // True: the text goes in front of the selection, which stays; false: it replaces the selection.
    bool beforeSelection = false;
};

// Picture bullets need a picture: while none was loaded, "Use Custom Bullet"
// gives the plain bullets.
bool usesPictureBullets(const BulletOptions& options);

// "List": six picture lines, or the selection's first six lines as items of a "<UL>".
BulletInsertion bulletList(const BulletOptions& options, std::string_view selection);
// "Item": one picture line before the selection, or the selection as one "<LI>".
BulletInsertion bulletItem(const BulletOptions& options, std::string_view selection);

// --- Music or Movie --------------------------------------------------------

// Where the media tag goes: after the line end that follows the first "<BODY"
// (else "<body"), or, without a body tag, the first "</HEAD>" (else "</head>");
// 0 when no line end follows the tag found; nothing when neither tag is there.
std::optional<std::size_t> mediaInsertPoint(std::string_view text);
// "<EMBED SRC=\"name\" AUTOSTART=TRUE LOOP=TRUE VOLUME=60 HIDDEN=TRUE>"
std::string mediaTag(std::string_view name);

// --- Table ---------------------------------------------------------------

// What the "Table Settings" dialog holds; the number boxes as typed.
struct TableOptions {
    std::string rows;
    std::string columns;
    std::string padding;
    std::string spacing;
    std::string framing;
    bool heading = false;
    bool bold = false;
    bool underline = false;
};

// The number a box's text stands for: an optional sign and the digits that
// follow (blanks around ignored); 0 when it holds no number ("", "abc").
// Nothing when the number is too large to hold.
std::optional<long long> boxNumber(std::string_view text);

// The most cells a table takes, its heading row included; a row without cells
// counts as one, since it still costs its line. Larger tables are refused
// rather than building megabytes of text (a cell costs up to some twenty bytes).
inline constexpr long long mostTableCells = 100000;

// The cells the table would have, as counted against mostTableCells; nothing
// when the boxes give numbers too large to hold.
std::optional<long long> tableCells(const TableOptions& options);

// True when the table the boxes give is within mostTableCells.
bool tableSizeAccepted(const TableOptions& options);

// The table: the attributes as typed, a heading row when asked for, R rows of
// C cells numbered row then column. Rows and columns of 0 or less give none.
// Call only with tableSizeAccepted.
std::string tableText(const TableOptions& options);

}  // namespace authoring
