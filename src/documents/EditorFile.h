// SPDX-License-Identifier: GPL-3.0-or-later
// Moving a file's bytes into a document and back, unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/SafeFile.h"

namespace documents {

class Document;

enum class ReadResult {
    Loaded,
    CannotOpen,         // missing, not a plain file, or unreadable
    TooLargeForMemory,  // the control would need more memory than the machine has
    LineTooLong,        // a line too long for the control to show
};

// Loads the whole file, every byte as it stands, without recording an undo step.
// With `available` (bytes of memory the machine has free), the file is refused
// before anything is read when it cannot fit, and as soon as its lines show that
// it cannot; so is one for which the control finds no room. A refused or
// failed load leaves text in the control that must not be shown: the caller
// discards the document. When the file cannot be opened or read, failure (if
// given) tells why.
ReadResult readEditorFile(Document& document, const std::string& path,
                          std::optional<std::uint64_t> available = std::nullopt,
                          common::safefile::Failure* failure = nullptr);

// Saves the document's text to path (safely: the old file survives a failed write).
// False when the path has four characters or fewer or the file cannot be written.
// Whether the document then counts as saved is its owner's business. When it
// fails, failure (if given) tells why.
bool writeEditorFile(const Document& document, const std::string& path, common::safefile::Failure* failure = nullptr);

}  // namespace documents
