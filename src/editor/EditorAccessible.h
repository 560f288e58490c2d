// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology sees of an editing control: its text, caret and
// selection in UTF-16 offsets, mapped through the control's character index.
#pragma once

#include <QAccessibleWidget>
#include <deque>
#include <string>

namespace editor {

class EditorControl;

// Offsets count UTF-16 code units from the start of the document. Each is
// found from the control's index of line starts in those units plus a count
// within one line, so no query counts the characters from the top.
class EditorAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
public:
    explicit EditorAccessible(EditorControl* editor);

    void* interface_cast(QAccessible::InterfaceType t) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    EditorControl* editor() const;
    // The unit range [start, end) of the boundary unit holding `position`.
    bool unitAt(long position, QAccessible::TextBoundaryType type, long* start, long* end) const;
    QString rangeAsText(long start, long end, int* startOffset, int* endOffset) const;
};

// Installs the interface for every editing control and starts following
// assistive technology coming and going; once, as early as start-up, so that
// no activation is missed.
void followAssistiveTechnology();

// Gives a new editor its place among those assistive technology reaches,
// for editors made before it arrived as well.
void describeForAssistiveTechnology(EditorControl& editor);

}  // namespace editor
