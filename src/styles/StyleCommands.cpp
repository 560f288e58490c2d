// placeStyleBlock on a real editing control, and the Blank Page command.
#include "styles/StyleCommands.h"

#include "app/AppContext.h"
#include "app/CommandTable.h"
#include "app/Prompter.h"
#include "authoring/EditorText.h"
#include "authoring/PageEditing.h"
#include "documents/DocumentManager.h"
#include "editor/Editor.h"
#include "styles/StyleSet.h"

namespace styles {

bool placeStyleBlock(AppContext& ctx, DocumentRecord& record, const BlockMaker& makeBlock, const PageChange& change) {
    if (!ctx.documentManager || record.kind == DocumentKind::Preview) return false;
    EditorControl* ed = ctx.documentManager->editorOf(record);
    if (!ed) return false;
    const std::string text = authoring::wholeText(*ed);
    const long caret = ed->send(QsciScintillaBase::SCI_GETCURRENTPOS);

    const StylePlace place = locateStylePlace(text);
    if (place.error != PlaceError::none) {
        ctx.prompter->message(styleErrorTitle, placeErrorText(place.error), MessageIcon::Error, MessageButtons::Ok);
        return false;
    }
    PlacedPage page = putStyleBlock(text, static_cast<std::size_t>(caret), place,
                                    makeBlock(place.titlePrefix, place.reserved));
    if (change) change(page);
    authoring::replaceWholeText(*ed, authoring::applyCaseSettings(ctx, page.text, authoring::bothPasses));
    authoring::setCaret(*ed, static_cast<long>(page.caret));
    return true;
}

void registerStyleCommands(AppContext& ctx, CommandTable& table) {
    table.add(cmd::BlankPage, Needs::Nothing, [&ctx](int active) {
        if (!authoring::ensureHtmlPage(ctx, active)) return;
        placeStyleBlock(ctx, *ctx.documents.current(),
                        [](const std::string& titlePrefix, const std::string&) { return fixedDefaultBlock(titlePrefix); });
    });
}

}  // namespace styles
