// SPDX-License-Identifier: GPL-3.0-or-later
// Page skeleton, tag command texts, and the colour and font start tags.
#include "authoring/TagText.h"

#include "common/PathParts.h"
#include "framework/CommandIds.h"

namespace authoring {

// Produces the texts that authoring commands put into a page: the skeleton around a document, the
// table of fixed tags, and start tags built from a level, colour or font. framePage joins head,
// old text and tail and applies the case settings to the whole, while the other functions return
// their text without that step.
std::string pageHead(std::string_view title) {
    std::string head = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n";
    head += "<HTML>\n";
    head += "<HEAD>\n";
    head += "<TITLE>";
    head += title;
    head += "</TITLE>\n";
    head += "</HEAD>\n";
    head += "<BODY>\n";
    return head;
}

std::string_view pageTail() { return "\n<!-- Page Made With Orvel v3 -->\n</BODY></HTML>"; }

FramedPage framePage(std::string_view title, std::string_view oldText, CaseOptions options) {
    std::string whole = pageHead(title);
    // Measured before the old text is appended, so it is the offset where that text begins; it
    // holds for the returned page as long as the case pass keeps the head's length.
    const std::size_t headLength = whole.size();
    whole.reserve(headLength + oldText.size() + pageTail().size());
    whole += oldText;
    whole += pageTail();
    return {applyCaseSettings(whole, bothPasses, options), headLength};
}

std::string htmlNameFor(std::string_view fileName) {
    std::string name(fileName);
    // The extension is compared in upper case, so "notes.Txt" also becomes "notes.htm". The match
    // guarantees the three final characters being replaced; other names come back unchanged.
    if (common::paths::upperExtension(name) == "TXT") name.replace(name.size() - 3, 3, "htm");
    return name;
}

// Built on the first call and kept for the whole run, so the returned reference stays valid. An
// entry whose flag is false is inserted at the selection and leaves its end text empty.
const std::vector<TagCommand>& fixedTagCommands() {
    static const std::vector<TagCommand> table = {
        {framework::cmd::InsertLineBreak, false, "<BR>", ""},
        {framework::cmd::Paragraph, true, "<P>", "</P>"},
        {framework::cmd::InsertComments, true, "<!-- ", " -->"},
        {framework::cmd::InsertCode, true, "<PRE>", "</PRE>"},
        {framework::cmd::BoldText, true, "<B>", "</B>"},
        {framework::cmd::UnderlineText, true, "<U>", "</U>"},
        {framework::cmd::ItalicText, true, "<I>", "</I>"},
        {framework::cmd::CenterText, true, "<CENTER>", "</CENTER>"},
        {framework::cmd::Line, false, "<HR>", ""},
        {framework::cmd::ForceInsertSpace, false, "&NBSP;&NBSP;&NBSP;&NBSP;", ""},
        {framework::cmd::GreaterTag, false, "&GT;", ""},
        {framework::cmd::LesserTag, false, "&LT;", ""},
        {framework::cmd::QuoteTag, false, "&QUOT;", ""},
        {framework::cmd::AmpersandTag, false, "&AMP;", ""},
    };
    return table;
}

// The level is not checked here; the heading commands pass 1 to 6, so 2 gives "<H2>".
std::string headingStart(int level) { return "<H" + std::to_string(level) + ">"; }
std::string headingEnd(int level) { return "</H" + std::to_string(level) + ">"; }

std::string colourStartTag(framework::Colour colour) {
    return "<FONT COLOR = #" + framework::colour::toHtmlHex(colour) + ">";
}

std::string fontStartTag(const FontTagChoice& c) {
    std::string tag = "<FONT STYLE=\"";
    tag += "FONT-FAMILY:" + c.face + "; ";
    tag += "FONT-SIZE:" + std::to_string(c.size) + "; ";
    tag += "COLOR:" + framework::colour::toHtmlHex(c.colour) + "; ";
    // Each declaration carries its own "; ", so these two can be left out without upsetting the
    // rest.
    if (c.italic) tag += "FONT-STYLE:ITALIC; ";
    if (c.bold) tag += "FONT-WEIGHT:BOLD; ";
    tag += "\">";
    return tag;
}

}  // namespace authoring
