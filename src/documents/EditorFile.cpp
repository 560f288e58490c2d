// Byte-exact loading and saving of editor text.
#include "documents/EditorFile.h"

#include "common/SafeFile.h"
#include "editor/Editor.h"

bool documents::readEditorFile(EditorControl& c, const std::string& path) {
    c.setLoading(true);
    // Loading is not an edit: no undo history (which would hold a second copy of
    // the file) and no modified mark.
    c.send(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0);
    // No modification events while loading: the control's accessibility support
    // counts every character before each inserted chunk, which made loading a
    // large file take time in the square of its size.
    const long eventMask = c.send(QsciScintillaBase::SCI_GETMODEVENTMASK);
    c.send(QsciScintillaBase::SCI_SETMODEVENTMASK, 0);
    const bool ok = safefile::readFileInChunks(
        path,
        [&](std::uint64_t size) {
            // Reserving the size up front avoids re-allocating the buffer while it grows.
            if (size > 0) c.send(QsciScintillaBase::SCI_ALLOCATE, static_cast<unsigned long>(size + 1));
        },
        [&](const char* data, std::size_t size) {
            c.sendPointer(QsciScintillaBase::SCI_APPENDTEXT, size, data);
        });
    c.send(QsciScintillaBase::SCI_SETMODEVENTMASK, static_cast<unsigned long>(eventMask));
    c.send(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1);
    c.send(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    c.setLoading(false);
    if (!ok) return false;
    c.send(QsciScintillaBase::SCI_GOTOLINE, 0);
    c.send(QsciScintillaBase::SCI_SETSAVEPOINT);
    return true;
}

bool documents::writeEditorFile(EditorControl& c, const std::string& path) {
    if (path.size() <= 4) return false;
    const std::string_view text = c.textView();
    return safefile::writeFileSafely(path, text.empty() ? "" : text.data(), text.size());
}
