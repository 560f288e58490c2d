// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up message about saves that were cut off.
#include "documents/InterruptedSaves.h"

#include <string>
#include <vector>

#include "common/SafeFile.h"
#include "framework/Prompter.h"

namespace documents {

namespace {

// Names each file whose save was cut off and the copy of its old bytes.
std::string interruptedSavesText(const std::vector<common::safefile::InterruptedSave>& saves) {
    std::string text;
    for (const common::safefile::InterruptedSave& s : saves) {
        if (!text.empty()) text += "\n\n";
        text += "Saving " + s.file + " did not finish.\nIts old content is kept in\n" + s.copy;
    }
    return text;
}

}  // namespace

void tellOfInterruptedSaves(framework::Prompter& prompter) {
    const std::vector<common::safefile::InterruptedSave> saves = common::safefile::takeInterruptedSaves();
    if (saves.empty()) return;
    prompter.message("Orvel v3", interruptedSavesText(saves), framework::MessageIcon::Information,
                     framework::MessageButtons::Ok);
}

}  // namespace documents
