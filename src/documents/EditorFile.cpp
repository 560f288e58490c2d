// SPDX-License-Identifier: GPL-3.0-or-later
// Byte-exact loading and saving of editor text.
#include "documents/EditorFile.h"

#include "common/SafeFile.h"
#include "documents/LoadBudget.h"
#include "editor/Editor.h"

using Sci = QsciScintillaBase;

documents::ReadResult documents::readEditorFile(EditorControl& c, const std::string& path,
                                                std::optional<std::uint64_t> available, safefile::Failure* failure) {
    c.setLoading(true);
    // Loading is not an edit: no undo history (which would hold a second copy of
    // the file) and no modified mark.
    c.send(Sci::SCI_SETUNDOCOLLECTION, 0);
    // No modification events while loading: the control's accessibility support
    // counts every character before each inserted chunk, which made loading a
    // large file take time in the square of its size.
    const long eventMask = c.send(Sci::SCI_GETMODEVENTMASK);
    c.send(Sci::SCI_SETMODEVENTMASK, 0);
    const auto fits = [&](std::uint64_t size, std::uint64_t longest) {
        return !available || loadbudget::fits(loadbudget::bytesNeeded(size, longest), *available);
    };
    ReadResult refused = ReadResult::Loaded;
    std::uint64_t size = 0, read = 0;
    loadbudget::LongestLine lines;
    // Reserving the size up front avoids re-allocating the buffers while they
    // grow, and the room for typing keeps the first keys from doing it. Only a
    // longest line's worth is reserved until that much has been read: a file
    // that is one long line is refused without ever taking its size.
    const std::uint64_t firstStretch = loadbudget::longestLine + (std::uint64_t{1} << 20);
    const auto reserve = [&](std::uint64_t bytes) { c.send(Sci::SCI_ALLOCATE, static_cast<unsigned long>(bytes)); };
    const bool ok = safefile::readFileInChunksWhile(
        path,
        [&](std::uint64_t s) {
            size = s;
            if (!fits(size, 0)) {
                refused = ReadResult::TooLargeForMemory;
                return false;
            }
            if (size > 0) reserve(size > firstStretch ? firstStretch : size + loadbudget::typingRoom(size));
            return true;
        },
        [&](const char* data, std::size_t n) {
            lines.feed(data, n);
            if (lines.longest() > loadbudget::longestLine) {
                refused = ReadResult::LineTooLong;
                return false;
            }
            if (!fits(size, lines.longest())) {
                refused = ReadResult::TooLargeForMemory;
                return false;
            }
            if (read < firstStretch && read + n >= firstStretch && size > firstStretch)
                reserve(size + loadbudget::typingRoom(size));
            read += n;
            c.sendPointer(Sci::SCI_APPENDTEXT, n, data);
            if (c.send(Sci::SCI_GETSTATUS) == Sci::SC_STATUS_BADALLOC) {
                refused = ReadResult::TooLargeForMemory;
                return false;
            }
            return true;
        },
        failure);
    c.send(Sci::SCI_SETMODEVENTMASK, static_cast<unsigned long>(eventMask));
    c.send(Sci::SCI_SETUNDOCOLLECTION, 1);
    c.send(Sci::SCI_EMPTYUNDOBUFFER);
    c.setLoading(false);
    if (!ok) return ReadResult::CannotOpen;
    if (refused != ReadResult::Loaded) {
        c.send(Sci::SCI_SETSTATUS, Sci::SC_STATUS_OK);
        return refused;
    }
    // The caret at the start of line 0 and the view at the top, set without
    // asking the control to place the caret on screen: that would lay out the
    // whole first line now, which for one long line costs as much as showing it.
    c.send(Sci::SCI_SETEMPTYSELECTION, 0);
    c.send(Sci::SCI_SETFIRSTVISIBLELINE, 0);
    c.send(Sci::SCI_SETXOFFSET, 0);
    c.send(Sci::SCI_SETSAVEPOINT);
    return ReadResult::Loaded;
}

bool documents::writeEditorFile(EditorControl& c, const std::string& path, safefile::Failure* failure) {
    if (path.size() <= 4) return false;
    const std::string_view text = c.textView();
    return safefile::writeFileSafely(path, text.empty() ? "" : text.data(), text.size(), safefile::Links::Follow,
                                     failure);
}
