// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the style rules and blocks, and the default values of a style set.

#include "styles/StyleSet.h"

namespace styles {

namespace {

// Indexed by indexOf, so the order here must follow the numbering of StyleElement; a selector
// moved on its own would put one element's rule under another's name.
constexpr const char* selectors[styleElementCount] = {"A:LINK", "A:VISITED", "A:HOVER", "A:ACTIVE", "BODY", "HR",
                                                      "H1",     "H2",        "H3",      "H4",       "H5",   "H6"};
// A choice is stored as its position in these lists: decoration 1 is UNDERLINE, weight 2 is
// NORMAL. Body settings files hold the same numbers, so reordering a list changes what saved files
// mean, and a new word also needs a higher choiceCount there to survive loading.
constexpr const char* decorationWords[] = {"NONE", "UNDERLINE", "LINE-THROUGH", "OVERLINE", "BLINK"};
constexpr const char* weightWords[] = {"BOLD", "ITALIC", "NORMAL", "BOLDER", "LIGHTER"};
constexpr const char* alignmentWords[] = {"CENTER", "LEFT", "RIGHT"};

// Relies on the headings being numbered last: an element added after H6 would count as a heading
// too.
bool isHeading(StyleElement e) { return indexOf(e) >= indexOf(StyleElement::H1); }

// "WORD; " for a made choice, nothing for an unset one.
template <std::size_t N>
void appendChoice(std::string& out, const char* const (&words)[N], int choice) {
    // N comes from the array passed in, so each list brings its own upper bound. The check also
    // stops an unset choice, which is negative, from being used as an index.
    if (choice < 0 || choice >= static_cast<int>(N)) return;
    out += words[choice];
    out += "; ";
}

}  // namespace

std::string_view selectorOf(StyleElement e) { return selectors[indexOf(e)]; }

// The rule is built on one line without a line end, which buildStyleBlock adds. Sizes are stored
// as text and copied unchanged, with only the unit added.
std::string formatStyleRule(StyleElement e, const StyleSet& set) {
    const StyleRule& r = set.rule(e);
    std::string out(selectorOf(e));
    out += "  { ";
    // A rule line uses the colours differently: foreColour fills the bar and backColour draws its
    // border. It has no font properties, so it returns early.
    if (e == StyleElement::Hr) {
        out += "HEIGHT:" + r.size + "PX; ";
        out += "BACKGROUND-COLOR: #" + framework::colour::toHtmlHex(r.foreColour) + "; ";
        out += "BORDER:" + r.borderWidth + "PX OUTSET #" + framework::colour::toHtmlHex(r.backColour) + "; ";
        out += "}";
        return out;
    }
    out += "FONT-SIZE:" + r.size + "PX; COLOR: #" + framework::colour::toHtmlHex(r.foreColour) + "; ";
    // The body writes its background even when it is 0 (black). For links and headings 0 means no
    // background, so the property is left out and black cannot be chosen for them.
    if (e == StyleElement::Body) {
        out += "BACKGROUND-COLOR: #" + framework::colour::toHtmlHex(r.backColour) + "; ";
        out += "MARGIN-LEFT: 5%; MARGIN-RIGHT: 5%; ";
    } else if (r.backColour != 0) {
        out += "BACKGROUND-COLOR: #" + framework::colour::toHtmlHex(r.backColour) + "; ";
    }
    out += "TEXT-DECORATION: ";
    appendChoice(out, decorationWords, r.decoration);
    out += "FONT-WEIGHT: ";
    appendChoice(out, weightWords, r.weight);
    if (isHeading(e)) {
        out += "ALIGN: ";
        appendChoice(out, alignmentWords, r.alignment);
    }
    out += "}";
    return out;
}

// Only the opening tag is written here; whatever closes the block has to come in through tail.
std::string buildStyleBlock(const StyleSet& set, std::string_view titlePrefix, std::string_view tail) {
    std::string out(titlePrefix);
    out += "<STYLE TYPE=\"TEXT/CSS\">\n";
    for (int i = 0; i < styleElementCount; ++i) {
        out += formatStyleRule(elementAt(i), set);
        out += "\n";
    }
    out += tail;
    return out;
}

// Constant text that reads no StyleSet. Its values are separate from those of defaultStyleSet
// (links are 12 pixels here, 14 there), so a change to one does not reach the other.
std::string fixedDefaultBlock(std::string_view titlePrefix) {
    static constexpr const char* lines[] = {
        " A:LINK {FONT-SIZE:12PX; COLOR: #2A2286; TEXT-DECORATION: NONE; FONT-WEIGHT: BOLD; }\n",
        " A:VISITED {FONT-SIZE:12PX; COLOR: #2A2286; TEXT-DECORATION: NONE; FONT-WEIGHT: BOLD; }\n",
        " A:HOVER {FONT-SIZE:12PX; COLOR: #2A2286; TEXT-DECORATION: NONE; FONT-WEIGHT: BOLD; }\n",
        " A:ACTIVE {FONT-SIZE:12PX; COLOR: #000000; TEXT-DECORATION: NONE; FONT-WEIGHT: BOLD; }\n",
        " BODY {FONT-SIZE:12PX; COLOR: #000000; BACKGROUND-COLOR: #FFFFCC; MARGIN-LEFT: 5%; MARGIN-RIGHT: 5%; "
        "TEXT-DECORATION: NONE; }\n",
        " HR {HEIGHT: 3PX; BACKGROUND-COLOR: #0; BORDER: 8PX; OUTSET #AA0000; }\n",
        " H1 {FONT-SIZE:20PX; COLOR: #000000; TEXT-DECORATION: NONE; FONT-WEIGHT: BOLD; ALIGN: CENTER;}\n",
        " H2 {FONT-SIZE:18PX; COLOR: #000000; TEXT-DECORATION: NONE; FONT-WEIGHT: BOLD; ALIGN: CENTER;}\n",
        " H3 {FONT-SIZE:14PX; COLOR: #000000; TEXT-DECORATION: NONE; FONT-WEIGHT: BOLD; ALIGN: LEFT;}\n",
        " H4 {FONT-SIZE:10PX; COLOR: #FF0000; TEXT-DECORATION: NONE; FONT-WEIGHT: BOLD; ALIGN: LEFT;}\n",
        " H5 {FONT-SIZE:8PX; COLOR: #00FF00; TEXT-DECORATION: NONE; FONT-WEIGHT: BOLD; ALIGN: LEFT;}\n",
        " H6 {FONT-SIZE:8PX; COLOR: #0000FF; TEXT-DECORATION: BLINK; FONT-WEIGHT: BOLD; ALIGN: RIGHT;}\n",
    };
    std::string out(titlePrefix);
    out += "<STYLE TYPE=\"TEXT/CSS\">\n";
    for (const char* line : lines) out += line;
    out += "</STYLE>\n";
    return out;
}

// Overwrites only what has a default. The body's weight, the alignment of links and body, border
// widths other than HR's and the image name keep what set held before.
void defaultStyleSet(StyleSet& set) {
    // Colours keep red in the lowest byte, the reverse of HTML order: the link colour 0x86222A
    // below is red 2A, green 22, blue 86, thus #2A2286.
    constexpr framework::Colour cream = 0xCCFFFF;  // #FFFFCC
    struct Row {
        StyleElement element;
        const char* size;
        framework::Colour fore;
        int decoration;
        int alignment;
    };
    static constexpr Row rows[] = {
        {StyleElement::ALink, "14", 0x86222A, decorationNone, unsetChoice},
        {StyleElement::AVisited, "14", 0x86222A, decorationNone, unsetChoice},
        {StyleElement::AHover, "14", 0x1D860B, decorationNone, unsetChoice},
        {StyleElement::AActive, "14", 0, decorationNone, unsetChoice},
        {StyleElement::Body, "14", 0, decorationNone, unsetChoice},
        {StyleElement::H1, "28", 0, decorationNone, center},
        {StyleElement::H2, "20", 0x006B00, decorationNone, center},
        {StyleElement::H3, "18", 0, decorationNone, left},
        {StyleElement::H4, "14", 0, decorationNone, left},
        {StyleElement::H5, "10", 0, decorationNone, left},
        {StyleElement::H6, "8", 0, blink, right},
    };
    for (const Row& row : rows) {
        StyleRule& r = set.rule(row.element);
        r.size = row.size;
        r.foreColour = row.fore;
        r.backColour = cream;
        r.decoration = row.decoration;
        // The body's weight has no default.
        if (row.element != StyleElement::Body) r.weight = bold;
        // The unsetChoice in the link and body rows only fills the column; it is never stored.
        if (indexOf(row.element) >= indexOf(StyleElement::H1)) r.alignment = row.alignment;
    }
    // HR has no row in the table because it alone needs a border width and takes no decoration,
    // weight or alignment.
    StyleRule& hr = set.rule(StyleElement::Hr);
    hr.size = "3";
    hr.borderWidth = "0";
    hr.foreColour = 0;
    hr.backColour = cream;
    set.useBackgroundImage = false;
}

}  // namespace styles
