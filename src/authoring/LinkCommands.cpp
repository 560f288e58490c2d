// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers of the links and targets commands, and the names' life with their documents.
#include "authoring/LinkCommands.h"

#include "authoring/AuthoringServices.h"
#include "authoring/LinkText.h"
#include "authoring/LinksDialog.h"
#include "authoring/PageEditing.h"
#include "authoring/PageNames.h"
#include "documents/Document.h"
#include "documents/Documents.h"
#include "framework/CommandTable.h"
#include "framework/Prompter.h"

namespace authoring {

namespace {

// Ties the link, jump and help commands to a store of link and target names kept per window
// number. Loading a document fills its names and closing drops them; in between, the dialog and
// the help commands work on that same store. The help commands copy a window's target names, build
// their text from the copy and insert it at the selection. Jumping searches the page's text
// instead and does not use the store.
std::vector<std::string> targetsOf(const PageNames& names, int window) {
    std::vector<std::string> out;
    for (const PageNameEntry& e : names.targets.entriesOf(window)) out.push_back(e.name);
    return out;
}

// Moves the caret to the start of the line holding the target of the first
// link on the caret's line; nothing when there is no such link or target.
void jumpToTarget(documents::Documents& documents, int active) {
    // The page is only looked up here, not obtained through ensureHtmlPage as in the other
    // commands, so without an HTML page the jump simply does nothing.
    documents::Document* page = documents.find(active);
    if (!page || !page->isHtml()) return;
    const std::optional<std::string> name = jumpLinkName(page->lineText(page->lineOf(page->caret())));
    if (!name) return;
    const std::optional<std::size_t> at = findTargetLine(page->textInPlace(), *name);
    if (!at) return;
    // The offset is turned into its line and back into that line's start: a target at 45 in a line
    // beginning at 40 puts the caret at 40.
    page->setCaret(page->lineStart(page->lineOf(static_cast<documents::Document::Position>(*at))));
}

void helpPageCommand(const Services& s, PageNames& names, int active) {
    documents::Document* page = ensureHtmlPage(s, active);
    if (!page) return;
    // The names are copied, so marking targets in the store below cannot disturb the loop over
    // them. The length is worked out from the copy before any text is built.
    const std::vector<std::string> targets = targetsOf(names, page->window());
    // Every section lists every target, so the text grows with the square of their number.
    if (helpPageLength(targets) > longestHelpPage) {
        s.prompter.message("Orvel v3", "This page has too many targets for a help page.\nTry Help Contents instead.",
                           framework::MessageIcon::Information, framework::MessageButtons::Ok);
        return;
    }
    // Marking waits until the length is accepted, so a refused help page leaves the store as it
    // was.
    for (const std::string& t : targets) names.targets.markPlaced(page->window(), t);
    insertAtSelection(*page, helpPage(targets), caseOptions(s.settings));
}

}  // namespace

// The handlers that use the names share ownership of them, so the store lives as long as any of
// these commands or connections.
void registerLinkCommands(framework::CommandTable& table, const Services& s, const std::shared_ptr<PageNames>& names) {
    documents::Documents& documents = s.documents;
    // Using the documents object as receiver as well ends this connection when that object is
    // destroyed.
    QObject::connect(&documents, &documents::Documents::loaded, &documents,
                     [names](documents::Document& d) { collectLinksAndTargets(*names, d.window(), d.textInPlace()); });
    QObject::connect(&documents, &documents::Documents::added, &documents, [names](documents::Document& d) {
        // The window number is captured rather than the document, so dropping the names needs
        // nothing from a document that is closing.
        const int window = d.window();
        QObject::connect(&d, &documents::Document::closing, &d, [names, window] { forgetPageNames(*names, window); });
    });

    table.add(framework::cmd::PageLink, framework::Needs::Nothing, [&s, names](int active) {
        documents::Document* page = ensureHtmlPage(s, active);
        if (!page) return;
        LinksDialog dialog(s, *names, *page);
        dialog.run();
    });
    table.add(framework::cmd::JumpToTarget, framework::Needs::Nothing,
              [&documents](int active) { jumpToTarget(documents, active); });
    table.add(framework::cmd::HelpPage, framework::Needs::Nothing,
              [&s, names](int active) { helpPageCommand(s, *names, active); });
    // Unlike the help page, this inserts its text without marking the targets as placed.
    table.add(framework::cmd::HelpSection, framework::Needs::Nothing, [&s, names](int active) {
        if (documents::Document* page = ensureHtmlPage(s, active))
            insertAtSelection(*page, helpSection(targetsOf(*names, page->window())), caseOptions(s.settings));
    });
    table.add(framework::cmd::HelpContents, framework::Needs::Nothing, [&s, names](int active) {
        if (documents::Document* page = ensureHtmlPage(s, active))
            insertAtSelection(*page, helpContents(targetsOf(*names, page->window())), caseOptions(s.settings));
    });
}

}  // namespace authoring
