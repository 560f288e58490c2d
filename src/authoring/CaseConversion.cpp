// SPDX-License-Identifier: GPL-3.0-or-later
// Switching the case options writes their key at once; switching one on converts text.
#include "authoring/CaseConversion.h"

#include "authoring/AuthoringServices.h"
#include "authoring/PageEditing.h"
#include "documents/Document.h"
#include "documents/Documents.h"
#include "framework/CommandTable.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "framework/SettingsKeys.h"
#include "help/Help.h"
#include "windows/ChildWindows.h"

namespace authoring {

namespace {

// Registers the two case toggles and rewrites open documents when one is switched on. A toggle's
// handler flips its settings field, updates the check mark and writes the key, then goes through
// one of the two lowering functions into a shared conversion that may ask which documents to
// change. The field has to be set before the conversion starts, because applyCaseSettings reads
// the settings and runs a pass only while its option is on.
void convertDocument(const Services& s, documents::Document& d, int mode) {
    d.replaceChanged(applyCaseSettings(s.settings, d.text(), mode));
}

void convert(const Services& s, int activeChild, bool ask, const char* title, int mode) {
    if (ask) {
        const framework::Answer a = s.prompter.message(
            title, "Do you wish to apply this setting to all windows?", framework::MessageIcon::Question,
            framework::MessageButtons::YesNoCancel, help::helpButton(s.help, help::topics::tagMenu));
        if (a == framework::Answer::Yes) {
            for (documents::Document* d : s.documents.all()) convertDocument(s, *d, mode);
            return;
        }
        // Cancelling leaves the documents unconverted, but the option stays on: the handler stored
        // it before the question was asked.
        if (a != framework::Answer::No) return;
    }
    // A preview has no text of its own.
    if (documents::Document* d = s.documents.find(activeChild)) convertDocument(s, *d, mode);
}

// One row per command. The member pointer and the function pointer let a single handler serve both
// options.
struct Toggle {
    int id;
    std::int32_t framework::Settings::*flag;
    const char* key;
    void (*lowerInDocument)(const Services&, int, bool);
};

}  // namespace

void lowerCaseTagsInDocument(const Services& s, int activeChild, bool ask) {
    convert(s, activeChild, ask, "Lower Case Tags", tagPassOnly);
}

void lowerCaseFileNamesInDocument(const Services& s, int activeChild, bool ask) {
    convert(s, activeChild, ask, "Lower Case FileNames", fileNamePassOnly);
}

void registerCaseToggles(framework::CommandTable& table, const Services& s) {
    static constexpr Toggle toggles[] = {
        {framework::cmd::LowerCaseTags, &framework::Settings::tagCase, framework::settingskeys::tagCase,
         &lowerCaseTagsInDocument},
        {framework::cmd::LowerCaseFiles, &framework::Settings::fileCase, framework::settingskeys::fileCase,
         &lowerCaseFileNamesInDocument},
    };
    for (const Toggle& t : toggles) {
        table.setChecked(t.id, s.settings.*t.flag != 0);
        // The handler owns a copy of its row but holds only references to the services and the
        // table, so both must outlive the registered command.
        table.add(t.id, framework::Needs::Nothing, [&s, &table, t](int active) {
            const bool wasOn = s.settings.*t.flag != 0;
            const std::int32_t value = wasOn ? 0 : 1;
            s.settings.*t.flag = value;
            table.setChecked(t.id, !wasOn);
            s.settings.writeSettingNumber(framework::settingskeys::tagsGroup, t.key, value);
            // Switching off changes no text, since the original case of lowered letters is not
            // kept anywhere.
            if (wasOn) return;
            // Any child window, a preview too, gets the question when there are others.
            const std::size_t open = s.windows ? static_cast<std::size_t>(s.windows->childCount()) : s.documents.size();
            // A negative number means no active window: the option is saved and nothing is
            // converted. One open window is converted unasked, two or more bring the question.
            if (active >= 0) t.lowerInDocument(s, active, open > 1);
        });
    }
}

}  // namespace authoring
