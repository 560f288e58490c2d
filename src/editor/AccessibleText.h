// SPDX-License-Identifier: GPL-3.0-or-later
// An editing control's text in the offsets assistive technology counts, and
// the events that tell it of changes, caret moves and selections.
#pragma once

#include <QString>
#include <optional>
#include <string>

class QAccessibleEvent;

namespace editor {

class EditorControl;

// Where the events for assistive technology go: the toolkit's accessibility
// bridge, unless a test or benchmark takes them (nullptr gives them back).
using AccessibilityEventSink = void (*)(QAccessibleEvent* event);
void setAccessibilityEventSink(AccessibilityEventSink sink);

// Offsets are UTF-16 code units from the start of the document, as Qt's
// accessibility interfaces count them. In a single-byte character set each
// byte is one unit, so offsets are byte positions and the text is the set's
// characters; what follows is about UTF-8. Each is found from the control's index
// of line starts in those units (kept up by the control itself while this is
// active) plus a count within one line, so no offset costs a count from the
// top of the document; within a long line the last place found is kept, so a
// caret moving along it is counted from where it was.
//
// The toolkit's interfaces carry offsets as int: assistive technology reaches
// the first `reach` units of a longer text, and an offset past them is told as
// `reach`, the end of what it can reach, never wrapped. Changes are told as
// they look within that reach: one beyond it is not told, one running past it
// is told up to it.
class AccessibleText {
public:
    static constexpr long reach = 2147483647;  // INT_MAX

    explicit AccessibleText(EditorControl& control);
    ~AccessibleText();
    AccessibleText(const AccessibleText&) = delete;
    AccessibleText& operator=(const AccessibleText&) = delete;

    // Assistive technology came or went: the character index and the
    // notifications of changes are kept only while it is there.
    void setActive(bool on);
    bool active() const { return active_; }

    long offsetOf(long position) const;
    long positionOf(long offset) const;
    long length() const;  // in offsets
    // The text between two byte positions.
    QString text(long start, long end) const;
    // Text given by assistive technology as the control's bytes: UTF-8, or the
    // single-byte set's, which holds no byte for a character it lacks (that
    // character is left out, as when it is typed).
    std::string bytesOf(const QString& text) const;
    // The same, at most `units` UTF-16 units of it (a character that would
    // pass them is left out).
    QString textWithin(long start, long end, long units) const;
    // The byte position where the reach ends (the length, for a shorter text).
    long reachEnd() const { return positionOf(reach); }

    // Sends the event of the last change, now that it has been made.
    void flush();

    // The control shows its bytes in another character set: offsets and text
    // are counted anew.
    void charsetChanged();

private:
    void beforeChange(long position, int type, long length);
    void uiUpdated();
    void ensureIndex() const;
    bool singleByte() const;
    long lineUnits(long start, long end) const;

    EditorControl& c_;
    bool active_ = false;
    mutable bool indexed_ = false;
    // The last position found in a line and its offset.
    mutable long cacheLine_ = -1, cachePosition_ = 0, cacheOffset_ = 0;
    // A change made, its event not yet sent: inserted text is read once it is
    // in, removed text before it goes.
    struct Change {
        bool insert = false;
        long position = 0;
        long length = 0;
        long offset = 0;
        QString removed;
    };
    std::optional<Change> pending_;
    long caretOffset_ = -1;
    long selectionStart_ = -1, selectionEnd_ = -1;
};

}  // namespace editor
