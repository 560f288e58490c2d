// SPDX-License-Identifier: GPL-3.0-or-later
// The editing control as assistive technology sees it, whenever it comes.
#include "editor/EditorAccessible.h"

#include <QAccessible>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <vector>

#include "common/QtText.h"
#include "editor/AccessibleText.h"
#include "editor/Editor.h"
#include "editor/EditorText.h"

namespace editor {

namespace {

using Sci = QsciScintillaBase;

// Presents each editing control to assistive technology as an editable text, turning the toolkit's
// queries into messages to the control. Offsets pass through the control's AccessibleText into
// document positions, and the positions found come back as offsets cut to what an int can hold.
// Text queries at, before and after an offset share unitAt to find the boundaries and rangeAsText
// to build the answer, while edits end in replaceText. A list of live controls and a flag for
// whether assistive technology is present are shared state: an activation reaches controls already
// made, and a control made later reads the flag.
int clamped(long offset) { return static_cast<int>(std::clamp<long>(offset, 0, INT_MAX)); }

// Every live editing control, so that assistive technology arriving later
// reaches the editors made before it (a file opened from the command line is
// loaded before the accessibility bridge is up).
std::vector<EditorControl*>& liveEditors() {
    // Being local to the function, the list is built on first use, so it does not depend on the
    // order in which statics of different files are set up. It owns none of the controls.
    static std::vector<EditorControl*> all;
    return all;
}

// Whether assistive technology is there, as the toolkit last told.
bool listening = false;

class Observer : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override {
        // The flag is stored as well as passed on, because a control created after this call finds
        // out from it alone.
        listening = active;
        for (EditorControl* e : liveEditors()) e->accessibleText().setActive(active);
    }
};

QAccessibleInterface* editorAccessible(const QString& className, QObject* object) {
    // The toolkit offers the class name of the object and then those of its base classes. Only an
    // exact match on a widget is taken, which is what the static_cast below relies on; for
    // anything else, null lets the other factories answer.
    if (className == QLatin1String(EditorControl::staticMetaObject.className()) && object && object->isWidgetType())
        return new EditorAccessible(static_cast<EditorControl*>(object));
    return nullptr;
}

}  // namespace

void followAssistiveTechnology() {
    // The initialiser of a local static runs once, so further calls, one for each new editor,
    // install nothing twice.
    static const bool installed = [] {
        // The toolkit asks every factory for the most derived class first, so
        // this one answers before the control's own, which serves its base class.
        QAccessible::installFactory(editorAccessible);
        // The toolkit keeps the pointer to the observer, so the object has to outlive this
        // function.
        static Observer observer;
        QAccessible::installActivationObserver(&observer);
        // The observer hears only of later changes, so the present state is read here.
        listening = QAccessible::isActive();
        return true;
    }();
    (void)installed;
}

void describeForAssistiveTechnology(EditorControl& editor) {
    followAssistiveTechnology();
    liveEditors().push_back(&editor);
    // The signal comes from the QObject destructor, when the EditorControl part is already gone.
    // The pointer is therefore only compared with the list's entries and not followed.
    QObject::connect(&editor, &QObject::destroyed, [e = &editor] {
        auto& all = liveEditors();
        all.erase(std::remove(all.begin(), all.end(), e), all.end());
    });
    // The control starts out telling of every kind of change, and an event is
    // delivered when any of its flags is in the mask (an insertion also carries
    // "performed by the user"): the mask is cleared whole, and each listener
    // adds the kinds it needs. Never the insertions and deletions after the
    // fact: the control's own accessibility support would count the characters
    // from the top for each.
    editor.send(Sci::SCI_SETMODEVENTMASK, 0);
    // This comes after the mask is cleared, since clearing it later would wipe out the kinds of
    // change a listener had added. The control must already have its AccessibleText, which its
    // constructor creates before calling here.
    if (listening) editor.accessibleText().setActive(true);
}

EditorAccessible::EditorAccessible(EditorControl* editor) : QAccessibleWidget(editor, QAccessible::EditableText) {}

EditorControl* EditorAccessible::editor() const { return static_cast<EditorControl*>(widget()); }

// Each interface is a separate base with its own address inside the object. The cast to that base
// has to happen before the pointer becomes void*, or the caller would use the wrong address.
void* EditorAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QAccessible::State EditorAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.multiLine = true;
    s.selectableText = true;
    s.focusable = true;
    // Asked of the control on each query, so a switch to read-only shows the next time the state
    // is read.
    if (editor()->send(Sci::SCI_GETREADONLY))
        s.readOnly = true;
    else
        s.editable = true;
    return s;
}

QString EditorAccessible::text(QAccessible::Text t) const {
    QString s = QAccessibleWidget::text(t);
    // Unnamed, the editor takes the name of its document window.
    if (t == QAccessible::Name && s.isEmpty())
        for (const QWidget* w = widget()->parentWidget(); w && s.isEmpty(); w = w->parentWidget()) s = w->windowTitle();
    return s;
}

void EditorAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    // A single selection is offered, with index 0. Any other index, or an empty selection, leaves
    // both offsets at 0.
    if (selectionIndex != 0 || selectionCount() == 0) return;
    AccessibleText& a = editor()->accessibleText();
    *startOffset = clamped(a.offsetOf(editor()->send(Sci::SCI_GETSELECTIONSTART)));
    *endOffset = clamped(a.offsetOf(editor()->send(Sci::SCI_GETSELECTIONEND)));
}

int EditorAccessible::selectionCount() const {
    return editor()->send(Sci::SCI_GETSELECTIONSTART) != editor()->send(Sci::SCI_GETSELECTIONEND) ? 1 : 0;
}

void EditorAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void EditorAccessible::removeSelection(int selectionIndex) {
    // Only the selection is dropped: it collapses to the caret, and the text stays.
    if (selectionIndex == 0)
        editor()->send(Sci::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(editor()->send(Sci::SCI_GETCURRENTPOS)));
}

void EditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0) return;
    AccessibleText& a = editor()->accessibleText();
    const long anchor = a.positionOf(startOffset);
    // The start offset becomes the anchor and the end offset the caret, so an end before the start
    // gives a selection with the caret at its front.
    editor()->send(Sci::SCI_SETSEL, static_cast<unsigned long>(anchor), a.positionOf(endOffset));
}

int EditorAccessible::cursorPosition() const {
    AccessibleText& a = editor()->accessibleText();
    a.flush();
    return clamped(a.offsetOf(editor()->send(Sci::SCI_GETCURRENTPOS)));
}

void EditorAccessible::setCursorPosition(int position) {
    setCaret(*editor(), editor()->accessibleText().positionOf(position));
}

QString EditorAccessible::text(int startOffset, int endOffset) const {
    AccessibleText& a = editor()->accessibleText();
    a.flush();
    // A negative end stands for the largest offset there is.
    if (endOffset < 0) endOffset = INT_MAX;
    return a.text(a.positionOf(startOffset), a.positionOf(endOffset));
}

// Works in document positions, with the end not included. On false the outputs may be untouched or
// already written, so callers must not rely on them.
bool EditorAccessible::unitAt(long position, QAccessible::TextBoundaryType type, long* start, long* end) const {
    EditorControl& c = *editor();
    const long length = c.send(Sci::SCI_GETLENGTH);
    switch (type) {
    case QAccessible::CharBoundary:
        if (position >= length) return false;
        *start = position;
        *end = c.send(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(position));
        return true;
    case QAccessible::WordBoundary: {
        // The word the position is in, or the run of blanks and marks there.
        const bool inWord = c.send(Sci::SCI_WORDENDPOSITION, static_cast<unsigned long>(position), 1) > position;
        *start = c.send(Sci::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(position), inWord ? 1 : 0);
        *end = c.send(Sci::SCI_WORDENDPOSITION, static_cast<unsigned long>(position), inWord ? 1 : 0);
        return *end > *start;
    }
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary: {
        // A document line with its line end; sentences and paragraphs are lines here.
        const long line = c.send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
        *start = c.send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        *end = c.send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1));
        // In "ab\ncd", position 1 gives 0 to 3 and position 4 gives 3 to 5. An empty last line
        // starts and ends at the document's end, so it counts as no unit.
        return *end > *start || position < length;
    }
    case QAccessible::NoBoundary:
        *start = 0;
        *end = length;
        return true;
    }
    return false;
}

QString EditorAccessible::rangeAsText(long start, long end, int* startOffset, int* endOffset) const {
    AccessibleText& a = editor()->accessibleText();
    *startOffset = clamped(a.offsetOf(start));
    *endOffset = clamped(a.offsetOf(end));
    // The text as far as the offsets told reach.
    return a.text(start, std::min(end, a.reachEnd()));
}

QString EditorAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                                       int* endOffset) const {
    *startOffset = *endOffset = -1;
    AccessibleText& a = editor()->accessibleText();
    a.flush();
    long start = 0, end = 0;
    if (offset == -1) offset = clamped(a.length());
    // With no unit at the offset, both output offsets keep the -1 set above and the text is empty.
    if (!unitAt(a.positionOf(offset), type, &start, &end)) return {};
    return rangeAsText(start, end, startOffset, endOffset);
}

QString EditorAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                                           int* endOffset) const {
    *startOffset = *endOffset = -1;
    AccessibleText& a = editor()->accessibleText();
    a.flush();
    long start = 0, end = 0;
    if (offset == -1) offset = clamped(a.length());
    const long position = a.positionOf(offset);
    // At the end of the text there may be no unit, and the character case then leaves start at 0,
    // which would read as nothing before. Counting from the position itself makes offset 3 of
    // "abc" give "c".
    if (!unitAt(position, type, &start, &end)) start = position;
    if (start <= 0) return {};
    // Steps back a whole character, so the position does not land inside a multi-byte one. With
    // lines in "ab\ncd\n", offset 4 lies in 3 to 6; one step back is 2, whose line is 0 to 3.
    const long before = editor()->send(Sci::SCI_POSITIONBEFORE, static_cast<unsigned long>(start));
    if (!unitAt(before, type, &start, &end)) return {};
    return rangeAsText(start, end, startOffset, endOffset);
}

QString EditorAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                                          int* endOffset) const {
    *startOffset = *endOffset = -1;
    AccessibleText& a = editor()->accessibleText();
    a.flush();
    long start = 0, end = 0;
    if (offset == -1) return {};
    if (!unitAt(a.positionOf(offset), type, &start, &end)) return {};
    if (end >= editor()->send(Sci::SCI_GETLENGTH) || !unitAt(end, type, &start, &end)) return {};
    return rangeAsText(start, end, startOffset, endOffset);
}

int EditorAccessible::characterCount() const {
    AccessibleText& a = editor()->accessibleText();
    a.flush();
    return clamped(a.length());
}

QRect EditorAccessible::characterRect(int offset) const {
    EditorControl& c = *editor();
    const long position = c.accessibleText().positionOf(offset);
    const long after = c.send(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(position));
    const int x = static_cast<int>(c.send(Sci::SCI_POINTXFROMPOSITION, 0, position));
    const int y = static_cast<int>(c.send(Sci::SCI_POINTYFROMPOSITION, 0, position));
    const long line = c.send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    // The width is the distance to the next character's left edge. After a line end that edge is
    // on the next line, further left or level, so the difference is not positive and the width of
    // a space is used instead.
    int width = static_cast<int>(c.send(Sci::SCI_POINTXFROMPOSITION, 0, after)) - x;
    if (width <= 0 || after == position)
        width = static_cast<int>(c.send(Sci::SCI_TEXTWIDTH, 0, reinterpret_cast<long>(" ")));
    const int height = static_cast<int>(c.send(Sci::SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
    return QRect(c.viewport()->mapToGlobal(QPoint(x, y)), QSize(width, height));
}

int EditorAccessible::offsetAtPoint(const QPoint& point) const {
    EditorControl& c = *editor();
    const QPoint p = c.viewport()->mapFromGlobal(point);
    const long position = c.send(Sci::SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(p.x()), p.y());
    // The control answers -1 when no character is close to the point, and that is passed on
    // instead of being clamped to offset 0.
    return position < 0 ? -1 : clamped(c.accessibleText().offsetOf(position));
}

void EditorAccessible::scrollToSubstring(int startIndex, int endIndex) {
    AccessibleText& a = editor()->accessibleText();
    const long start = a.positionOf(startIndex);
    // The second argument is the end the control keeps in view when the whole range does not fit,
    // so the start is given there.
    editor()->send(Sci::SCI_SCROLLRANGE, static_cast<unsigned long>(a.positionOf(endIndex)), start);
}

QString EditorAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // One look for the whole text: no attributes are told.
    *startOffset = 0;
    *endOffset = std::max(offset, characterCount());
    return {};
}

// Deleting and inserting are both replacements, with empty text or an empty range, so the
// read-only check and the offset mapping stand in one place.
void EditorAccessible::deleteText(int startOffset, int endOffset) { replaceText(startOffset, endOffset, {}); }

void EditorAccessible::insertText(int offset, const QString& text) { replaceText(offset, offset, text); }

void EditorAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    EditorControl& c = *editor();
    if (c.send(Sci::SCI_GETREADONLY)) return;
    AccessibleText& a = c.accessibleText();
    a.flush();
    // The offsets may come in either order. Both are turned into positions before the text
    // changes, since the change would shift what they refer to.
    const long start = a.positionOf(std::min(startOffset, endOffset));
    const long end = a.positionOf(std::max(startOffset, endOffset));
    replaceRange(c, start, end, a.bytesOf(text));
}

}  // namespace editor
