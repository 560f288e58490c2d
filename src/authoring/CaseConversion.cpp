// SPDX-License-Identifier: GPL-3.0-or-later
// Switching the case options writes their key at once; switching one on converts text.
#include "authoring/CaseConversion.h"

#include "authoring/PageEditing.h"
#include "documents/DocumentManager.h"
#include "editor/Editor.h"
#include "editor/EditorText.h"
#include "framework/AppContext.h"
#include "framework/CommandTable.h"
#include "framework/Prompter.h"
#include "framework/SettingsKeys.h"
#include "help/Help.h"

namespace authoring {

namespace {

void convertDocument(AppContext& ctx, const DocumentRecord& r, int mode) {
    // Previews have no text of their own.
    EditorControl* ed = editorOf(ctx, r);
    if (!ed) return;
    editor::replaceWholeText(*ed, applyCaseSettings(ctx, editor::wholeText(*ed), mode));
}

void convert(AppContext& ctx, int activeChild, bool ask, const char* title, int mode) {
    if (ask) {
        const Answer a =
            ctx.prompter->message(title, "Do you wish to apply this setting to all windows?", MessageIcon::Question,
                                  MessageButtons::YesNoCancel, help::helpButton(ctx, help::topics::tagMenu));
        if (a == Answer::Yes) {
            for (std::size_t i = 0; i < ctx.documents->size(); ++i) convertDocument(ctx, ctx.documents->at(i), mode);
            return;
        }
        if (a != Answer::No) return;
    }
    if (const DocumentRecord* r = ctx.documents->find(activeChild)) convertDocument(ctx, *r, mode);
}

struct Toggle {
    int id;
    std::int32_t AppContext::*flag;
    const char* key;
    void (*lowerInDocument)(AppContext&, int, bool);
};

}  // namespace

void lowerCaseTagsInDocument(AppContext& ctx, int activeChild, bool ask) {
    convert(ctx, activeChild, ask, "Lower Case Tags", tagPassOnly);
}

void lowerCaseFileNamesInDocument(AppContext& ctx, int activeChild, bool ask) {
    convert(ctx, activeChild, ask, "Lower Case FileNames", fileNamePassOnly);
}

void registerCaseToggles(AppContext& ctx, CommandTable& table) {
    static constexpr Toggle toggles[] = {
        {cmd::LowerCaseTags, &AppContext::tagCase, settingskeys::tagCase, &lowerCaseTagsInDocument},
        {cmd::LowerCaseFiles, &AppContext::fileCase, settingskeys::fileCase, &lowerCaseFileNamesInDocument},
    };
    for (const Toggle& t : toggles) {
        table.setChecked(t.id, ctx.*t.flag != 0);
        table.add(t.id, Needs::Nothing, [&ctx, &table, t](int active) {
            const bool wasOn = ctx.*t.flag != 0;
            const std::int32_t value = wasOn ? 0 : 1;
            ctx.*t.flag = value;
            table.setChecked(t.id, !wasOn);
            ctx.writeSettingNumber(settingskeys::tagsGroup, t.key, value);
            if (wasOn) return;
            if (ctx.documents->find(active)) t.lowerInDocument(ctx, active, ctx.documents->childCount() > 1);
        });
    }
}

}  // namespace authoring
