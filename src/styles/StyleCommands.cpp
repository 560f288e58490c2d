// SPDX-License-Identifier: GPL-3.0-or-later
// placeStyleBlock on a document, and the Blank Page command.
#include "styles/StyleCommands.h"

#include "authoring/AuthoringServices.h"
#include "authoring/PageEditing.h"
#include "documents/Document.h"
#include "framework/CommandTable.h"
#include "framework/Prompter.h"
#include "styles/StyleSet.h"

namespace styles {

// Puts a made style block into a page's head. The text and caret are read once, the new page is
// built on copies, and the document is written only at the end, so a failed location returns false
// before anything has changed. The caret is set last because its offset counts in the new text.
// Blank Page takes the same path with the fixed block and no further page change.
bool placeStyleBlock(const authoring::Services& services, documents::Document& page, const BlockMaker& makeBlock,
                     const PageChange& change) {
    const std::string text = page.text();
    const documents::Document::Position caret = page.caret();

    const StylePlace place = locateStylePlace(text);
    if (place.error != PlaceError::none) {
        services.prompter.message(styleErrorTitle, placeErrorText(place.error), framework::MessageIcon::Error,
                                  framework::MessageButtons::Ok);
        return false;
    }
    PlacedPage placed =
        putStyleBlock(text, static_cast<std::size_t>(caret), place, makeBlock(place.titlePrefix, place.reserved));
    if (change) change(placed);
    page.replaceChanged(authoring::applyCaseSettings(services.settings, placed.text, authoring::bothPasses));
    page.setCaret(static_cast<documents::Document::Position>(placed.caret));
    return true;
}

void registerStyleCommands(framework::CommandTable& table, const authoring::Services& services) {
    table.add(framework::cmd::BlankPage, framework::Needs::Nothing, [&services](int active) {
        documents::Document* page = authoring::ensureHtmlPage(services, active);
        if (!page) return;
        // The block maker ignores the reserved part, so a replaced block's custom settings are not
        // carried over.
        placeStyleBlock(services, *page, [](const std::string& titlePrefix, const std::string&) {
            return fixedDefaultBlock(titlePrefix);
        });
    });
}

}  // namespace styles
