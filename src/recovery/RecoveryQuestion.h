// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of recovery: the question at start that lists the records left behind, and the word on damaged ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recovery/OrphanRecords.h"

namespace recovery {

inline constexpr const char* questionTitle = "Recover Unsaved Changes";

// How the question names a document: its full file name, or "Untitled" for a
// document that never had a name.
std::string documentLabel(const RecoveredText& text);

// Local date and time of a wall-clock time in milliseconds, "2026-12-22 14:03:10".
std::string localTimeText(std::int64_t ms);

// Names each document, when it was last changed, and what differs for it (its
// file changed since or is gone, or the last changes were cut off); then what
// the three answers do.
std::string recoveryQuestion(const std::vector<FoundRecord>& records);

// Says that `count` records could not be read and were moved to `folder`.
std::string damagedRecordsText(std::size_t count, const std::string& folder);

}  // namespace recovery
