// Switching the case options writes their key at once; switching one on converts text.
#include "authoring/CaseConversion.h"

#include "app/AppContext.h"
#include "app/CommandTable.h"
#include "app/MainWindow.h"
#include "app/Prompter.h"
#include "authoring/EditorText.h"
#include "authoring/PageEditing.h"
#include "documents/DocumentManager.h"
#include "editor/Editor.h"

namespace authoring {

namespace {

void convertDocument(AppContext& ctx, const DocumentRecord& r, int mode) {
    // Previews have no text of their own.
    if (r.kind == DocumentKind::Preview || !ctx.documentManager) return;
    EditorControl* ed = ctx.documentManager->editorOf(r);
    if (!ed) return;
    replaceWholeText(*ed, applyCaseSettings(ctx, wholeText(*ed), mode));
}

void convert(AppContext& ctx, int activeChild, bool ask, const char* title, int mode) {
    if (ask) {
        const Answer a = ctx.prompter->message(title, "Do you wish to apply this setting to all windows?",
                                               MessageIcon::Question, MessageButtons::YesNoCancel,
                                               [&ctx] { ctx.showHelpTopic("#TagMenu"); });
        if (a == Answer::Yes) {
            for (std::size_t i = 0; i < ctx.documents.size(); ++i) convertDocument(ctx, ctx.documents.at(i), mode);
            return;
        }
        if (a != Answer::No) return;
    }
    if (const DocumentRecord* r = ctx.documents.find(activeChild)) convertDocument(ctx, *r, mode);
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
        {cmd::LowerCaseTags, &AppContext::tagCase, "TagCase", &lowerCaseTagsInDocument},
        {cmd::LowerCaseFiles, &AppContext::fileCase, "FileCase", &lowerCaseFileNamesInDocument},
    };
    for (const Toggle& t : toggles) {
        table.add(t.id, Needs::Nothing, [&ctx, t](int active) {
            const bool wasOn = caseOptionOn(ctx, t.id);
            const std::int32_t value = wasOn ? 0 : 1;
            if (ctx.mainWindow) ctx.mainWindow->setChecked(t.id, !wasOn);
            ctx.*t.flag = value;
            ctx.writeSettingNumber("Tags", t.key, value);
            if (wasOn) return;
            if (ctx.documents.findByWindow(active))
                t.lowerInDocument(ctx, active, ctx.documentManager && ctx.documentManager->childCount() > 1);
        });
    }
}

}  // namespace authoring
