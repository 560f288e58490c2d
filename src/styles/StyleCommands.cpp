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

bool placeStyleBlock(const authoring::Services& services, Document& page, const BlockMaker& makeBlock,
                     const PageChange& change) {
    const std::string text = page.text();
    const Document::Position caret = page.caret();

    const StylePlace place = locateStylePlace(text);
    if (place.error != PlaceError::none) {
        services.prompter.message(styleErrorTitle, placeErrorText(place.error), MessageIcon::Error, MessageButtons::Ok);
        return false;
    }
    PlacedPage placed =
        putStyleBlock(text, static_cast<std::size_t>(caret), place, makeBlock(place.titlePrefix, place.reserved));
    if (change) change(placed);
    page.replaceChanged(authoring::applyCaseSettings(services.settings, placed.text, authoring::bothPasses));
    page.setCaret(static_cast<Document::Position>(placed.caret));
    return true;
}

void registerStyleCommands(CommandTable& table, const authoring::Services& services) {
    table.add(cmd::BlankPage, Needs::Nothing, [&services](int active) {
        Document* page = authoring::ensureHtmlPage(services, active);
        if (!page) return;
        placeStyleBlock(services, *page, [](const std::string& titlePrefix, const std::string&) {
            return fixedDefaultBlock(titlePrefix);
        });
    });
}

}  // namespace styles
