// SPDX-License-Identifier: GPL-3.0-or-later
// Building the recovery question from the records found at start.
#include "recovery/RecoveryQuestion.h"

#include <ctime>

namespace recovery {

// The name "Untitled" needs both conditions: a text made on a file shows that file's name even
// when needsName is set.
std::string documentLabel(const RecoveredText& text) {
    return !text.basis.madeOnFile && text.info.needsName ? "Untitled" : text.info.fileName;
}

std::string localTimeText(std::int64_t ms) {
    // Whole seconds are enough for the text: 1999 ms becomes 1, the remainder is dropped.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    // Null means the year does not fit in std::tm; the question then still gets readable words.
    if (!::localtime_r(&seconds, &local)) return "an unknown time";
    char out[32];
    // The usual 19 characters and their terminator fit in 32 bytes. If strftime returns 0, the
    // contents of out are unspecified and must not be used.
    return std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S", &local) ? out : "an unknown time";
}

std::string recoveryQuestion(const std::vector<FoundRecord>& records) {
    std::string text = records.size() == 1 ? "Orvel ended without saving the changes to this document:\n\n"
                                           : "Orvel ended without saving the changes to these documents:\n\n";
    for (const FoundRecord& r : records) {
        text += documentLabel(r.content) + " (changed " + localTimeText(r.content.lastChangeMs);
        if (r.file == FileState::Changed)
            text += "; its file has changed since, so the text opens as a new Untitled document";
        else if (r.file == FileState::Missing)
            text += "; its file no longer exists";
        // Independent of the file's state, so one document can carry both remarks, this one last.
        if (r.content.endLost) text += "; the last changes before the end were lost";
        text += ")\n";
    }
    text += "\nRecover the changes? Yes opens each document in a window of its own, No discards the changes, "
            "Cancel keeps them for the next start.";
    return text;
}

std::string damagedRecordsText(std::size_t count, const std::string& folder) {
    // Zero takes the plural wording below, as "0 recovery records".
    if (count == 1) return "A recovery record could not be read and was moved to\n" + folder;
    return std::to_string(count) + " recovery records could not be read and were moved to\n" + folder;
}

}  // namespace recovery
