// SPDX-License-Identifier: GPL-3.0-or-later
// Offsets for assistive technology through the control's character index, and the change events.
#include "editor/AccessibleText.h"

#include <QAccessible>
#include <algorithm>
#include <climits>
#include <string_view>

#include "editor/Editor.h"
#include "editor/Utf16Text.h"

namespace editor {

namespace {

using Sci = QsciScintillaBase;
constexpr unsigned long utf16Index = Sci::SC_LINECHARACTERINDEX_UTF16;

// The events cut offsets at INT_MAX through clampedOffset, while changes are measured against
// reach; both have to be the same limit.
static_assert(AccessibleText::reach == INT_MAX, "the toolkit's offsets are int");

// The events take an int, so an offset of 3000000000 is told as 2147483647 where a bare cast could
// give a negative number.
int clampedOffset(long offset) { return static_cast<int>(std::clamp<long>(offset, 0, INT_MAX)); }

AccessibilityEventSink eventSink = nullptr;

// The events are locals of the callers, so a sink may use the pointer only during the call.
void send(QAccessibleEvent& e) {
    if (eventSink)
        eventSink(&e);
    else
        QAccessible::updateAccessibility(&e);
}

}  // namespace

void setAccessibilityEventSink(AccessibilityEventSink sink) { eventSink = sink; }

// Both connections have the control as their context and last as long as it does, while the
// lambdas use this object: it has to be there whenever the control can emit. They stay connected
// while inactive, when the handlers return at once.
AccessibleText::AccessibleText(EditorControl& control) : c_(control) {
    QObject::connect(&c_, &Sci::SCN_MODIFIED, &c_, [this](long position, int type, const char*, long length) {
        beforeChange(position, type, length);
    });
    QObject::connect(&c_, &Sci::SCN_UPDATEUI, &c_, [this](int) { uiUpdated(); });
}

AccessibleText::~AccessibleText() = default;

void AccessibleText::setActive(bool on) {
    if (on == active_) return;
    active_ = on;
    // A change still waiting is dropped untold. The -1 values match no real offset, so the first
    // update after activation always tells the caret.
    pending_.reset();
    caretOffset_ = selectionStart_ = selectionEnd_ = -1;
    cacheLine_ = -1;
    if (on) {
        ensureIndex();
        // Only the notifications before a change are asked for: the control's
        // own accessibility support answers the ones after it by counting the
        // characters from the top, and would do so for every key. Others (the
        // colouring, recovery) ask for the same, so they are added, and left
        // when assistive technology goes.
        c_.send(Sci::SCI_SETMODEVENTMASK,
                static_cast<unsigned long>(c_.send(Sci::SCI_GETMODEVENTMASK) | Sci::SC_MOD_BEFOREINSERT |
                                           Sci::SC_MOD_BEFOREDELETE));
    } else {
        // The control counts allocations of this index, so indexed_ keeps each release paired with
        // one allocation.
        if (indexed_) c_.send(Sci::SCI_RELEASELINECHARACTERINDEX, utf16Index);
        indexed_ = false;
    }
}

bool AccessibleText::singleByte() const { return common::isSingleByte(c_.charset()); }

// To be called once the control has its new set: singleByte() reads the present one, while
// indexed_ still tells whether the former one had an index.
void AccessibleText::charsetChanged() {
    // The control keeps its index of line starts in UTF-16 only for UTF-8
    // text, and does not count it again when the set changes.
    if (indexed_) c_.send(Sci::SCI_RELEASELINECHARACTERINDEX, utf16Index);
    indexed_ = false;
    pending_.reset();
    cacheLine_ = -1;
    caretOffset_ = selectionStart_ = selectionEnd_ = -1;
    if (active_) ensureIndex();
}

void AccessibleText::ensureIndex() const {
    if (indexed_ || singleByte()) return;
    c_.send(Sci::SCI_ALLOCATELINECHARACTERINDEX, utf16Index);
    indexed_ = true;
}

// The UTF-16 units in the bytes from start up to end, which should lie on character boundaries: a
// two-byte character counts one, a four-byte character two.
long AccessibleText::lineUnits(long start, long end) const {
    if (end <= start) return 0;
    const auto* p = reinterpret_cast<const char*>(
        c_.SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    return p ? static_cast<long>(utf16::unitsOf(std::string_view(p, static_cast<std::size_t>(end - start)))) : 0;
}

// The line's start offset plus the units before the position. With a line starting at byte 100 and
// offset 90, and five bytes "aéé" up to position 105, the result is 93; a following call for 107
// counts only the last two bytes.
long AccessibleText::offsetOf(long position) const {
    position = std::clamp<long>(position, 0, c_.send(Sci::SCI_GETLENGTH));
    if (singleByte()) return position;
    ensureIndex();
    const long line = c_.send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    long from = c_.send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    long offset = c_.send(Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line), utf16Index);
    // The kept place serves only a position at or after it in the same line; a move backwards is
    // counted from the line start again.
    if (line == cacheLine_ && cachePosition_ >= from && cachePosition_ <= position) {
        from = cachePosition_;
        offset = cacheOffset_;
    }
    offset += lineUnits(from, position);
    cacheLine_ = line;
    cachePosition_ = position;
    cacheOffset_ = offset;
    return offset;
}

// The way back from offsetOf: the index finds the line, then bytes are walked until the remaining
// units are used up. An offset beyond the text gives its end, which reachEnd() relies on.
long AccessibleText::positionOf(long offset) const {
    offset = std::clamp<long>(offset, 0, length());
    if (singleByte()) return offset;
    ensureIndex();
    const long line = c_.send(Sci::SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(offset), utf16Index);
    long from = c_.send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    long fromOffset = c_.send(Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line), utf16Index);
    if (line == cacheLine_ && cachePosition_ >= from && cacheOffset_ <= offset) {
        from = cachePosition_;
        fromOffset = cacheOffset_;
    }
    // For the last line this asks for the line after it, which the control answers with the end of
    // the text.
    const long lineEnd = c_.send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1));
    const auto* p = reinterpret_cast<const char*>(
        c_.SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), lineEnd - from));
    const long position =
        from + (p ? static_cast<long>(utf16::bytesFor(std::string_view(p, static_cast<std::size_t>(lineEnd - from)),
                                                      static_cast<std::size_t>(offset - fromOffset)))
                  : 0);
    cacheLine_ = line;
    cachePosition_ = position;
    // Counted from the bytes found rather than copied from the request: an offset between the two
    // units of a four-byte character is no character boundary, and the kept position and offset
    // must agree.
    cacheOffset_ = fromOffset + lineUnits(from, position);
    return position;
}

// Only the last line is counted; the index gives the units before it.
long AccessibleText::length() const {
    if (singleByte()) return c_.send(Sci::SCI_GETLENGTH);
    ensureIndex();
    const long lines = c_.send(Sci::SCI_GETLINECOUNT);
    const long last = lines - 1;
    const long start = c_.send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(last));
    return c_.send(Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(last), utf16Index) +
           lineUnits(start, c_.send(Sci::SCI_GETLENGTH));
}

// A reversed range is empty, as end is raised to start. The result is a copy and does not depend
// on the control's buffer.
QString AccessibleText::text(long start, long end) const {
    const long length = c_.send(Sci::SCI_GETLENGTH);
    start = std::clamp<long>(start, 0, length);
    end = std::clamp<long>(end, start, length);
    if (end == start) return {};
    const auto* p = reinterpret_cast<const char*>(
        c_.SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    if (!p) return {};
    const std::string_view bytes(p, static_cast<std::size_t>(end - start));
    const std::u16string units =
        singleByte() ? utf16::text(bytes, common::charsetCharacters(c_.charset())) : utf16::text(bytes);
    return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
}

std::string AccessibleText::bytesOf(const QString& text) const {
    if (!singleByte()) return text.toUtf8().toStdString();
    std::string out;
    // Whole code points are looked up, so a surrogate pair is one character here and not two.
    for (const char32_t c : text.toUcs4())
        if (const auto b = common::byteOf(c_.charset(), c)) out.push_back(static_cast<char>(*b));
    return out;
}

// For 2 units of "a" and a four-byte character, at most 10 bytes are looked at; the second
// character would make 3 units, so only "a" is returned. The division keeps 3 * units + 4 from
// overflowing.
QString AccessibleText::textWithin(long start, long end, long units) const {
    const long length = c_.send(Sci::SCI_GETLENGTH);
    start = std::clamp<long>(start, 0, length);
    end = std::clamp<long>(end, start, length);
    units = std::max(0L, units);
    // In a single-byte set each byte is one unit.
    if (singleByte()) return text(start, start + std::min(end - start, units));
    // A unit takes at most three bytes (four for two units): no more is looked at.
    const long look = std::min(end - start, units > (LONG_MAX - 4) / 3 ? end - start : 3 * units + 4);
    if (look <= 0) return {};
    const auto* p = reinterpret_cast<const char*>(
        c_.SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), look));
    if (!p) return {};
    const std::size_t bytes =
        utf16::bytesFor(std::string_view(p, static_cast<std::size_t>(look)), static_cast<std::size_t>(units));
    return text(start, start + static_cast<long>(bytes));
}

void AccessibleText::beforeChange(long position, int type, long length) {
    if (!active_ || !(type & (Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE))) return;
    // The previous change must be told first: its inserted text is read at positions that this
    // change may move.
    flush();
    cacheLine_ = -1;
    Change ch;
    ch.insert = (type & Sci::SC_MOD_BEFOREINSERT) != 0;
    ch.position = position;
    ch.length = length;
    ch.offset = offsetOf(ch.position);
    cacheLine_ = -1;
    // Beyond the reach nothing assistive technology can see changes.
    if (ch.offset >= reach) return;
    // Removed text can be read only now, before it goes. At offset 2147483640 at most 7 units of
    // it are kept.
    if (!ch.insert) ch.removed = textWithin(ch.position, ch.position + length, reach - ch.offset);
    cacheLine_ = -1;  // the change moves what follows
    pending_ = std::move(ch);
}

void AccessibleText::flush() {
    if (!pending_) return;
    const Change ch = std::move(*pending_);
    // Cleared before sending, so a listener that calls back into flush() does not send the same
    // event twice.
    pending_.reset();
    if (ch.insert) {
        QAccessibleTextInsertEvent e(&c_, clampedOffset(ch.offset),
                                     textWithin(ch.position, ch.position + ch.length, reach - ch.offset));
        send(e);
    } else {
        QAccessibleTextRemoveEvent e(&c_, clampedOffset(ch.offset), ch.removed);
        send(e);
    }
}

// The text change goes out before the selection and caret, whose offsets already count in the
// changed text. Updates that move neither send nothing more.
void AccessibleText::uiUpdated() {
    if (!active_) return;
    flush();
    const long caret = c_.send(Sci::SCI_GETCURRENTPOS);
    const long anchor = c_.send(Sci::SCI_GETANCHOR);
    const long caretOffset = offsetOf(caret);
    if (caret != anchor) {
        const long a = offsetOf(anchor);
        // The anchor may lie on either side: anchor 8 and caret 3 are told as the selection 3 to 8
        // with the cursor at 3.
        const long start = std::min(a, caretOffset), end = std::max(a, caretOffset);
        if (start != selectionStart_ || end != selectionEnd_) {
            selectionStart_ = start;
            selectionEnd_ = end;
            QAccessibleTextSelectionEvent e(&c_, clampedOffset(start), clampedOffset(end));
            e.setCursorPosition(clampedOffset(caretOffset));
            send(e);
        }
    } else {
        // Forgotten so that selecting the same range again is told again.
        selectionStart_ = selectionEnd_ = -1;
    }
    if (caretOffset != caretOffset_) {
        caretOffset_ = caretOffset;
        QAccessibleTextCursorEvent e(&c_, clampedOffset(caretOffset));
        send(e);
    }
}

}  // namespace editor
