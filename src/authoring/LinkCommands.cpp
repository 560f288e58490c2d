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

std::vector<std::string> targetsOf(const PageNames& names, int window) {
    std::vector<std::string> out;
    for (const PageNameEntry& e : names.targets.entriesOf(window)) out.push_back(e.name);
    return out;
}

// Moves the caret to the start of the line holding the target of the first
// link on the caret's line; nothing when there is no such link or target.
void jumpToTarget(Documents& documents, int active) {
    Document* page = documents.find(active);
    if (!page || !page->isHtml()) return;
    const std::optional<std::string> name = jumpLinkName(page->lineText(page->lineOf(page->caret())));
    if (!name) return;
    const std::optional<std::size_t> at = findTargetLine(page->textInPlace(), *name);
    if (!at) return;
    page->setCaret(page->lineStart(page->lineOf(static_cast<Document::Position>(*at))));
}

void helpPageCommand(const Services& s, PageNames& names, int active) {
    Document* page = ensureHtmlPage(s, active);
    if (!page) return;
    const std::vector<std::string> targets = targetsOf(names, page->window());
    // Every section lists every target, so the text grows with the square of their number.
    if (helpPageLength(targets) > longestHelpPage) {
        s.prompter.message("Orvel v3", "This page has too many targets for a help page.\nTry Help Contents instead.",
                           MessageIcon::Information, MessageButtons::Ok);
        return;
    }
    for (const std::string& t : targets) names.targets.markPlaced(page->window(), t);
    insertAtSelection(*page, helpPage(targets), caseOptions(s.settings));
}

}  // namespace

void registerLinkCommands(CommandTable& table, const Services& s, const std::shared_ptr<PageNames>& names) {
    Documents& documents = s.documents;
    QObject::connect(&documents, &Documents::loaded, &documents,
                     [names](Document& d) { collectLinksAndTargets(*names, d.window(), d.textInPlace()); });
    QObject::connect(&documents, &Documents::added, &documents, [names](Document& d) {
        const int window = d.window();
        QObject::connect(&d, &Document::closing, &d, [names, window] { forgetPageNames(*names, window); });
    });

    table.add(cmd::PageLink, Needs::Nothing, [&s, names](int active) {
        Document* page = ensureHtmlPage(s, active);
        if (!page) return;
        LinksDialog dialog(s, *names, *page);
        dialog.run();
    });
    table.add(cmd::JumpToTarget, Needs::Nothing, [&documents](int active) { jumpToTarget(documents, active); });
    table.add(cmd::HelpPage, Needs::Nothing, [&s, names](int active) { helpPageCommand(s, *names, active); });
    table.add(cmd::HelpSection, Needs::Nothing, [&s, names](int active) {
        if (Document* page = ensureHtmlPage(s, active))
            insertAtSelection(*page, helpSection(targetsOf(*names, page->window())), caseOptions(s.settings));
    });
    table.add(cmd::HelpContents, Needs::Nothing, [&s, names](int active) {
        if (Document* page = ensureHtmlPage(s, active))
            insertAtSelection(*page, helpContents(targetsOf(*names, page->window())), caseOptions(s.settings));
    });
}

}  // namespace authoring
