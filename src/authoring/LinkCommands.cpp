// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers of the links and targets commands, and the names' life with their windows.
#include "authoring/LinkCommands.h"

#include "authoring/LinkText.h"
#include "authoring/LinksDialog.h"
#include "authoring/PageEditing.h"
#include "authoring/PageNames.h"
#include "documents/DocumentManager.h"
#include "editor/Editor.h"
#include "editor/EditorSetup.h"
#include "editor/EditorText.h"
#include "framework/AppContext.h"
#include "framework/CommandTable.h"
#include "framework/Prompter.h"

namespace authoring {

namespace {

using Sci = QsciScintillaBase;

std::vector<std::string> targetsOf(const PageNames& names, int window) {
    std::vector<std::string> out;
    for (const PageNameEntry& e : names.targets.entriesOf(window)) out.push_back(e.name);
    return out;
}

// Moves the caret to the start of the line holding the target of the first
// link on the caret's line; nothing when there is no such link or target.
void jumpToTarget(AppContext& ctx, int active) {
    const DocumentRecord* r = ctx.documents ? ctx.documents->find(active) : nullptr;
    if (!r || r->kind != DocumentKind::Html) return;
    EditorControl* ed = editorOf(ctx, *r);
    if (!ed) return;
    const long line = ed->send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(ed->send(Sci::SCI_GETCURRENTPOS)));
    const std::optional<std::string> name = jumpLinkName(editor::lineText(*ed, line));
    if (!name) return;
    const std::optional<std::size_t> at = findTargetLine(textInPlace(*ed), *name);
    if (!at) return;
    const long targetLine = ed->send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(*at));
    editor::setCaret(*ed, ed->send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(targetLine)));
}

void helpPageCommand(AppContext& ctx, PageNames& names, int active) {
    const DocumentRecord* page = ensureHtmlPage(ctx, active);
    if (!page) return;
    const std::vector<std::string> targets = targetsOf(names, page->window);
    // Every section lists every target, so the text grows with the square of their number.
    if (helpPageLength(targets) > longestHelpPage) {
        ctx.prompter->message("Orvel v3", "This page has too many targets for a help page.\nTry Help Contents instead.",
                              MessageIcon::Information, MessageButtons::Ok);
        return;
    }
    for (const std::string& t : targets) names.targets.markPlaced(page->window, t);
    insertAtSelection(ctx, *page, helpPage(targets));
}

}  // namespace

void registerLinkCommands(AppContext& ctx, CommandTable& table, const std::shared_ptr<PageNames>& names) {
    if (ctx.documents) {
        QObject::connect(ctx.documents, &DocumentManager::documentLoaded, ctx.documents, [&ctx, names](int window) {
            const DocumentRecord* r = ctx.documents->find(window);
            if (const EditorControl* ed = r ? editorOf(ctx, *r) : nullptr)
                collectLinksAndTargets(*names, window, textInPlace(*ed));
        });
        QObject::connect(ctx.documents, &DocumentManager::windowClosing, ctx.documents,
                         [names](int window) { forgetPageNames(*names, window); });
    }

    table.add(cmd::PageLink, Needs::Nothing, [&ctx, names](int active) {
        const DocumentRecord* page = ensureHtmlPage(ctx, active);
        if (!page) return;
        LinksDialog dialog(ctx, *names, *page);
        dialog.run();
    });
    table.add(cmd::JumpToTarget, Needs::Nothing, [&ctx](int active) { jumpToTarget(ctx, active); });
    table.add(cmd::HelpPage, Needs::Nothing, [&ctx, names](int active) { helpPageCommand(ctx, *names, active); });
    table.add(cmd::HelpSection, Needs::Nothing, [&ctx, names](int active) {
        if (const DocumentRecord* page = ensureHtmlPage(ctx, active))
            insertAtSelection(ctx, *page, helpSection(targetsOf(*names, page->window)));
    });
    table.add(cmd::HelpContents, Needs::Nothing, [&ctx, names](int active) {
        if (const DocumentRecord* page = ensureHtmlPage(ctx, active))
            insertAtSelection(ctx, *page, helpContents(targetsOf(*names, page->window)));
    });
}

}  // namespace authoring
