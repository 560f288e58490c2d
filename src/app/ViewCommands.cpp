// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers that act on the active editor's look and the arrangement of child windows.
#include "app/ViewCommands.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/MainWindow.h"
#include "common/IniFile.h"
#include "documents/Document.h"
#include "documents/Documents.h"
#include "editor/EditorSetup.h"
#include "framework/CommandTable.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "framework/SettingsKeys.h"

namespace app {

namespace {

namespace keys = framework::settingskeys;

// Applies the whole set of editor settings to the one document numbered active. When there is no
// such document nothing happens; the caller has already stored the change.
void setupActive(documents::Documents& documents, const framework::Settings& settings, int active) {
    if (documents::Document* d = documents.find(active)) editor::setupEditor(d->control(), settings.editor);
}

// Lays the visible child windows out in equal columns (side by side) or rows.
void tile(QMdiArea* area, bool sideBySide) {
    // Gathered before any window is moved, since the number of visible, unminimised windows
    // decides the size of each share.
    QList<QMdiSubWindow*> list;
    for (QMdiSubWindow* s : area->subWindowList())
        if (s->isVisible() && !s->isMinimized()) list << s;
    if (list.isEmpty()) return;
    // The whole inside of the area: once tiled, nothing extends beyond it, so no
    // scroll bar takes room.
    const QRect r(QPoint(0, 0), area->contentsRect().size());
    const int n = static_cast<int>(list.size());
    for (int i = 0; i < n; ++i) {
        // A maximised child is put back to its normal state first, so that the geometry below is
        // given to a normal window.
        if (list[i]->isMaximized()) list[i]->showNormal();
        if (sideBySide) {
            // Both edges come from multiplying before dividing, so each column starts where the
            // last ended and rounding leaves no gap. A width of 100 for three windows gives edges
            // 0, 33, 66 and 100, thus widths 33, 33 and 34.
            const int x0 = r.width() * i / n, x1 = r.width() * (i + 1) / n;
            list[i]->setGeometry(x0, 0, x1 - x0, r.height());
        } else {
            // Rows share the height the same way: 200 for three windows gives edges 0, 66, 133 and
            // 200.
            const int y0 = r.height() * i / n, y1 = r.height() * (i + 1) / n;
            list[i]->setGeometry(0, y0, r.width(), y1 - y0);
        }
    }
}

}  // namespace

// The handlers keep references to documents, which must therefore outlive any dispatch through the
// table.
void registerEditCommands(framework::CommandTable& table, documents::Documents& documents) {
    const struct {
        int id;
        void (documents::Document::*edit)();
    } edits[] = {
        {framework::cmd::Cut, &documents::Document::cut},
        {framework::cmd::Copy, &documents::Document::copy},
        {framework::cmd::Paste, &documents::Document::paste},
        {framework::cmd::SelectAll, &documents::Document::selectAll},
        {framework::cmd::Undo, &documents::Document::undo},
        {framework::cmd::Redo, &documents::Document::redo},
    };
    for (const auto& e : edits) {
        // The member pointer is copied into the handler because the edits array is local and gone
        // by the time a command runs.
        const auto edit = e.edit;
        documents::addDocumentCommand(table, documents, e.id, [edit](documents::Document& d) { (d.*edit)(); });
    }
}

// Must run after the settings have been read, as the check marks are set from them here. The
// handlers hold references to all four arguments, so these must outlive any dispatch.
void registerViewCommands(framework::CommandTable& table, documents::Documents& documents,
                          framework::Settings& settings, framework::Prompter& prompter) {
    // Each row ties a command to its settings field, its key in the file and the editor option it
    // switches, so one handler body serves all three toggles.
    const struct {
        int id;
        std::int32_t framework::EditorSettings::*field;
        const char* key;
        editor::ViewOption option;
    } toggles[] = {
        {framework::cmd::ViewSpace, &framework::EditorSettings::viewSpace, keys::viewSpace, editor::ViewOption::Blanks},
        {framework::cmd::ViewEol, &framework::EditorSettings::viewEol, keys::viewEol, editor::ViewOption::LineEnds},
        {framework::cmd::LineWrap, &framework::EditorSettings::lineWrap, keys::lineWrap, editor::ViewOption::Wrap},
    };
    for (const auto& t : toggles) {
        const auto field = t.field;
        const std::string key = t.key;
        const editor::ViewOption option = t.option;
        const int id = t.id;
        // Gives the menu item its mark at start-up; later changes come from the handler.
        table.setChecked(id, settings.editor.*field != 0);
        // Needs no open document: the toggle is then still stored, and only the last step finds
        // nothing to change.
        table.add(id, framework::Needs::Nothing, [&documents, &settings, &table, field, key, option, id](int active) {
            // Any nonzero value counts as on, so a stored 2 turns to 0 first and to 1 on the next
            // use.
            const std::int32_t value = settings.editor.*field ? 0 : 1;
            settings.editor.*field = value;
            table.setChecked(id, value != 0);
            settings.writeSettingNumber(keys::colorsGroup, key, value);
            // Only the switched option is set on the active document's control, without the full
            // setup that the colour and font commands run.
            if (documents::Document* d = documents.find(active)) editor::setViewOption(d->control(), option, value);
        });
    }

    const struct {
        int id;
        framework::Colour framework::EditorSettings::*field;
        const char* key;
    } colours[] = {
        {framework::cmd::BackgroundColour, &framework::EditorSettings::backColour, keys::backColour},
        {framework::cmd::CaretColour, &framework::EditorSettings::caretLineColour, keys::caretColour},
        {framework::cmd::CommentColour, &framework::EditorSettings::commentColour, keys::commentColour},
        {framework::cmd::QuoteColour, &framework::EditorSettings::quoteColour, keys::quoteColour},
        {framework::cmd::TagTextColour, &framework::EditorSettings::tagColour, keys::tagColour},
    };
    for (const auto& c : colours) {
        const auto field = c.field;
        const std::string key = c.key;
        // The field and key are copied into the handler, since the row they come from is local to
        // this method. The chooser opens on the current colour.
        table.add(c.id, framework::Needs::Nothing, [&documents, &settings, &prompter, field, key](int active) {
            const auto chosen = prompter.colour(settings.editor.*field);
            // Cancelling leaves the setting, the file and the editor as they were.
            if (!chosen) return;
            settings.editor.*field = *chosen;
            settings.writeSettingNumber(keys::colorsGroup, key, *chosen);
            setupActive(documents, settings, active);
        });
    }

    table.add(framework::cmd::EditorFont, framework::Needs::Nothing, [&documents, &settings, &prompter](int active) {
        // The chooser starts on the font the editor is shown in; a stored family
        // that is not installed stays stored while that stand-in is kept.
        framework::EditorSettings& look = settings.editor;
        const std::string shown = editor::shownFontFamily(look.fontName);
        const auto chosen = prompter.font({shown, look.fontSize, look.textColour});
        if (!chosen) return;
        // Suppose the stored family is missing and "Courier New" is shown instead. Changing only
        // the size returns "Courier New", which equals shown, so the stored name survives; picking
        // another family replaces it.
        if (chosen->face != shown) look.fontName = chosen->face;
        look.fontSize = chosen->size;
        look.textColour = chosen->colour;
        // The three values go out in one call, after look is updated. The name written is
        // look.fontName, not the chosen face, so a kept family that is not installed stays in the
        // file too.
        common::ini::writeIniValues(settings.settingsFile, keys::colorsGroup,
                                    {{keys::fontName, look.fontName},
                                     {keys::fontSize, std::to_string(chosen->size)},
                                     {keys::textColour, std::to_string(chosen->colour)}});
        setupActive(documents, settings, active);
    });
}

// The handlers hold a reference to the window and ask it for its area on each call, so it must
// outlive any dispatch of these commands.
void registerWindowCommands(framework::CommandTable& table, MainWindow& window) {
    auto area = [&window] { return window.mdiArea(); };
    // Tiling vertically means columns side by side; the next command passes false and gets rows
    // stacked from the top.
    table.add(framework::cmd::TileVertically, framework::Needs::Nothing, [area](int) { tile(area(), true); });
    table.add(framework::cmd::TileHorizontally, framework::Needs::Nothing, [area](int) { tile(area(), false); });
    // Cascading and stepping between windows are left to QMdiArea; only tiling is worked out here.
    table.add(framework::cmd::Cascade, framework::Needs::Nothing, [area](int) { area()->cascadeSubWindows(); });
    table.add(framework::cmd::PreviousWindow, framework::Needs::Nothing,
              [area](int) { area()->activatePreviousSubWindow(); });
    table.add(framework::cmd::NextWindow, framework::Needs::Nothing, [area](int) { area()->activateNextSubWindow(); });
}

}  // namespace app
