// SPDX-License-Identifier: GPL-3.0-or-later
// Putting a style block into the current page, and the "Blank Page" command.
#pragma once

#include <functional>
#include <string>

#include "authoring/AuthoringServices.h"
#include "documents/Document.h"
#include "framework/CommandTable.h"
#include "styles/StylePlace.h"

namespace styles {

// Makes the block text from the title prefix ("" or the dummy title) and the
// old block's reserved part ("" when there is none); the result includes the prefix.
using BlockMaker = std::function<std::string(const std::string& titlePrefix, const std::string& reserved)>;
// Changes the page after the block is in and before the case filter runs (the
// Styles dialog writes its body start tag here), keeping the caret in step.
using PageChange = std::function<void(PlacedPage& page)>;

// Puts the block made by `makeBlock` into the head of `page`, passes the page
// through the case filter and sets the caret, as one undo step. When the head
// cannot be found the user is told and the page is left alone (false).
bool placeStyleBlock(const authoring::Services& services, documents::Document& page, const BlockMaker& makeBlock,
                     const PageChange& change = {});

// "Blank Page" (Ctrl+P): the fixed default block into the active page.
void registerStyleCommands(framework::CommandTable& table, const authoring::Services& services);

}  // namespace styles
