// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers of the tag commands: each makes the document a page first, then inserts its text.
#include "authoring/TagCommands.h"

#include "authoring/PageEditing.h"
#include "authoring/TagText.h"
#include "framework/AppContext.h"
#include "framework/CommandTable.h"
#include "framework/Prompter.h"

namespace authoring {

namespace {

void wrapHeading(AppContext& ctx, const DocumentRecord& page, int level) {
    wrapSelection(ctx, page, headingStart(level), headingEnd(level));
}

}  // namespace

void registerTagCommands(AppContext& ctx, CommandTable& table, const std::shared_ptr<AuthoringState>& state) {
    for (const TagCommand& tag : fixedTagCommands()) {
        table.add(tag.id, Needs::Nothing, [&ctx, tag](int active) {
            const DocumentRecord* page = ensureHtmlPage(ctx, active);
            if (!page) return;
            if (tag.wrap)
                wrapSelection(ctx, *page, tag.before, tag.after);
            else
                insertAtSelection(ctx, *page, tag.before);
        });
    }

    for (int level = 1; level <= 6; ++level) {
        const int id = cmd::H1 + level - 1;
        table.add(id, Needs::Nothing, [&ctx, &table, state, id, level](int active) {
            // The check mark moves even when no page takes the heading.
            for (int other = cmd::H1; other <= cmd::H6; ++other) table.setChecked(other, other == id);
            const DocumentRecord* page = ensureHtmlPage(ctx, active);
            if (!page) return;
            state->defaultHeadingLevel = level;
            wrapHeading(ctx, *page, level);
        });
    }
    table.add(cmd::DefaultHeading, Needs::Nothing, [&ctx, state](int active) {
        const DocumentRecord* page = ensureHtmlPage(ctx, active);
        if (!page) return;
        if (state->defaultHeadingLevel == 0) state->defaultHeadingLevel = 1;
        wrapHeading(ctx, *page, state->defaultHeadingLevel);
    });

    table.add(cmd::InsertColourTag, Needs::Nothing, [&ctx](int active) {
        const DocumentRecord* page = ensureHtmlPage(ctx, active);
        if (!page) return;
        const std::optional<Colour> chosen = ctx.prompter->colour(0);
        if (!chosen) return;
        wrapSelection(ctx, *page, colourStartTag(*chosen), fontEndTag);
    });

    table.add(cmd::TagFont, Needs::Nothing, [&ctx](int active) {
        const DocumentRecord* page = ensureHtmlPage(ctx, active);
        if (!page) return;
        const std::optional<FontChoice> chosen =
            ctx.prompter->font({ctx.editor.fontName, ctx.editor.fontSize, ctx.editor.textColour});
        if (!chosen) return;
        wrapSelection(ctx, *page,
                      fontStartTag({chosen->face, chosen->size, chosen->colour, chosen->italic, chosen->bold}),
                      fontEndTag);
    });
}

}  // namespace authoring
