// SPDX-License-Identifier: GPL-3.0-or-later
// One page read by libtidy: its markup problems and every link and SRC it holds, with their lines.
#include "site/PageMarkup.h"

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <pthread.h>
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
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
    case ANCHOR_NOT_UNIQUE:
        return true;
    default:
        return false;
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
    case TidyAttr_LONGDESC:
        return true;
    case TidyAttr_DATA:
        return tag == TidyTag_OBJECT;
    default:
        return false;
    }
}

// Attribute names libtidy does not know but browsers read: HTML's own
// "data-" ones, and those of the editor's media tag ("<EMBED SRC=... AUTOSTART=TRUE
// LOOP=TRUE VOLUME=60 HIDDEN=TRUE>"), which must not count against the pages it writes.
bool allowedUnknown(std::string_view name, TidyTagId tag) {
    if (name.size() > 5 && common::ascii::equalsIgnoringCase(name.substr(0, 5), "data-")) return true;
    return tag == TidyTag_EMBED &&
           (common::ascii::equalsIgnoringCase(name, "autostart") || common::ascii::equalsIgnoringCase(name, "volume"));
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

// One page's reading. libtidy 5.6 parses nested elements by recursion and
// takes time that grows with the square of the nesting; a page of 100,000
// nested elements overflows a thread's stack, and one of 50,000 takes seconds.
// So every block libtidy asks for comes from here and is listed: each request
// looks at the stack left, and every so often at the cancel flag and the clock,
// and when one of them says stop, the reading is left with a jump back to
// `parseGuarded` and the listed blocks, the whole document among them, are
// freed. libtidy is C: no destructor is skipped by the jump.
struct Block {
    Block* previous;
    Block* next;
    std::size_t size;
    std::size_t unused;  // keeps what follows aligned as malloc's blocks are
};
static_assert(sizeof(Block) % alignof(std::max_align_t) == 0);

enum class Stop { None, Cancelled, Time, Depth, Memory };

struct Reading {
    TidyAllocator allocator;  // first: libtidy hands this address back
    Block blocks{&blocks, &blocks, 0, 0};

    std::string_view page;
    std::size_t position = 0;

    bool armed = false;  // jumps only while parseGuarded runs
    std::jmp_buf jump;
    Stop stop = Stop::None;
    std::uintptr_t stackLimit = 0;
    std::chrono::steady_clock::time_point deadline;
    const std::atomic<bool>* cancel = nullptr;
    unsigned untilClock = 0;

    std::vector<MarkupNote> notes;
    std::size_t mostNotes = 0;
    std::size_t dropped = 0;
    std::vector<std::string> unknownElements;  // "foo" of "<foo>", which libtidy then also reports as discarded

    [[noreturn]] void leave(Stop why) {
        stop = why;
        armed = false;
        std::longjmp(jump, 1);
    }
    void look() {
        if (!armed) return;
        char here;
        if (reinterpret_cast<std::uintptr_t>(&here) < stackLimit) leave(Stop::Depth);
        if (untilClock-- > 0) return;
        untilClock = 255;
        if (cancel->load(std::memory_order_relaxed)) leave(Stop::Cancelled);
        if (std::chrono::steady_clock::now() >= deadline) leave(Stop::Time);
    }
};

Reading* readingOf(TidyAllocator* self) { return reinterpret_cast<Reading*>(self); }

void* blockData(Block* b) { return b + 1; }
Block* blockOf(void* data) { return static_cast<Block*>(data) - 1; }

void link(Reading* r, Block* b) {
    b->previous = &r->blocks;
    b->next = r->blocks.next;
    r->blocks.next->previous = b;
    r->blocks.next = b;
}

void unlink(Block* b) {
    b->previous->next = b->next;
    b->next->previous = b->previous;
}

void* TIDY_CALL allocate(TidyAllocator* self, std::size_t bytes) {
    Reading* r = readingOf(self);
    r->look();
    auto* b = static_cast<Block*>(std::malloc(sizeof(Block) + bytes));
    if (!b) {
        if (r->armed) r->leave(Stop::Memory);
        return nullptr;
    }
    b->size = bytes;
    link(r, b);
    return blockData(b);
}

void* TIDY_CALL reallocate(TidyAllocator* self, void* data, std::size_t bytes) {
    if (!data) return allocate(self, bytes);
    Reading* r = readingOf(self);
    r->look();
    Block* old = blockOf(data);
    unlink(old);
    auto* b = static_cast<Block*>(std::realloc(old, sizeof(Block) + bytes));
    if (!b) {
        link(r, old);
        if (r->armed) r->leave(Stop::Memory);
        return nullptr;
    }
    b->size = bytes;
    link(r, b);
    return blockData(b);
}

void TIDY_CALL release(TidyAllocator*, void* data) {
    if (!data) return;
    Block* b = blockOf(data);
    unlink(b);
    std::free(b);
}

// libtidy calls this only when its tree has lost its integrity.
void TIDY_CALL panic(TidyAllocator* self, ctmbstr) {
    Reading* r = readingOf(self);
    if (r->armed) r->leave(Stop::Memory);
    std::abort();
}

const TidyAllocatorVtbl guardedAllocation = {allocate, reallocate, release, panic};

void releaseAll(Reading& r) {
    for (Block* b = r.blocks.next; b != &r.blocks;) {
        Block* next = b->next;
        std::free(b);
        b = next;
    }
    r.blocks.next = r.blocks.previous = &r.blocks;
}

// The lowest address the stack of this thread may reach before the reading
// is left: room for what libtidy does between two requests, and for our callbacks.
std::uintptr_t stackLimitOfThisThread() {
    constexpr std::uintptr_t margin = 512 * 1024;
    pthread_attr_t attributes;
    if (::pthread_getattr_np(::pthread_self(), &attributes) != 0) return 0;
    void* lowest = nullptr;
    std::size_t size = 0;
    const bool known = ::pthread_attr_getstack(&attributes, &lowest, &size) == 0;
    ::pthread_attr_destroy(&attributes);
    return known ? reinterpret_cast<std::uintptr_t>(lowest) + margin : 0;
}

// The checks of the clock and the cancel flag come every 4 KiB of the page
// too: a long text without tags asks for few blocks.
constexpr std::size_t checkEvery = 4096;

int TIDY_CALL getByte(void* data) {
    auto* r = static_cast<Reading*>(data);
    if (r->position >= r->page.size()) return static_cast<int>(EndOfStream);
    if (r->position % checkEvery == 0) {
        r->untilClock = 0;
        r->look();
    }
    return static_cast<unsigned char>(r->page[r->position++]);
}

void TIDY_CALL ungetByte(void* data, byte) {
    auto* r = static_cast<Reading*>(data);
    if (r->position > 0) --r->position;
}

Bool TIDY_CALL atEnd(void* data) {
    auto* r = static_cast<Reading*>(data);
    return r->position >= r->page.size() ? yes : no;
}

void TIDY_CALL discardByte(void*, byte) {}

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

void note(Reading& r, int line, int column, std::string text) {
    if (r.notes.size() >= r.mostNotes) {
        ++r.dropped;
        return;
    }
    r.notes.push_back(MarkupNote{line, column, std::move(text)});
}

Bool TIDY_CALL onMessage(TidyMessage message) {
    auto* r = static_cast<Reading*>(tidyGetAppData(tidyGetMessageDoc(message)));
    const unsigned code = tidyGetMessageCode(message);
    if (!kept(code, tidyGetMessageLevel(message))) return no;
    const char* text = tidyGetMessageDefault(message);
    const std::string_view said = text ? text : "";
    try {
        if (code == UNKNOWN_ELEMENT || code == UNKNOWN_ELEMENT_LOOKS_CUSTOM) {
            // "<foo> is not recognized!": the discarding of "<foo>" and "</foo>" that follows says nothing more.
            const std::size_t close = said.find('>');
            if (!said.empty() && said[0] == '<' && close != std::string_view::npos)
                r->unknownElements.emplace_back(said.substr(1, close - 1));
        } else if (code == DISCARDING_UNEXPECTED) {
            for (const std::string& name : r->unknownElements)
                if (endsWith(said, "<" + name + ">") || endsWith(said, "</" + name + ">")) return no;
        }
        note(*r, tidyGetMessageLine(message), tidyGetMessageColumn(message), std::string(said));
    } catch (...) {
        // Nothing may be thrown through libtidy; a note that finds no memory is left out.
    }
    return no;  // never printed anywhere
}

// libtidy sets its language, a setting of the whole library, when a document
// is made unless a program chose one: choosing it once keeps documents made
// on several threads from writing it at the same time. Making a document also
// fills a table of the library's own; the lock keeps two threads from filling it at once.
std::mutex creating;

TidyDoc newDocument(Reading& r) {
    static std::once_flag language;
    std::call_once(language, [] { tidySetLanguage("en"); });
    std::lock_guard lock(creating);
    return tidyCreateWithAllocator(&r.allocator);
}

// Only plain values live in this frame, which the jump leaves.
bool parseGuarded(TidyDoc doc, TidyInputSource* source, Reading* r) {
    if (setjmp(r->jump) != 0) return false;
    r->armed = true;
    tidyParseSource(doc, source);
    r->armed = false;
    return true;
}

void collectLinks(TidyNode parent, bool utf8, std::vector<PageLink>& links, Reading& r) {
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
                    if (name && !allowedUnknown(name, tag) && tag != TidyTag_UNKNOWN) {
                        const char* element = tidyNodeGetName(node);
                        note(r, static_cast<int>(tidyNodeLine(node)), static_cast<int>(tidyNodeColumn(node)),
                             texts::unknownAttribute(element ? element : "", name));
                    }
                    continue;
                }
                if (!isLinkAttribute(id, tag)) continue;
                const char* value = tidyAttrValue(a);
                if (!value) continue;
                links.push_back(PageLink{common::ascii::toUpper(name ? name : ""), pageBytes(value, utf8),
                                         static_cast<int>(tidyNodeLine(node)), static_cast<int>(tidyNodeColumn(node))});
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
    Reading r;
    r.allocator.vtbl = &guardedAllocation;
    r.page = page;
    r.cancel = &cancel;
    r.mostNotes = limits.mostNotes;
    r.deadline = std::chrono::steady_clock::now() + limits.timeLimit;
    r.stackLimit = stackLimitOfThisThread();
    const bool utf8 = page.size() >= 3 && std::memcmp(page.data(), "\xEF\xBB\xBF", 3) == 0;

    TidyDoc doc = newDocument(r);
    if (!doc) {
        releaseAll(r);
        out.notes.push_back(MarkupNote{1, 0, texts::markupStopped(texts::StopReason::Memory, 0, 1)});
        return out;
    }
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
    if (parseGuarded(doc, &source, &r)) {
        collectLinks(tidyGetRoot(doc), utf8, out.links, r);
        tidyRelease(doc);
    }
    // Whatever libtidy still holds: everything when the reading was left.
    releaseAll(r);

    if (r.stop == Stop::Cancelled) {
        out.cancelled = true;
        return out;
    }
    std::stable_sort(r.notes.begin(), r.notes.end(), [](const MarkupNote& a, const MarkupNote& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    out.notes = std::move(r.notes);
    if (r.dropped > 0)
        out.notes.push_back(MarkupNote{out.notes.empty() ? 1 : out.notes.back().line, 0, texts::moreMarkup(r.dropped)});
    if (r.stop != Stop::None) {
        const int line = lineAt(page, r.position);
        const texts::StopReason why = r.stop == Stop::Time    ? texts::StopReason::Time
                                      : r.stop == Stop::Depth ? texts::StopReason::Depth
                                                              : texts::StopReason::Memory;
        out.notes.push_back(MarkupNote{line, 0, texts::markupStopped(why, limits.timeLimit.count(), line)});
    }
    return out;
}

}  // namespace site
