// SPDX-License-Identifier: GPL-3.0-or-later
// Styling on request, a record of what waits, and the idle steps that fill it in.
//
// Every byte not in `waiting_` has the style that one pass of the state machine
// from the top of the current text gives it. Edits keep that true by adding what
// they may change: the new bytes and the bytes after them up to the first "<" or
// ">", which sets the state whatever came before. The control's end of styled
// text is kept at the first waiting byte, so it asks whenever it shows text from
// there on; a request for text far beyond it styles what the window shows, in
// the state computed from the text alone, and leaves the rest to the idle steps.
#include "editor/Colouring.h"

#include <algorithm>
#include <cstring>

#include "editor/Editor.h"
#include "editor/HtmlStyler.h"
#include "framework/IdleStep.h"

namespace editor {

namespace {

using Sci = QsciScintillaBase;
using Clock = std::chrono::steady_clock;

// The edits reported to the colouring: before they happen, so that the text they
// change can still be read, and without the flags of the finished insertion or
// deletion, which cost the control a count of every character before them.
constexpr long editFlags = Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE;

constexpr long chunk = static_cast<long>(EditorControl::styleChunk);

}  // namespace

Colouring::Colouring(EditorControl& control, framework::IdleStep* idle) : QObject(&control), c_(control), idle_(idle) {
    c_.send(Sci::SCI_SETMODEVENTMASK, static_cast<unsigned long>(c_.send(Sci::SCI_GETMODEVENTMASK) | editFlags));
    document_ = reinterpret_cast<const void*>(c_.SendScintilla(Sci::SCI_GETDOCPOINTER));
    length_ = c_.send(Sci::SCI_GETLENGTH);
    html_ = c_.colouredAsHtml();
    waiting_.add(0, length_);
    ended_ = c_.send(Sci::SCI_GETENDSTYLED);
    connect(&c_, &Sci::SCN_STYLENEEDED, this, [this](long position) {
        if (c_.colouring()) styleNeeded(position);
    });
    connect(&c_, &Sci::SCN_MODIFIED, this,
            [this](long position, int type, const char*, long length, long, long, int, int, int, int) {
                edited(position, type, length);
            });
    // A paint may have laid out part of a long line, whose rest is measured
    // in the idle steps.
    connect(&c_, &Sci::SCN_PAINTED, this, [this] { schedule(); });
}

Colouring::~Colouring() { unschedule(); }

// Takes in what changed without passing through here: edits made while the
// control reported none, another document, a change between plain text and
// HTML, styles cleared or the end of styled text moved back.
void Colouring::sync() {
    const long mask = c_.send(Sci::SCI_GETMODEVENTMASK);
    const bool unseen = (mask & editFlags) != editFlags;
    if (unseen) c_.send(Sci::SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask | editFlags));
    const auto* document = reinterpret_cast<const void*>(c_.SendScintilla(Sci::SCI_GETDOCPOINTER));
    const long length = c_.send(Sci::SCI_GETLENGTH);
    const long ended = c_.send(Sci::SCI_GETENDSTYLED);
    const bool html = c_.colouredAsHtml();
    if (document != document_ || html != html_) {
        document_ = document;
        html_ = html;
        waiting_.clear();
        waiting_.add(0, length);
    } else if ((unseen || length != length_) && (html || !waiting_.empty())) {
        // An unseen edit moved the end of styled text back to where it happened at
        // the latest; from there on nothing is known, not even where the waiting
        // ranges moved to. (Plain text is style 0 throughout and the control gives
        // new text style 0: there only text still waiting for its zeros matters.)
        const long from = std::min({ended, ended_, waiting_.empty() ? length : waiting_.first()});
        waiting_.clear();
        waiting_.add(from, length);
    } else if (html && ended < ended_) {
        waiting_.add(ended, length);
    }
    length_ = length;
    ended_ = ended;
}

void Colouring::edited(long position, int type, long length) {
    if (!(type & editFlags) || length <= 0) return;
    sync();
    const long at = position;
    const bool html = html_;
    if (type & Sci::SC_MOD_BEFOREINSERT) {
        // New bytes arrive with style 0, right for plain text.
        const long reset = html ? firstResetFrom(at) : at;
        waiting_.inserted(at, length);
        if (html) waiting_.add(at, reset + length);
        length_ += length;
    } else {
        const long reset = html ? firstResetFrom(at + length) : at + length;
        waiting_.deleted(at, length);
        if (html) waiting_.add(at, reset - length);
        length_ -= length;
    }
    // The control moves its end of styled text back to the edit.
    ended_ = std::min(ended_, at);
    schedule();
}

void Colouring::styleNeeded(long position) {
    sync();
    const long to = std::min(position, length_);
    if (!waiting_.empty() && waiting_.first() < to) {
        long from = waiting_.first();
        if (idle_ && to - from > limits_.jumpDistance) {
            // Only a request that ends in the window counts as a jump: a caller
            // asking for styles beyond it (styling the whole text at once) gets them.
            const long top = c_.send(Sci::SCI_GETFIRSTVISIBLELINE);
            const long rows = c_.send(Sci::SCI_LINESONSCREEN);
            const long firstLine = c_.send(Sci::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(top));
            const long lastLine = c_.send(Sci::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(top + rows + 2));
            const long shownFrom = c_.send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(firstLine));
            const long after = c_.send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(lastLine + 1));
            const long shownTo = after < 0 ? length_ : after;
            if (to <= shownTo && shownFrom - from > limits_.jumpDistance) {
                from = shownFrom;
                ++figures_.jumps;
            }
        }
        styleWaiting(from, to);
    }
    restoreEnd();
    schedule();
}

bool Colouring::step() {
    const auto started = Clock::now();
    if (!c_.colouring()) return false;
    sync();
    while (!waiting_.empty()) {
        const UnstyledRanges::Range r = waiting_.ranges().front();
        writeStyles(r.from, std::min(r.to, r.from + chunk), stateBefore(r.from));
        if (Clock::now() - started >= limits_.stepBudget) break;
    }
    restoreEnd();
    bool measuring = false;
    if (waiting_.empty()) {
        // The rest of the step measures long lines; they ask for their styles
        // themselves, and none wait now.
        const auto left =
            limits_.stepBudget - std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
        measuring = c_.send(Sci::SCI_MEASURELONGLINES, static_cast<unsigned long>(std::max<long>(left.count(), 1))) > 0;
    }
    ++figures_.steps;
    figures_.longestStep =
        std::max(figures_.longestStep, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started));
    return !waiting_.empty() || measuring;
}

bool Colouring::measuring() const { return c_.send(Sci::SCI_MEASURELONGLINES, 0) > 0; }

void Colouring::styleWaiting(long from, long to) {
    std::vector<UnstyledRanges::Range> due;
    for (const UnstyledRanges::Range& r : waiting_.ranges()) {
        if (r.from >= to) break;
        if (r.to > from) due.push_back({std::max(r.from, from), std::min(r.to, to)});
    }
    for (const UnstyledRanges::Range& r : due) writeStyles(r.from, r.to, stateBefore(r.from));
}

// Styles [from, to) going on from `state`, the state before `from`. The text is
// read and styled in chunks through the control's buffer, one message each:
// per-character and per-run messages cost far more than the state machine.
void Colouring::writeStyles(long from, long to, int state) {
    if (from >= to) return;
    const bool html = html_;
    unsigned char* styles = c_.styleBuffer();
    c_.send(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(from), 255);
    for (long pos = from; pos < to;) {
        const long n = std::min(chunk, to - pos);
        if (html)
            state = htmlstyle::styleRange(text(pos, n), static_cast<std::size_t>(n), state, styles);
        else
            std::memset(styles, htmlstyle::Plain, static_cast<std::size_t>(n));
        c_.sendPointer(Sci::SCI_SETSTYLINGEX, static_cast<unsigned long>(n), styles);
        pos += n;
    }
    figures_.bytesStyled += to - from;
    if (figures_.firstStyled < 0 || from < figures_.firstStyled) figures_.firstStyled = from;
    figures_.styledTo = std::max(figures_.styledTo, to);
    waiting_.remove(from, to);
}

// The state before `pos` as one pass from the top reaches it. When the byte before
// is not waiting, its style is that state; otherwise the state comes from the text
// alone: from the last "<" or ">" before pos, or, when the waiting stretch has
// none, through the whole stretch from the style before it.
int Colouring::stateBefore(long pos) {
    if (pos <= 0 || !html_) return htmlstyle::Plain;
    const UnstyledRanges::Range* r = waiting_.find(pos - 1);
    if (!r) return storedStyle(pos - 1);
    const long lo = r->from;
    for (long end = pos; end > lo;) {
        const long n = std::min(chunk, end - lo);
        const std::size_t k = htmlstyle::lastReset(text(end - n, n), static_cast<std::size_t>(n));
        // The state before a resetting byte does not matter.
        if (k < static_cast<std::size_t>(n)) return runFrom(end - n + static_cast<long>(k), pos, htmlstyle::Plain);
        end -= n;
    }
    return runFrom(lo, pos, lo > 0 ? storedStyle(lo - 1) : htmlstyle::Plain);
}

int Colouring::runFrom(long from, long to, int state) const {
    for (long at = from; at < to;) {
        const long n = std::min(chunk, to - at);
        state = htmlstyle::runState(text(at, n), static_cast<std::size_t>(n), state);
        at += n;
    }
    return state;
}

int Colouring::storedStyle(long pos) const {
    const int s = static_cast<int>(c_.send(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)) & 0xFF);
    return s < htmlstyle::styleCount ? s : htmlstyle::Plain;
}

// The first "<" or ">" at or after pos, or the end of the text.
long Colouring::firstResetFrom(long pos) const {
    for (long n = 256; pos < length_; n = std::min(n * 4, chunk)) {
        const long len = std::min(n, length_ - pos);
        const std::size_t k = htmlstyle::firstReset(text(pos, len), static_cast<std::size_t>(len));
        if (k < static_cast<std::size_t>(len)) return pos + static_cast<long>(k);
        pos += len;
    }
    return length_;
}

// A pointer to `length` bytes at pos. A range that straddles the control's gap
// makes it move the gap to the start of the range, which costs at most the range.
const char* Colouring::text(long pos, long length) const {
    return reinterpret_cast<const char*>(
        c_.SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(pos), length));
}

// The control's end of styled text goes back to the first waiting byte, so that
// it asks again for anything it shows from there on.
void Colouring::restoreEnd() {
    ended_ = waiting_.empty() ? length_ : waiting_.first();
    c_.send(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(ended_), 255);
}

void Colouring::schedule() {
    if (task_ || !idle_ || !c_.colouring() || (waiting_.empty() && !measuring())) return;
    task_ = idle_->add([this] {
        if (!step()) unschedule();
    });
}

void Colouring::unschedule() {
    if (task_ && idle_) idle_->remove(task_);
    task_ = 0;
}

}  // namespace editor
