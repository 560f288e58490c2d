// SPDX-License-Identifier: GPL-3.0-or-later
// One page read by libtidy: its markup problems and every link and SRC it holds, with their lines.
#include "site/PageMarkup.h"

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "common/AsciiCase.h"
#include "site/SiteTexts.h"

namespace site {

namespace {

// The reports kept besides every error: the kinds of fault the check is for.
// libtidy's other warnings (missing ALT, implied elements, trimmed empty
// paragraphs, its HTML 5 advice) are about style, not breakage.
bool kept(unsigned code, TidyReportLevel level) {
    if (level >= TidyError && level <= TidyFatal) return true;
    if (level != TidyWarning) return false;
    switch (code) {
    case MISSING_ENDTAG_FOR:
    case MISSING_ENDTAG_BEFORE:
    case NON_MATCHING_ENDTAG:
    case UNEXPECTED_ENDTAG:
    case UNEXPECTED_ENDTAG_IN:
    case DISCARDING_UNEXPECTED:
    case COERCE_TO_ENDTAG:
    case TAG_NOT_ALLOWED_IN:
    case CANT_BE_NESTED:
    case UNKNOWN_ELEMENT_LOOKS_CUSTOM:
    case REPEATED_ATTRIBUTE:
    case ANCHOR_NOT_UNIQUE: return true;
    default: return false;
    }
}

// Attributes whose value names a file or a place in a page.
bool isLinkAttribute(TidyAttrId id, TidyTagId tag) {
    switch (id) {
    case TidyAttr_HREF:
    case TidyAttr_SRC:
    case TidyAttr_BACKGROUND:
    case TidyAttr_LOWSRC:
    case TidyAttr_POSTER:
    case TidyAttr_LONGDESC: return true;
    case TidyAttr_DATA: return tag == TidyTag_OBJECT;
    default: return false;
    }
}

// Attribute names libtidy does not know but HTML allows.
bool allowedUnknown(std::string_view name) {
    return name.size() > 5 && ascii::equalsIgnoringCase(name.substr(0, 5), "data-");
}

// libtidy keeps text as UTF-8. Read in "raw" encoding, every byte of the page
// became the character of that number, so those characters give the page's
// bytes back; characters above 255 (from references such as "&#8364;") stay
// in UTF-8. A page that starts with a UTF-8 byte order mark is read as UTF-8
// and its text is already the page's bytes.
std::string pageBytes(const char* text, bool utf8) {
    if (!text) return {};
    if (utf8) return text;
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const unsigned c = *p;
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++p;
        } else if ((c & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
            const unsigned code = ((c & 0x1F) << 6) | (p[1] & 0x3F);
            if (code <= 0xFF) {
                out += static_cast<char>(code);
            } else {
                out += static_cast<char>(p[0]);
                out += static_cast<char>(p[1]);
            }
            p += 2;
        } else {
            out += static_cast<char>(c);
            ++p;
        }
    }
    return out;
}

struct Reader {
    std::string_view page;
    std::size_t position = 0;
    bool stopped = false;       // cut off: cancelled or out of time
    bool timedOut = false;
    std::size_t stoppedAt = 0;  // where
    std::chrono::steady_clock::time_point deadline;
    const std::atomic<bool>* cancel = nullptr;

    std::vector<MarkupNote> notes;
    std::size_t mostNotes = 0;
    std::size_t dropped = 0;
    std::vector<std::string> unknownElements;  // "<foo>", which libtidy then also reports as discarded
};

// The checks of the clock and the cancel flag come every 4 KiB: often enough
// to stop at once, rarely enough to cost nothing.
constexpr std::size_t checkEvery = 4096;

int TIDY_CALL getByte(void* data) {
    auto* r = static_cast<Reader*>(data);
    if (r->stopped || r->position >= r->page.size()) return static_cast<int>(EndOfStream);
    if (r->position % checkEvery == 0 && r->position > 0) {
        const bool cancelled = r->cancel->load(std::memory_order_relaxed);
        if (cancelled || std::chrono::steady_clock::now() >= r->deadline) {
            r->stopped = true;
            r->timedOut = !cancelled;
            r->stoppedAt = r->position;
            return static_cast<int>(EndOfStream);
        }
    }
    return static_cast<unsigned char>(r->page[r->position++]);
}

void TIDY_CALL ungetByte(void* data, byte) {
    auto* r = static_cast<Reader*>(data);
    if (r->position > 0 && !r->stopped) --r->position;
}

Bool TIDY_CALL atEnd(void* data) {
    auto* r = static_cast<Reader*>(data);
    return (r->stopped || r->position >= r->page.size()) ? yes : no;
}

void TIDY_CALL discardByte(void*, byte) {}

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

Bool TIDY_CALL onMessage(TidyMessage message) {
    auto* r = static_cast<Reader*>(tidyGetAppData(tidyGetMessageDoc(message)));
    const unsigned code = tidyGetMessageCode(message);
    if (!kept(code, tidyGetMessageLevel(message))) return no;
    const char* text = tidyGetMessageDefault(message);
    std::string_view said = text ? text : "";
    if (code == UNKNOWN_ELEMENT || code == UNKNOWN_ELEMENT_LOOKS_CUSTOM) {
        // "<foo> is not recognized!": the discarding of "<foo>" and "</foo>" that follows says nothing more.
        const std::size_t close = said.find('>');
        if (!said.empty() && said[0] == '<' && close != std::string_view::npos)
            r->unknownElements.emplace_back(said.substr(1, close - 1));
    } else if (code == DISCARDING_UNEXPECTED) {
        for (const std::string& name : r->unknownElements)
            if (endsWith(said, "<" + name + ">") || endsWith(said, "</" + name + ">")) return no;
    }
    if (r->notes.size() >= r->mostNotes) {
        ++r->dropped;
        return no;
    }
    r->notes.push_back(MarkupNote{tidyGetMessageLine(message), tidyGetMessageColumn(message), std::string(said)});
    return no;  // never printed anywhere
}

// libtidy sets its language, a setting of the whole library, when a document
// is made unless a program chose one: choosing it once keeps documents made
// on several threads from writing it at the same time. Making a document also
// fills a table of the library's own; the lock keeps two threads from filling it at once.
std::mutex creating;

TidyDoc newDocument() {
    static std::once_flag language;
    std::call_once(language, [] { tidySetLanguage("en"); });
    std::lock_guard lock(creating);
    return tidyCreate();
}

void collectLinks(TidyNode parent, bool utf8, std::vector<PageLink>& links, Reader& r, const MarkupLimits& limits) {
    // The tree can be as deep as the page's nesting: walk it without recursion.
    std::vector<TidyNode> pending;
    for (TidyNode child = tidyGetChild(parent); child; child = tidyGetNext(child)) pending.push_back(child);
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        TidyNode node = pending.back();
        pending.pop_back();
        const TidyNodeType type = tidyNodeGetType(node);
        if (type == TidyNode_Start || type == TidyNode_StartEnd) {
            const TidyTagId tag = tidyNodeGetId(node);
            for (TidyAttr a = tidyAttrFirst(node); a; a = tidyAttrNext(a)) {
                const TidyAttrId id = tidyAttrGetId(a);
                const char* name = tidyAttrName(a);
                if (id == TidyAttr_UNKNOWN) {
                    if (name && !allowedUnknown(name) && tag != TidyTag_UNKNOWN) {
                        if (r.notes.size() < limits.mostNotes) {
                            const char* element = tidyNodeGetName(node);
                            r.notes.push_back(MarkupNote{static_cast<int>(tidyNodeLine(node)),
                                                         static_cast<int>(tidyNodeColumn(node)),
                                                         texts::unknownAttribute(element ? element : "", name)});
                        } else {
                            ++r.dropped;
                        }
                    }
                    continue;
                }
                if (!isLinkAttribute(id, tag)) continue;
                const char* value = tidyAttrValue(a);
                if (!value) continue;
                links.push_back(PageLink{ascii::toUpper(name ? name : ""), pageBytes(value, utf8),
                                         static_cast<int>(tidyNodeLine(node)),
                                         static_cast<int>(tidyNodeColumn(node))});
            }
        }
        const std::size_t before = pending.size();
        for (TidyNode child = tidyGetChild(node); child; child = tidyGetNext(child)) pending.push_back(child);
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(before), pending.end());
    }
}

}  // namespace

int lineAt(std::string_view text, std::size_t position) {
    if (position > text.size()) position = text.size();
    int line = 1;
    for (std::size_t i = 0; i < position; ++i) {
        const char c = text[i];
        // The "\r" of "\r\n" does not count: its "\n" ends the line.
        if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
    }
    return line;
}

PageMarkup readMarkup(std::string_view page, const MarkupLimits& limits, const std::atomic<bool>& cancel) {
    PageMarkup out;
    Reader r;
    r.page = page;
    r.cancel = &cancel;
    r.mostNotes = limits.mostNotes;
    r.deadline = std::chrono::steady_clock::now() + limits.timeLimit;
    const bool utf8 = page.size() >= 3 && std::memcmp(page.data(), "\xEF\xBB\xBF", 3) == 0;

    TidyDoc doc = newDocument();
    tidySetAppData(doc, &r);
    tidySetMessageCallback(doc, onMessage);
    TidyOutputSink nowhere;
    tidyInitSink(&nowhere, nullptr, discardByte);
    tidySetErrorSink(doc, &nowhere);
    tidyOptSetValue(doc, TidyInCharEncoding, "raw");
    tidyOptSetBool(doc, TidyFixUri, no);  // values as the page writes them
    tidyOptSetBool(doc, TidyQuiet, yes);
    tidyOptSetBool(doc, TidyShowInfo, no);

    TidyInputSource source;
    tidyInitSource(&source, &r, getByte, ungetByte, atEnd);
    tidyParseSource(doc, &source);

    if (r.stopped && !r.timedOut) {
        tidyRelease(doc);
        out.cancelled = true;
        return out;
    }
    collectLinks(tidyGetRoot(doc), utf8, out.links, r, limits);
    tidyRelease(doc);

    std::stable_sort(r.notes.begin(), r.notes.end(), [](const MarkupNote& a, const MarkupNote& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    out.notes = std::move(r.notes);
    if (r.timedOut) {
        const int line = lineAt(page, r.stoppedAt);
        out.notes.push_back(MarkupNote{line, 0, texts::markupStopped(limits.timeLimit.count(), line)});
    }
    if (r.dropped > 0) out.notes.push_back(MarkupNote{out.notes.empty() ? 1 : out.notes.back().line, 0,
                                                      texts::moreMarkup(r.dropped)});
    return out;
}

}  // namespace site
