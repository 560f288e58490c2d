// SPDX-License-Identifier: GPL-3.0-or-later
// Jump to Target rules, the generated navigation texts and the link dialog's texts.
#include "authoring/LinkText.h"

#include <algorithm>

#include "common/AsciiCase.h"
#include "common/TextSearch.h"

namespace authoring {

using common::textsearch::none;

namespace {

// "<A NAME" in any letter case begins at `at`.
bool targetOpeningAt(std::string_view text, std::size_t at) {
    static constexpr std::string_view opening = "<A NAME";
    // The subtraction is unsigned, so `at` must not lie past the end of the text; the caller
    // passes the place of a "<" it has found. The length test also keeps text[at + k] inside the
    // text below.
    if (text.size() - at < opening.size()) return false;
    // Only the text is raised to upper case, so `opening` itself has to stay in capitals.
    for (std::size_t k = 0; k < opening.size(); ++k)
        if (common::ascii::upper(text[at + k]) != opening[k]) return false;
    return true;
}

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

constexpr std::string_view lineReaderPadding = "          ";  // the ten blanks the line reader adds

}  // namespace

std::optional<std::string> jumpLinkName(std::string_view line) {
    // The upper-case copy is as long as the line, so a place found in it also holds for `line`.
    // The name is cut from `line` and keeps its letter case.
    const std::string upper = common::ascii::toUpper(line);
    const std::size_t link = common::textsearch::find(upper, "<A HREF", 0);
    if (link == none) return std::nullopt;
    const std::size_t hash = common::textsearch::find(upper, "#", link);
    if (hash == none) return std::nullopt;
    const std::size_t quote = common::textsearch::find(line, "\"", hash + 1);
    // Without a closing quote the name is empty; an empty name would match the
    // first target of every page, so it names nothing.
    if (quote == none || quote == hash + 1) return std::nullopt;
    // In <A HREF = "#Top" > the "#" is at 11 and the closing quote at 15, so 3 bytes from 12 are
    // taken: Top.
    return std::string(line.substr(hash + 1, quote - hash - 1));
}

bool lineHoldsTarget(std::string_view line, std::string_view name) {
    const std::string upper = common::ascii::toUpper(line);
    for (std::size_t from = 0;;) {
        const std::size_t n = common::textsearch::find(upper, "<A NAME", from);
        if (n == none) return false;
        // Only the window the rules allow is searched: the quote within 15 bytes
        // of the tag, the name beginning within 5 bytes of the quote.
        const std::size_t q = common::textsearch::find(line.substr(0, std::min(line.size(), n + 15)), "\"", n);
        if (q != none) {
            // The window starts on the quote itself. For "Intro" it is 5 + 4 = 9 bytes long, so
            // the name may begin 0 to 4 bytes after the quote and still fit whole.
            const std::string_view near = line.substr(q, std::min(line.size() - q, 4 + name.size()));
            if (common::textsearch::find(near, name, 0) != none) return true;
        }
        // Every later "<A NAME" on the line is tried, so a second target on a
        // line is found even when the name also occurs after the first one.
        from = n + 7;
    }
}

std::optional<std::size_t> findTargetLine(std::string_view text, std::string_view name) {
    std::string padded;
    // `from` is the start of a line in every round: 0 at first, then the end of the line just
    // tried.
    std::size_t from = 0;
    for (;;) {
        // Looking for "<" and testing the letters in place avoids an upper-case copy of the whole
        // text; only a candidate line is copied.
        std::size_t c = common::textsearch::find(text, "<", from);
        while (c != none && !targetOpeningAt(text, c)) c = common::textsearch::find(text, "<", c + 1);
        if (c == none) return std::nullopt;

        // The walk back needs no look beyond `from`, because a line starts there.
        std::size_t start = c;
        while (start > from && !isLineEnd(text[start - 1])) --start;
        std::size_t end = c;
        while (end < text.size() && !isLineEnd(text[end])) ++end;
        // CR LF is taken as one line end, so its LF does not start an empty line of its own. The
        // test of end + 1 covers a CR that is the last byte.
        if (end < text.size()) end += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;

        padded.assign(text.substr(start, end - start));
        padded += lineReaderPadding;
        if (lineHoldsTarget(padded, name)) return start;
        // lineHoldsTarget has tried every tag of this line, so the search goes on after it. `end`
        // is past the "<" at `c`, so each round moves forward.
        from = end;
    }
}

std::string helpLinkLine(std::string_view target) {
    std::string line = "<A HREF = \"#";
    line += target;
    line += "\" >";
    line += target;
    line += "</A><BR>\n";
    return line;
}

namespace {

// The closing breaks are written even without targets, so helpContents and helpSection are never
// empty.
std::string linkLines(const std::vector<std::string>& targets) {
    std::string lines;
    for (const std::string& t : targets) lines += helpLinkLine(t);
    lines += "<BR><BR>\n";
    return lines;
}

}  // namespace

std::string helpContents(const std::vector<std::string>& targets) { return linkLines(targets); }

std::string helpSection(const std::vector<std::string>& targets) {
    std::string text = "<A NAME =\"NewTarget\"></A>\n";
    text += "<HR>\n";
    text += "<H2>New Section Heading</H2>\n";
    text += "Information about section.<BR><BR>\n";
    text += linkLines(targets);
    return text;
}

std::string helpPage(const std::vector<std::string>& targets) {
    if (targets.empty()) return {};
    // The link lines are the same under every section, so they are built once and appended n
    // times.
    const std::string lines = linkLines(targets);
    std::string text;
    // The reservation is exact as long as helpPageLength counts the same literals as the loop
    // below; a change of wording here has to be made there too. No limit is checked here, so a
    // caller that wants one asks helpPageLength first.
    text.reserve(static_cast<std::size_t>(helpPageLength(targets)));
    for (const std::string& t : targets) {
        text += "<A NAME =\"" + t + "\"></A>\n";
        text += "<HR>\n";
        text += "<H2>New Section " + t + "</H2>\n";
        text += "Information about " + t + ".<BR><BR>\n";
        text += lines;
    }
    return text;
}

unsigned long long helpPageLength(const std::vector<std::string>& targets) {
    unsigned long long names = 0;
    for (const std::string& t : targets) names += t.size();
    const unsigned long long n = targets.size();
    if (n == 0) return 0;
    // A link line is 24 bytes plus the name twice, and the closing breaks are 9. For the targets A
    // and BC that is 2 * 24 + 2 * 3 + 9 = 63.
    const unsigned long long lines = n * helpLinkLine("").size() + 2 * names + std::string_view("<BR><BR>\n").size();
    const unsigned long long sections =
        n * (std::string_view("<A NAME =\"\"></A>\n<HR>\n<H2>New Section </H2>\nInformation about .<BR><BR>\n")
                 .size()) +
        3 * names;
    return sections + n * lines;
}

// The quote comes 8 bytes after the "<" and the name right behind it, which is within the
// distances lineHoldsTarget accepts.
std::string targetText(std::string_view name) {
    std::string text = "<A NAME=\"";
    text += name;
    text += "\"></A><BR>";
    return text;
}

bool externalGivesOpening(std::string_view external) { return !external.empty(); }

std::optional<std::string> linkOpening(std::string_view external, const std::optional<std::string>& pageLink) {
    if (externalGivesOpening(external)) {
        if (external.front() == '<') return std::string(external);
        return "<A HREF=\"" + std::string(external) + "\">";
    }
    if (pageLink) return "<A HREF=\"#" + *pageLink + "\">";
    return std::nullopt;
}

std::string textLink(std::string_view opening, std::string_view displayed) {
    std::string text(opening);
    text += displayed;
    text += "</A>";
    return text;
}

bool holdsPositiveNumber(std::string_view text) {
    // The digits are compared as characters and never converted, so a long number cannot overflow.
    // "007" passes; "000", "-5" and "4 " do not.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           text.find_first_not_of('0') != std::string_view::npos;
}

std::string imageLink(const ImageLinkOptions& o) {
    std::string text = o.opening;
    text += " <IMG SRC = \"" + o.image + "\"";
    text += " ALT = \"" + o.alt + "\" ";
    text += " BORDER =" + std::to_string(o.border) + " ";
    // The sizes are written together or not at all: a width of "200" with an empty height leaves
    // both out.
    if (holdsPositiveNumber(o.width) && holdsPositiveNumber(o.height)) {
        text += " WIDTH =" + o.width + " ";
        text += " HEIGHT =" + o.height + " ";
    }
    // The item is a complete attribute and goes in as it stands.
    text += o.alignment;
    text += ">";
    text += o.displayed;
    text += "</A>";
    return text;
}

namespace {

std::vector<std::string> alignmentItems(std::string_view equals) {
    static const char* const places[] = {"LEFT",   "RIGHT",      "TOP",        "MIDDLE",  "CENTER",
                                         "BOTTOM", "ABS MIDDLE", "ABS BOTTOM", "TEXTTOP", "BASELINE"};
    std::vector<std::string> items;
    // The same string is shown in the drop-down list and written into the tag, so rewording an
    // item changes the HTML.
    for (const char* p : places) items.push_back("Align " + std::string(equals) + "\"" + p + "\"");
    return items;
}

}  // namespace

const std::vector<std::string>& linkAlignments() {
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<std::string> items = alignmentItems("=");
    return items;
}

const std::vector<std::string>& imageAlignments() {
    static const std::vector<std::string> items = alignmentItems("= ");
    return items;
}

const std::vector<std::string>& borderItems() {
    static const std::vector<std::string> items = [] {
        std::vector<std::string> v;
        // The row of an item equals its border width. The links dialog reads the row, not the
        // text, so the items must stay in this order from 0.
        for (int k = 0; k <= 6; ++k) v.push_back(std::to_string(k) + " Border");
        return v;
    }();
    return items;
}

}  // namespace authoring
