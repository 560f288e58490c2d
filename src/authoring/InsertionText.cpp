// SPDX-License-Identifier: GPL-3.0-or-later
// Image tags, bullet lists, the media tag's place and table texts.
#include "authoring/InsertionText.h"

#include <algorithm>
#include <limits>

#include "authoring/LinkText.h"
#include "common/TextSearch.h"

namespace authoring {

using common::textsearch::none;

// Builds the markup for images, bullet lists, media and tables from option records and plain
// strings, without touching a page or dialog. The bullet functions also tell the caller whether
// the text replaces the selection, and mediaInsertPoint yields only an offset at which the caller
// puts the media tag. For tables, boxNumber reads the typed boxes for both the size check and the
// text. tableSizeAccepted has to come before tableText, whose loops run to whatever counts the
// boxes give.
std::string imageTag(const ImageTagOptions& o) {
    std::string tag = "<IMG SRC=\"" + o.image + "\" ";
    if (!o.alt.empty()) tag += " ALT = \"" + o.alt + "\" ";
    tag += "BORDER = " + std::to_string(o.border) + " ";
    if (holdsPositiveNumber(o.hspace)) tag += "HSPACE = " + o.hspace + " ";
    if (holdsPositiveNumber(o.vspace)) tag += "VSPACE = " + o.vspace + " ";
    if (holdsPositiveNumber(o.width) && holdsPositiveNumber(o.height))
        tag += "WIDTH = " + o.width + " " + "HEIGHT = " + o.height + " ";
    tag += o.alignment;
    tag += ">";
    return tag;
}

bool usesPictureBullets(const BulletOptions& o) { return o.useCustom && !o.picture.empty(); }

namespace {

constexpr int bulletsInList = 6;

// A list needs the line end to separate its six lines; a single item omits it so that the
// selection follows on the same line.
std::string pictureBulletLine(const BulletOptions& o, bool endLine) {
    std::string line = "<IMG SRC=\"" + o.picture + "\" ";
    if (!o.text.empty()) line += "ALT = \"" + o.text + "\" ";
    line += "BORDER = ";
    line += o.frame ? "1" : "0";
    line += " WIDTH = 24 HEIGHT = 24 ALIGN=\"TOP\"> - <BR><BR>";
    if (endLine) line += "\n";
    return line;
}

}  // namespace

BulletInsertion bulletList(const BulletOptions& o, std::string_view selection) {
    if (usesPictureBullets(o)) {
        const std::string line = pictureBulletLine(o, true);
        std::string text;
        for (int k = 0; k < bulletsInList; ++k) text += line;
        return {text, false};
    }
    // The first six lines that end in "\n" become items; text after the last
    // of them stays outside the items, in front of the empty ones that fill the
    // list up to six.
    std::string items;
    std::size_t p = 0;
    int made = 0;
    // The counter outlives this loop because the filling loop below continues from it. For "a\nb"
    // one item is made from "a", "b" follows outside the items, and five empty items complete the
    // six.
    for (; made < bulletsInList; ++made) {
        const std::size_t n = selection.find('\n', p);
        if (n == std::string_view::npos) break;
        items += "<LI>";
        items += selection.substr(p, n - p);
        items += "</LI>\n";
        p = n + 1;
    }
    // When the selection ends in a line end, p equals its size and this adds nothing. Of eight
    // complete lines, the last two are added here unmarked, after the six items.
    items += selection.substr(p);
    for (; made < bulletsInList; ++made) items += "<LI></LI>\n";
    return {"<UL>\n" + items + "</UL>\n", false};
}

BulletInsertion bulletItem(const BulletOptions& o, std::string_view selection) {
    if (usesPictureBullets(o)) return {pictureBulletLine(o, false), true};
    std::string text = "<LI>";
    text += selection;
    text += "</LI>\n";
    return {text, false};
}

std::optional<std::size_t> mediaInsertPoint(std::string_view text) {
    std::size_t tag = common::textsearch::findUpperElseLower(text, "<BODY", "<body", 0);
    if (tag == none) tag = common::textsearch::findUpperElseLower(text, "</HEAD>", "</head>", 0);
    if (tag == none) return std::nullopt;
    // In "<HTML>\n<BODY>\nHi" the tag is at 7 and the next line end at 13, so the result is 14,
    // the start of the following line.
    const std::size_t lineEnd = common::textsearch::find(text, "\n", tag);
    return lineEnd == none ? 0 : lineEnd + 1;
}

std::string mediaTag(std::string_view name) {
    return "<EMBED SRC=\"" + std::string(name) + "\" AUTOSTART=TRUE LOOP=TRUE VOLUME=60 HIDDEN=TRUE>";
}

std::optional<long long> boxNumber(std::string_view text) {
    std::size_t k = text.find_first_not_of(' ');
    if (k == std::string_view::npos) return 0;
    bool negative = false;
    // The sign is consumed here, so a sign without digits after it leaves the value at 0.
    if (text[k] == '-' || text[k] == '+') negative = text[k++] == '-';
    long long value = 0;
    // Reading stops at the first character that is not a digit: "12abc" gives 12 and "1 2" gives
    // 1.
    for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k) {
        const int digit = text[k] - '0';
        // The test comes before the multiplication, since signed overflow is undefined. With a
        // limit ending in 807, a value of 922337203685477580 still takes the digit 7 but not 8.
        if (value > (std::numeric_limits<long long>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

std::optional<long long> tableCells(const TableOptions& o) {
    const auto rows = boxNumber(o.rows);
    const auto columns = boxNumber(o.columns);
    if (!rows || !columns) return std::nullopt;
    const long long lines = std::max(*rows, 0LL) + (o.heading ? 1 : 0);
    const long long perLine = std::max(*columns, 1LL);
    // No lines means no cells, however many columns are asked for, because tableText then runs
    // none of its loops.
    if (lines == 0) return 0;
    // Either count beyond the limit makes the product so; no product can overflow below it.
    if (lines > mostTableCells || perLine > mostTableCells) return mostTableCells + 1;
    // Three rows with a heading and four columns count as 4 * 4 = 16; with no columns the same
    // four lines count as 4.
    return lines * perLine;
}

bool tableSizeAccepted(const TableOptions& o) {
    const std::optional<long long> cells = tableCells(o);
    return cells && *cells <= mostTableCells;
}

std::string tableText(const TableOptions& o) {
    const long long rows = boxNumber(o.rows).value_or(0);
    const long long columns = boxNumber(o.columns).value_or(0);
    std::string text =
        "<TABLE BORDER=" + o.framing + " CELLSPACING=" + o.spacing + " CELLPADDING=" + o.padding + " >\n";
    if (o.heading) {
        text += "<TR>";
        // With no columns this loop adds nothing and the heading is an empty row.
        for (long long i = 1; i <= columns; ++i) {
            text += "<TD>";
            if (o.bold) text += "<B>";
            if (o.underline) text += "<U>";
            text += " H" + std::to_string(i) + " ";
            // Closed in the reverse order of opening, so that the tags nest properly.
            if (o.underline) text += "</U>";
            if (o.bold) text += "</B>";
            text += "</TD>";
        }
        text += "</TR>\n";
    }
    for (long long i = 1; i <= rows; ++i) {
        text += "<TR>";
        // The two numbers are joined without a separator: row 2, column 3 reads "23", and both row
        // 1, column 12 and row 11, column 2 read "112".
        for (long long j = 1; j <= columns; ++j) text += "<TD>" + std::to_string(i) + std::to_string(j) + "</TD>";
        text += "</TR>\n";
    }
    text += "</TABLE>\n";
    return text;
}

}  // namespace authoring
