// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers of the tag commands: each makes the document a page first, then inserts its text.
#include "authoring/TagCommands.h"

#include "authoring/AuthoringServices.h"
#include "authoring/PageEditing.h"
#include "authoring/TagText.h"
#include "documents/Document.h"
#include "framework/CommandTable.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"

namespace authoring {

namespace {

// Fills the command table with handlers that put tags into the active document. A handler first
// asks ensureHtmlPage for the page and gives up when there is none, then wraps the selection or
// inserts at it under the current case options. The heading handlers share one state object: H1 to
// H6 store their level in it, and the default heading command reads it back.
void wrapHeading(const Services& s, documents::Document& page, int level) {
    wrapSelection(page, headingStart(level), headingEnd(level), caseOptions(s.settings));
}

}  // namespace

// The handlers keep a reference to the services, which must therefore outlive the table, but hold
// their own share of the state.
void registerTagCommands(framework::CommandTable& table, const Services& s,
                         const std::shared_ptr<AuthoringState>& state) {
    for (const TagCommand& tag : fixedTagCommands()) {
        // The tag is captured by value, so the handler does not depend on the loop's reference.
        table.add(tag.id, framework::Needs::Nothing, [&s, tag](int active) {
            documents::Document* page = ensureHtmlPage(s, active);
            if (!page) return;
            if (tag.wrap)
                wrapSelection(*page, tag.before, tag.after, caseOptions(s.settings));
            else
                insertAtSelection(*page, tag.before, caseOptions(s.settings));
        });
    }

    for (int level = 1; level <= 6; ++level) {
        // Relies on the ids H1 to H6 being consecutive: level 3 gives H1 + 2.
        const int id = framework::cmd::H1 + level - 1;
        table.add(id, framework::Needs::Nothing, [&s, &table, state, id, level](int active) {
            // The check mark moves even when no page takes the heading.
            for (int other = framework::cmd::H1; other <= framework::cmd::H6; ++other)
                table.setChecked(other, other == id);
            documents::Document* page = ensureHtmlPage(s, active);
            if (!page) return;
            // Stored only once a page is there, so a refused heading leaves the default level as
            // it was.
            state->defaultHeadingLevel = level;
            wrapHeading(s, *page, level);
        });
    }
    table.add(framework::cmd::DefaultHeading, framework::Needs::Nothing, [&s, state](int active) {
        documents::Document* page = ensureHtmlPage(s, active);
        if (!page) return;
        // 0 means no heading command has taken effect yet; level 1 is then stored as the default,
        // without moving a check mark.
        if (state->defaultHeadingLevel == 0) state->defaultHeadingLevel = 1;
        wrapHeading(s, *page, state->defaultHeadingLevel);
    });

    table.add(framework::cmd::InsertColourTag, framework::Needs::Nothing, [&s](int active) {
        documents::Document* page = ensureHtmlPage(s, active);
        if (!page) return;
        // The page is ensured before the question, so cancelling adds no tags but does not undo
        // that step.
        const std::optional<framework::Colour> chosen = s.prompter.colour(0);
        if (!chosen) return;
        wrapSelection(*page, colourStartTag(*chosen), fontEndTag, caseOptions(s.settings));
    });

    table.add(framework::cmd::TagFont, framework::Needs::Nothing, [&s](int active) {
        documents::Document* page = ensureHtmlPage(s, active);
        if (!page) return;
        const framework::EditorSettings& look = s.settings.editor;
        // The editor's own look is only the starting choice; the answer goes into the tag and
        // leaves the settings alone.
        const std::optional<framework::FontChoice> chosen =
            s.prompter.font({look.fontName, look.fontSize, look.textColour});
        if (!chosen) return;
        wrapSelection(*page, fontStartTag({chosen->face, chosen->size, chosen->colour, chosen->italic, chosen->bold}),
                      fontEndTag, caseOptions(s.settings));
    });
}

}  // namespace authoring
