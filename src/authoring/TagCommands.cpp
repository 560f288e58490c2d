// Handlers of the tag commands: each makes the document a page first, then inserts its text.
#include "authoring/TagCommands.h"

#include "app/AppContext.h"
#include "app/CommandTable.h"
#include "app/MainWindow.h"
#include "app/Prompter.h"
#include "authoring/PageEditing.h"
#include "authoring/TagText.h"

namespace authoring {

namespace {

void wrapHeading(AppContext& ctx, int level) { wrapSelection(ctx, headingStart(level), headingEnd(level)); }

}  // namespace

void registerTagCommands(AppContext& ctx, CommandTable& table, const std::shared_ptr<AuthoringState>& state) {
    for (const TagCommand& tag : fixedTagCommands()) {
        table.add(tag.id, Needs::Nothing, [&ctx, tag](int active) {
            if (!ensureHtmlPage(ctx, active)) return;
            if (tag.wrap)
                wrapSelection(ctx, tag.before, tag.after);
            else
                insertAtSelection(ctx, tag.before);
        });
    }

    for (int level = 1; level <= 6; ++level) {
        const int id = cmd::H1 + level - 1;
        table.add(id, Needs::Nothing, [&ctx, state, id, level](int active) {
            // The check mark moves even when no page takes the heading.
            if (ctx.mainWindow)
                for (int other = cmd::H1; other <= cmd::H6; ++other) ctx.mainWindow->setChecked(other, other == id);
            if (!ensureHtmlPage(ctx, active)) return;
            state->defaultHeadingLevel = level;
            wrapHeading(ctx, level);
        });
    }
    table.add(cmd::DefaultHeading, Needs::Nothing, [&ctx, state](int active) {
        if (!ensureHtmlPage(ctx, active)) return;
        if (state->defaultHeadingLevel == 0) state->defaultHeadingLevel = 1;
        wrapHeading(ctx, state->defaultHeadingLevel);
    });

    table.add(cmd::TagColor, Needs::Nothing, [&ctx](int active) {
        if (!ensureHtmlPage(ctx, active)) return;
        const std::optional<Colour> chosen = ctx.prompter->colour(0);
        if (!chosen) return;
        wrapSelection(ctx, colourStartTag(*chosen), fontEndTag);
    });

    table.add(cmd::TagFont, Needs::Nothing, [&ctx](int active) {
        if (!ensureHtmlPage(ctx, active)) return;
        const std::optional<FontChoice> chosen =
            ctx.prompter->font({ctx.editor.fontName, ctx.editor.fontSize, ctx.editor.textColour});
        if (!chosen) return;
        wrapSelection(ctx, fontStartTag({chosen->face, chosen->size, chosen->colour, chosen->italic, chosen->bold}),
                      fontEndTag);
    });
}

}  // namespace authoring
