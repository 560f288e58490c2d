// SPDX-License-Identifier: GPL-3.0-or-later
// Byte-exact loading and saving of editor text.
#include "documents/EditorFile.h"

#include <new>

#include "common/SafeFile.h"
#include "documents/Document.h"
#include "documents/LoadBudget.h"

namespace documents {

// The estimate of free memory can be wrong (an address-space limit, memory
// taken by others meanwhile): when the control then finds no room, the load is
// refused as one that cannot fit, and the program goes on.
documents::ReadResult readEditorFile(Document& document, const std::string& path,
                                     std::optional<std::uint64_t> available, common::safefile::Failure* failure) try {
    Document::Loading loading(document);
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
    const auto reserve = [&](std::uint64_t bytes) { loading.reserve(bytes); };
    const bool ok = common::safefile::readFileInChunksWhile(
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
            if (!loading.append(data, n)) {
                refused = ReadResult::TooLargeForMemory;
                return false;
            }
            return true;
        },
        failure);
    if (!ok) return ReadResult::CannotOpen;
    if (refused != ReadResult::Loaded) return refused;
    loading.finish();
    return ReadResult::Loaded;
} catch (const std::bad_alloc&) {
    return ReadResult::TooLargeForMemory;
}

bool writeEditorFile(const Document& document, const std::string& path, common::safefile::Failure* failure) {
    if (path.size() <= 4) return false;
    const std::string_view text = document.textView();
    return common::safefile::writeFileSafely(path, text.empty() ? "" : text.data(), text.size(),
                                             common::safefile::Links::Follow, failure);
}

}  // namespace documents
