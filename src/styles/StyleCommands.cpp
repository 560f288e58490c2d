// SPDX-License-Identifier: GPL-3.0-or-later
// placeStyleBlock on a real editing control, and the Blank Page command.
#include "styles/StyleCommands.h"

#include "authoring/PageEditing.h"
#include "documents/DocumentManager.h"
#include "editor/Editor.h"
#include "editor/EditorText.h"
#include "framework/AppContext.h"
#include "framework/CommandTable.h"
#include "framework/Prompter.h"
#include "styles/StyleSet.h"

namespace styles {

bool placeStyleBlock(AppContext& ctx, DocumentRecord& record, const BlockMaker& makeBlock, const PageChange& change) {
    EditorControl* ed = authoring::editorOf(ctx, record);
    if (!ed) return false;
    const std::string text = editor::wholeText(*ed);
    const long caret = ed->send(QsciScintillaBase::SCI_GETCURRENTPOS);

    const StylePlace place = locateStylePlace(text);
    if (place.error != PlaceError::none) {
        ctx.prompter->message(styleErrorTitle, placeErrorText(place.error), MessageIcon::Error, MessageButtons::Ok);
        return false;
    }
    PlacedPage page =
        putStyleBlock(text, static_cast<std::size_t>(caret), place, makeBlock(place.titlePrefix, place.reserved));
    if (change) change(page);
    editor::replaceWholeText(*ed, authoring::applyCaseSettings(ctx, page.text, authoring::bothPasses));
    editor::setCaret(*ed, static_cast<long>(page.caret));
    return true;
}

void registerStyleCommands(AppContext& ctx, CommandTable& table) {
    table.add(cmd::BlankPage, Needs::Nothing, [&ctx](int active) {
        DocumentRecord* page = authoring::ensureHtmlPage(ctx, active);
        if (!page) return;
        placeStyleBlock(ctx, *page, [](const std::string& titlePrefix, const std::string&) {
            return fixedDefaultBlock(titlePrefix);
        });
    });
}

}  // namespace styles
