// SPDX-License-Identifier: GPL-3.0-or-later
// Length-aware text transfer to and from the editing control.
#include "editor/EditorText.h"


#include "editor/Editor.h"

namespace editor {

namespace {

using Sci = QsciScintillaBase;

// Replaces the target range with length-counted bytes: zero-terminated
// transfers would stop at a NUL byte.
void replaceTarget(EditorControl& c, long start, long end, std::string_view text) {
    c.send(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(start), end);
    // An empty view may hold a null pointer, so a literal stands in; with length 0 the target
    // range is simply deleted.
    c.sendPointer(Sci::SCI_REPLACETARGET, text.size(), text.empty() ? "" : text.data());
}

}  // namespace

std::string wholeText(const EditorControl& c) { return std::string(c.textView()); }

std::string rangeText(const EditorControl& c, long start, long end) {
    // Also stops a reversed range, whose negative length would turn into a huge size in the cast
    // below.
    if (end <= start) return {};
    // The pointer leads into the control's own buffer and holds only until the text changes, so
    // the bytes are copied out at once.
    const auto* p = reinterpret_cast<const char*>(
        c.SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), static_cast<long>(end - start)));
    return p ? std::string(p, static_cast<std::size_t>(end - start)) : std::string();
}

void replaceRangeKeepingCaret(EditorControl& c, long start, long end, std::string_view text) {
    c.send(Sci::SCI_BEGINUNDOACTION);
    replaceTarget(c, start, end, text);
    c.send(Sci::SCI_ENDUNDOACTION);
}

void replaceRange(EditorControl& c, long start, long end, std::string_view text) {
    replaceRangeKeepingCaret(c, start, end, text);
    // Positions count bytes: 3 bytes put in at 10 leave the caret at 13, however long the replaced
    // range was.
    setCaret(c, start + static_cast<long>(text.size()));
}

void setCaret(EditorControl& c, long position) {
    c.send(Sci::SCI_SETSEL, static_cast<unsigned long>(position), position);
    c.send(Sci::SCI_SCROLLCARET);
}

}  // namespace editor
