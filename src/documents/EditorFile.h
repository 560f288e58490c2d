// SPDX-License-Identifier: GPL-3.0-or-later
// Moving a file's bytes into a document and back, unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/SafeFile.h"
#include "framework/LongWork.h"

namespace documents {

class Document;

enum class ReadResult {
    Loaded,
    CannotOpen,         // missing, not a plain file, or unreadable
    TooLargeForMemory,  // the control would need more memory than the machine has
    LineTooLong,        // a line too long for the control to show
    Cancelled,          // the user stopped it
};

// How a file is read and written.
struct FileWork {
    // Runs the reading or writing beside the event loop, with a progress
    // window; none: on the calling thread.
    framework::LongWork* work = nullptr;
    // A file is read in blocks of this size, each straight into the document's
    // buffer, and its line starts are found block by block.
    std::size_t block = std::size_t{16} << 20;
    // Files larger than this are read by several threads at once, each taking
    // the next block.
    std::uint64_t severalThreadsFrom = std::uint64_t{256} << 20;
    // How many at most; 0: as many as the machine has cores, up to 8.
    unsigned threads = 0;
};

// Loads the whole file, every byte as it stands, without recording an undo step.
// With `available` (bytes of memory the machine has free), the file is refused
// before anything is read when it cannot fit, and as soon as its lines show that
// it cannot; so is one for which the control finds no room. A refused,
// cancelled or failed load leaves text in the control that must not be shown:
// the caller discards the document. When the file cannot be opened or read,
// failure (if given) tells why. A file that grows while it is read is taken as
// large as it was when it was opened.
ReadResult readEditorFile(Document& document, const std::string& path,
                          std::optional<std::uint64_t> available = std::nullopt,
                          common::safefile::Failure* failure = nullptr, const FileWork& how = {});

// Saves the document's text to path (safely: the old file survives a failed write),
// from the two halves of the document's buffer as they lie. False when the path
// has four characters or fewer or the file cannot be written, or when the user
// cancelled (failure then holds ECANCELED). Whether the document then counts as
// saved is its owner's business. When it fails, failure (if given) tells why.
bool writeEditorFile(const Document& document, const std::string& path, common::safefile::Failure* failure = nullptr,
                     const FileWork& how = {});

}  // namespace documents
