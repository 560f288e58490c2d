// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a large hand-written-looking HTML page for the benchmarks.
//
//   orvel_generate_page OUTPUT SIZE[K|M] [windows-1252]   (K = 1024 bytes, M = 1024 * 1024 bytes)
//
// With windows-1252 the same page is written in that set, as a site made
// before UTF-8 holds it: its accented letters one byte each and its head
// naming the set (the page then has more words to fill the same size).
// The output is exactly SIZE bytes and depends on nothing but SIZE: the random
// numbers come from a fixed seed and a generator of our own, so every machine
// writes the same file. Pages of different sizes begin with the same bytes
// (only the end differs), which lets the benchmarks compare a 1 MiB and a
// 50 MiB page on identical screens.
//
// The markup is what people type by hand: upper-case tags nested a few levels
// deep, double-quoted attribute values, comments, paragraphs wrapped near 72
// columns, in-page links <A HREF="#sN"> with their targets <A NAME="sN">, lists,
// tables and CR LF line ends.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// SplitMix64: tiny, fast and the same everywhere (unlike the standard distributions).
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // The state moves on by a fixed odd step and the mixing works on a copy, so the sequence
    // depends on the seed and the number of calls alone. Each call to below(), between() or
    // chance() takes exactly one number; an extra draw anywhere changes all the text after it.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }
    // lo .. hi inclusive
    unsigned between(unsigned lo, unsigned hi) { return lo + below(hi - lo + 1); }
    bool chance(unsigned percent) { return below(100) < percent; }

private:
    std::uint64_t state_;
};

// Entries are put into the markup as they stand, which is why the ampersand and the hard space are
// written as entities. Words also land in double-quoted ALT values and in comments, so an entry
// must hold no double quote and no double hyphen. Adding or removing one changes the remainder
// taken in word() and with it the whole page.
const char* const words[] = {
    "the",          "of",          "and",       "to",          "in",        "a",        "is",        "that",
    "for",          "it",          "as",        "was",         "with",      "be",       "by",        "on",
    "not",          "he",          "this",      "are",         "or",        "his",      "from",      "at",
    "which",        "but",         "have",      "an",          "had",       "they",     "you",       "were",
    "their",        "one",         "all",       "we",          "can",       "her",      "has",       "there",
    "been",         "if",          "more",      "when",        "will",      "would",    "who",       "so",
    "no",           "garden",      "river",     "village",     "station",   "church",   "market",    "harbour",
    "valley",       "bridge",      "meadow",    "orchard",     "cottage",   "lane",     "hill",      "castle",
    "mill",         "walk",        "route",     "path",        "map",       "guide",    "visitor",   "season",
    "summer",       "winter",      "spring",    "autumn",      "weather",   "rain",     "sunshine",  "morning",
    "evening",      "afternoon",   "holiday",   "weekend",     "family",    "children", "dog",       "bicycle",
    "train",        "bus",         "car",       "parking",     "ticket",    "entrance", "museum",    "gallery",
    "library",      "school",      "club",      "society",     "meeting",   "members",  "committee", "secretary",
    "newsletter",   "photographs", "pictures",  "history",     "records",   "century",  "old",       "new",
    "small",        "large",       "beautiful", "quiet",       "busy",      "famous",   "local",     "early",
    "late",         "open",        "closed",    "free",        "cheap",     "good",     "best",      "fine",
    "long",         "short",       "steep",     "gentle",      "easy",      "hard",     "north",     "south",
    "east",         "west",        "left",      "right",       "along",     "across",   "through",   "beyond",
    "behind",       "near",        "past",      "towards",     "above",     "below",    "between",   "around",
    "about",        "after",       "before",    "during",      "until",     "every",    "some",      "many",
    "few",          "each",        "other",     "another",     "first",     "second",   "third",     "last",
    "next",         "often",       "always",    "never",       "sometimes", "usually",  "perhaps",   "certainly",
    "really",       "recipe",      "bread",     "cake",        "tea",       "coffee",   "cheese",    "apples",
    "pears",        "honey",       "jam",       "soup",        "page",      "link",     "site",      "email",
    "address",      "telephone",   "details",   "information", "contact",   "update",   "changes",   "notes",
    "list",         "table",       "index",     "contents",    "section",   "chapter",  "story",     "caf\xC3\xA9",
    "na\xC3\xAFve", "&amp;",       "&nbsp;",    "don't",       "isn't",     "we've",    "it's",
};
constexpr unsigned wordCount = sizeof words / sizeof words[0];

// The code that picks from this array and the three below passes the number of entries as a
// literal (7, 3, 6 and 7), so a change in length needs the matching below() call changed too.
const char* const colours[] = {"#000080", "#800000", "#008000", "#FF0000", "#0000FF", "#808080", "#993366"};
const char* const aligns[] = {"left", "center", "right"};
const char* const pictures[] = {"images/bridge.gif", "images/mill.jpg",   "images/map1.gif",
                                "images/arrow.gif",  "photos/church.jpg", "photos/harbour.jpg"};
const char* const otherPages[] = {"index.htm",   "walks.htm",     "history.htm", "contact.htm",
                                  "recipes.htm", "news/1999.htm", "members.htm"};

// Appends indented lines to a string it does not own. open() and close() have to be paired by the
// caller: the tags are not checked against each other, and the level is just a count.
class PageWriter {
public:
    explicit PageWriter(std::string& out) : out_(out) {}

    void line(const std::string& text) {
        out_.append(indent_ * 2, ' ');
        out_ += text;
        out_ += "\r\n";
    }
    void open(const std::string& tag) {
        line(tag);
        ++indent_;
    }
    void close(const std::string& tag) {
        // The level drops before the tag is written, so an end tag lines up with its start tag.
        // The test keeps the unsigned level from wrapping round at 0.
        if (indent_ > 0) --indent_;
        line(tag);
    }
    // Inline text: wraps at about 72 columns, as an editor with hard wrapping would.
    void text(const std::string& s) {
        std::size_t start = 0;
        while (start < s.size()) {
            // The indent counts towards the 72 columns, but at most 40 of it, so at least 32
            // characters are left for text. In a paragraph at level 3 the room is 72 - 6 = 66.
            const std::size_t room = 72 - std::min<std::size_t>(indent_ * 2, 40);
            std::size_t end = s.size();
            if (end - start > room) {
                // Looks backwards for the last space that fits. The search can run back into text
                // already written, or find nothing, when one word is longer than the room; the
                // line then runs on to the next space, or to the end, rather than splitting the
                // word. Spaces inside a tag count as well, so a tag may be spread over two lines.
                end = s.rfind(' ', start + room);
                if (end == std::string::npos || end <= start) end = s.find(' ', start + room);
                if (end == std::string::npos) end = s.size();
            }
            line(s.substr(start, end - start));
            // The spaces at the break are dropped, since the CR LF takes their place. This also
            // moves start forward past the break, so the next search begins at a word.
            start = end;
            while (start < s.size() && s[start] == ' ') ++start;
        }
    }
    unsigned indent() const { return indent_; }

private:
    std::string& out_;
    unsigned indent_ = 0;
};

// Makes the page from random choices. The order is header(), any number of section() calls, one
// filler() and then footer(), whose text the caller appends. Nothing here knows the target size,
// so a longer page simply gets more sections after the same beginning.
class Generator {
public:
    // The writer gets the same string as out_, so text appended directly and text sent through w_
    // come out in the order of the calls. The string must outlive the generator.
    Generator(std::string& out, bool windows1252) : out_(out), w_(out), windows1252_(windows1252) {}

    void header() {
        w_.line("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
        w_.open("<HTML>");
        w_.open("<HEAD>");
        w_.line("<TITLE>The Mill Valley Walking Society - Walks, History and Notes</TITLE>");
        w_.line("<META NAME=\"description\" CONTENT=\"Walks, history and news of the valley\">");
        w_.line("<META NAME=\"keywords\" CONTENT=\"walks, valley, mill, history, village\">");
        // The set named here has to agree with the bytes word() produces; both follow
        // windows1252_.
        w_.line(std::string("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=") +
                (windows1252_ ? "windows-1252" : "utf-8") + "\">");
        w_.close("</HEAD>");
        // BODY and HTML stay open when header() returns, which leaves the level at 2 for the
        // sections. footer() closes them as fixed text, without going through w_.
        w_.open("<BODY BGCOLOR=\"#FFFFF0\" TEXT=\"#000000\" LINK=\"#000080\" VLINK=\"#800080\">");
        w_.line("<A NAME=\"top\"></A>");
        w_.line("<!-- Page made by hand; keep the section numbers in step with the index -->");
        w_.line("<H1 ALIGN=\"center\">The Mill Valley Walking Society</H1>");
        w_.line("<P ALIGN=\"center\"><IMG SRC=\"images/logo.gif\" WIDTH=\"120\" HEIGHT=\"80\" "
                "ALT=\"Society logo\" BORDER=\"0\"></P>");
        w_.open("<P>");
        w_.text(sentence() + " " + sentence() + " See <A HREF=\"#s1\">the first walk</A> or the " + "<A HREF=\"" +
                std::string(otherPages[0]) + "\">main index</A>.");
        w_.close("</P>");
        w_.line("<HR WIDTH=\"80%\">");
    }

    // The closing lines, indented as the body's content is.
    static std::string footer() {
        return "    <HR>\r\n"
               "    <P ALIGN=\"center\"><SMALL>Last changed by hand. <A HREF=\"#top\">Back to top</A></SMALL></P>\r\n"
               "  </BODY>\r\n"
               "</HTML>\r\n";
    }

    // One numbered section: heading with its target, paragraphs and now and then a
    // list, a table or a comment.
    void section() {
        // Counted before anything is written: inlineText() picks link targets from 1 to sections_,
        // and with 0 the range would be empty and below() would divide by zero. The section being
        // written is therefore a possible target as well.
        ++sections_;
        const unsigned n = sections_;
        if (r_.chance(30)) w_.line("<!-- " + phrase(3, 9) + " -->");
        w_.line("<H2><A NAME=\"s" + std::to_string(n) + "\">" + std::to_string(n) + ". " + title() + "</A></H2>");
        const unsigned paragraphs = r_.between(1, 4);
        for (unsigned i = 0; i < paragraphs; ++i) paragraph();
        // Of ten values, 0 and 1 give a list, 2 and 3 a table, 4 preformatted text, and 5 to 9
        // nothing more, so half the sections end with their paragraphs.
        const unsigned extra = r_.below(10);
        if (extra < 2)
            list();
        else if (extra < 4)
            table();
        else if (extra < 5)
            pre();
        if (r_.chance(40)) {
            w_.line("<P ALIGN=\"right\"><A HREF=\"#top\">Back to top</A> | <A HREF=\"#s" + std::to_string(n + 1) +
                    "\">Next</A></P>");
        }
    }

    // One last paragraph of plain words filling exactly `bytes` (at least 64).
    void filler(std::size_t bytes) {
        const std::string open = "    <P>\r\n", close = "    </P>\r\n";
        // The two tag lines take 9 and 10 bytes, so 64 bytes leave 45 for words. The subtraction
        // is unsigned: fewer than 19 bytes would wrap round to a huge number.
        const std::size_t room = bytes - open.size() - close.size();
        std::string lines;
        std::size_t col = 0;
        while (lines.size() < room) {
            for (char c : " " + sentence()) {
                // A line ends at the first space after column 66, counting the six of the indent,
                // and the CR LF replaces that space. Words are not split, so a line can run a
                // little longer.
                if (c == ' ' && col > 66) {
                    lines += "\r\n";
                    col = 0;
                    continue;
                }
                if (col == 0) {
                    lines += "      ";
                    col = 6;
                    // The space put before each sentence is dropped at the start of a line, where
                    // the indent has already been written.
                    if (c == ' ') continue;
                }
                lines += c;
                ++col;
            }
        }
        // Whole sentences were added until there was enough, so this cuts the surplus and can stop
        // in the middle of a word or an entity.
        lines.resize(room);
        // Never end on half a CR LF, half an entity or half a UTF-8 character.
        for (std::size_t i = lines.size(); i > 0 && lines.size() - i < 12; --i) {
            // Without the cast a byte such as 0xC3 would be negative where char is signed, and the
            // test against 0x80 would miss it. The longest entity in the word list has six bytes,
            // so one that was cut has its ampersand within the twelve bytes looked at.
            const unsigned char c = static_cast<unsigned char>(lines[i - 1]);
            if (c == '\r' || c == '\n' || c == '&' || c == ';' || c >= 0x80) lines[i - 1] = ' ';
        }
        if (room >= 2) {
            // The last two bytes are overwritten, not added, so the length stays at room and the
            // end tag still starts on a line of its own.
            lines[room - 2] = '\r';
            lines[room - 1] = '\n';
        }
        out_ += open + lines + close;
    }

    std::size_t size() const { return out_.size(); }

private:
    std::string word() {
        std::string w = words[r_.below(wordCount)];
        // The letters are changed after the word is drawn, so both sets use the same random
        // numbers and get the same words. Each replacement turns two bytes into one: the word with
        // \xC3\xA9 at its end shrinks from five bytes to four.
        if (windows1252_) {
            // The two accented letters of the word list, as windows-1252 holds them.
            for (const auto& [utf8, byte] : {std::pair{"\xC3\xA9", '\xE9'}, std::pair{"\xC3\xAF", '\xEF'}})
                for (std::size_t at = w.find(utf8); at != std::string::npos; at = w.find(utf8, at + 1))
                    w.replace(at, 2, 1, byte);
        }
        return w;
    }

    std::string phrase(unsigned lo, unsigned hi) {
        std::string s;
        const unsigned n = r_.between(lo, hi);
        for (unsigned i = 0; i < n; ++i) {
            if (i) s += ' ';
            s += word();
        }
        return s;
    }

    std::string title() {
        std::string t = phrase(2, 6);
        // Just the ASCII letters a to z are raised; a title that begins with an entity keeps its
        // ampersand and stays valid.
        if (!t.empty() && t[0] >= 'a' && t[0] <= 'z') t[0] = static_cast<char>(t[0] - 'a' + 'A');
        return t;
    }

    std::string sentence() {
        std::string s = title();
        if (r_.chance(15)) s += ", \"" + phrase(2, 6) + "\",";
        s += ' ';
        s += phrase(3, 14);
        // Four of the seven entries are full stops, so about 57 % of the sentences end in one and
        // each other mark gets about 14 %.
        static const char* const ends[] = {".", ".", ".", ".", "!", "?", ";"};
        s += ends[r_.below(7)];
        return s;
    }

    // A stretch of sentences with inline markup: emphasis, links inside and out of
    // the page, font changes, pictures, line breaks.
    std::string inlineText(unsigned sentences) {
        std::string s;
        for (unsigned i = 0; i < sentences; ++i) {
            if (!s.empty()) s += ' ';
            // One of twenty values picks the markup: 2 and 3 both give a section link (10 %), the
            // other values up to 8 give one kind each (5 %), and 9 to 19 leave the sentence plain
            // (55 %).
            const unsigned k = r_.below(20);
            if (k == 0) {
                s += "<B>" + phrase(1, 4) + "</B> " + sentence();
            } else if (k == 1) {
                s += sentence() + " <I>" + phrase(1, 5) + "</I>.";
            } else if (k < 4) {
                // Links to sections already written and now and then to the next one.
                const unsigned target = r_.chance(80) ? r_.between(1, sections_) : sections_ + 1;
                s += "<A HREF=\"#s" + std::to_string(target) + "\">" + phrase(1, 4) + "</A> " + sentence();
            } else if (k == 4) {
                s += "<A HREF=\"" + std::string(otherPages[r_.below(7)]) + "\">" + phrase(1, 3) + "</A>. " + sentence();
            } else if (k == 5) {
                s += "<FONT COLOR=\"" + std::string(colours[r_.below(7)]) + "\" SIZE=\"+1\">" + phrase(2, 5) +
                     "</FONT> " + sentence();
            } else if (k == 6) {
                s += "<IMG SRC=\"" + std::string(pictures[r_.below(6)]) + "\" WIDTH=\"" +
                     std::to_string(r_.between(16, 400)) + "\" HEIGHT=\"" + std::to_string(r_.between(16, 300)) +
                     "\" ALT=\"" + phrase(1, 4) + "\" ALIGN=\"" + aligns[r_.below(3)] + "\"> " + sentence();
            } else if (k == 7) {
                s += sentence() + "<BR>";
            } else if (k == 8) {
                // A target in the middle of the text.
                ++inlineTargets_;
                // The count runs through the whole page and the names begin with n, so they clash
                // neither with each other nor with the s names of the sections.
                s += "<A NAME=\"n" + std::to_string(inlineTargets_) + "\">" + phrase(1, 3) + "</A> " + sentence();
            } else {
                s += sentence();
            }
        }
        return s;
    }

    void paragraph() {
        if (r_.chance(25))
            w_.open(std::string("<P ALIGN=\"") + aligns[r_.below(3)] + "\">");
        else
            w_.open("<P>");
        w_.text(inlineText(r_.between(2, 7)));
        w_.close("</P>");
    }

    void list() {
        const bool ordered = r_.chance(30);
        w_.open(ordered ? "<OL TYPE=\"1\">" : "<UL>");
        const unsigned items = r_.between(3, 8);
        for (unsigned i = 0; i < items; ++i) {
            if (r_.chance(15)) {
                w_.open("<LI>" + phrase(1, 4));
                w_.open("<UL TYPE=\"circle\">");
                // The number of inner items is drawn once, in the loop's first part; counting down
                // avoids a fresh draw at each test. Items go through line(), not text(), so they
                // are not wrapped.
                for (unsigned j = r_.between(2, 4); j > 0; --j) w_.line("<LI>" + inlineText(1));
                w_.close("</UL>");
                w_.close("</LI>");
            } else {
                w_.line("<LI>" + inlineText(1));
            }
        }
        w_.close(ordered ? "</OL>" : "</UL>");
    }

    void table() {
        w_.line("<!-- table: " + phrase(2, 5) + " -->");
        w_.open("<TABLE BORDER=\"1\" CELLPADDING=\"4\" CELLSPACING=\"0\" WIDTH=\"90%\">");
        const unsigned rows = r_.between(2, 6);
        // Drawn once for the whole table, so the heading row and all the rows below have the same
        // number of cells.
        const unsigned cols = r_.between(2, 4);
        w_.open("<TR BGCOLOR=\"#E0E0FF\">");
        for (unsigned c = 0; c < cols; ++c) w_.line("<TH ALIGN=\"left\">" + title() + "</TH>");
        w_.close("</TR>");
        for (unsigned r = 0; r < rows; ++r) {
            w_.open("<TR>");
            for (unsigned c = 0; c < cols; ++c) {
                if (r_.chance(20)) {
                    w_.open(std::string("<TD VALIGN=\"top\" ALIGN=\"") + aligns[r_.below(3)] + "\">");
                    w_.text(inlineText(r_.between(1, 2)));
                    w_.close("</TD>");
                } else {
                    w_.line("<TD>" + phrase(1, 4) + "</TD>");
                }
            }
            w_.close("</TR>");
        }
        w_.close("</TABLE>");
    }

    void pre() {
        w_.line("<PRE>");
        // These lines go straight to out_, because an indent from w_ would show up inside
        // preformatted text.
        for (unsigned i = r_.between(2, 6); i > 0; --i)
            out_ += phrase(2, 8) + "   " + std::to_string(r_.below(10000)) + "\r\n";
        w_.line("</PRE>");
    }

    std::string& out_;
    PageWriter w_;
    bool windows1252_;
    Random r_{0x4F7276656C2D3031ull};  // fixed: the same page every time
    unsigned sections_ = 0;
    unsigned inlineTargets_ = 0;
};

// Returns false for text without leading digits, for anything after the suffix ("10KB") and for
// sizes under 4096; "4K" is just enough. A size that is too small has already been stored in bytes
// by then, so the caller must go by the result.
bool parseSize(const char* s, std::size_t& bytes) {
    char* end = nullptr;
    const unsigned long long n = std::strtoull(s, &end, 10);
    if (end == s) return false;
    unsigned long long unit = 1;
    if (*end == 'K' || *end == 'k') {
        unit = 1024;
        ++end;
    } else if (*end == 'M' || *end == 'm') {
        unit = 1024 * 1024;
        ++end;
    }
    if (*end) return false;
    bytes = static_cast<std::size_t>(n * unit);
    return bytes >= 4096;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t target = 0;
    // True for exactly one spelling of the third argument; any other leads to the usage message.
    // The test below reads argv[2] only once argc is known to be 3 or 4.
    const bool windows1252 = argc == 4 && std::strcmp(argv[3], "windows-1252") == 0;
    if ((argc != 3 && !windows1252) || !parseSize(argv[2], target)) {
        std::fprintf(stderr, "usage: %s OUTPUT SIZE[K|M] [windows-1252]   (at least 4096 bytes)\n", argv[0]);
        return 2;
    }
    std::string page;
    page.reserve(target + 4096);
    Generator g(page, windows1252);
    // Fetched before the page is made because its length, 125 bytes, enters into both the loop's
    // limit and the filler's size.
    const std::string tail = Generator::footer();
    g.header();
    // Whole sections while they fit, leaving room for the last words and the footer.
    constexpr std::size_t slack = 8192;
    while (g.size() + tail.size() + slack < target) g.section();
    // The filler takes whatever is left: with a target of 65536 and 58000 bytes written it gets
    // 65536 - 125 - 58000 = 7411. A section has to stay well inside the slack, or this unsigned
    // subtraction would wrap. A 4096-byte page has no sections, just header, filler and footer.
    g.filler(target - tail.size() - g.size());
    page += tail;
    if (page.size() != target) {
        std::fprintf(stderr, "internal error: wrote %zu bytes instead of %zu\n", page.size(), target);
        return 1;
    }
    // Opened after the size has been checked, so an internal error leaves an existing file as it
    // was. Binary mode keeps the CR LF pairs from being translated.
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(page.data(), 1, page.size(), f) == page.size();
    // fclose() comes first in the test so that the file is closed even after a short write. Its
    // own result counts too, because buffered bytes may not reach the disk until then.
    if (std::fclose(f) != 0 || !ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
