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

namespace {

namespace keys = settingskeys;

void setupActive(Documents& documents, const Settings& settings, int active) {
    if (Document* d = documents.find(active)) editor::setupEditor(d->control(), settings.editor);
}

// Lays the visible child windows out in equal columns (side by side) or rows.
void tile(QMdiArea* area, bool sideBySide) {
    QList<QMdiSubWindow*> list;
    for (QMdiSubWindow* s : area->subWindowList())
        if (s->isVisible() && !s->isMinimized()) list << s;
    if (list.isEmpty()) return;
    // The whole inside of the area: once tiled, nothing extends beyond it, so no
    // scroll bar takes room.
    const QRect r(QPoint(0, 0), area->contentsRect().size());
    const int n = static_cast<int>(list.size());
    for (int i = 0; i < n; ++i) {
        if (list[i]->isMaximized()) list[i]->showNormal();
        if (sideBySide) {
            const int x0 = r.width() * i / n, x1 = r.width() * (i + 1) / n;
            list[i]->setGeometry(x0, 0, x1 - x0, r.height());
        } else {
            const int y0 = r.height() * i / n, y1 = r.height() * (i + 1) / n;
            list[i]->setGeometry(0, y0, r.width(), y1 - y0);
        }
    }
}

}  // namespace

void registerEditCommands(CommandTable& table, Documents& documents) {
    const struct {
        int id;
        void (Document::*edit)();
    } edits[] = {
        {cmd::Cut, &Document::cut},     {cmd::Copy, &Document::copy},
        {cmd::Paste, &Document::paste}, {cmd::SelectAll, &Document::selectAll},
        {cmd::Undo, &Document::undo},   {cmd::Redo, &Document::redo},
    };
    for (const auto& e : edits) {
        const auto edit = e.edit;
        addDocumentCommand(table, documents, e.id, [edit](Document& d) { (d.*edit)(); });
    }
}

void registerViewCommands(CommandTable& table, Documents& documents, Settings& settings, Prompter& prompter) {
    const struct {
        int id;
        std::int32_t EditorSettings::*field;
        const char* key;
        editor::ViewOption option;
    } toggles[] = {
        {cmd::ViewSpace, &EditorSettings::viewSpace, keys::viewSpace, editor::ViewOption::Blanks},
        {cmd::ViewEol, &EditorSettings::viewEol, keys::viewEol, editor::ViewOption::LineEnds},
        {cmd::LineWrap, &EditorSettings::lineWrap, keys::lineWrap, editor::ViewOption::Wrap},
    };
    for (const auto& t : toggles) {
        const auto field = t.field;
        const std::string key = t.key;
        const editor::ViewOption option = t.option;
        const int id = t.id;
        table.setChecked(id, settings.editor.*field != 0);
        table.add(id, Needs::Nothing, [&documents, &settings, &table, field, key, option, id](int active) {
            const std::int32_t value = settings.editor.*field ? 0 : 1;
            settings.editor.*field = value;
            table.setChecked(id, value != 0);
            settings.writeSettingNumber(keys::colorsGroup, key, value);
            if (Document* d = documents.find(active)) editor::setViewOption(d->control(), option, value);
        });
    }

    const struct {
        int id;
        Colour EditorSettings::*field;
        const char* key;
    } colours[] = {
        {cmd::BackgroundColour, &EditorSettings::backColour, keys::backColour},
        {cmd::CaretColour, &EditorSettings::caretLineColour, keys::caretColour},
        {cmd::CommentColour, &EditorSettings::commentColour, keys::commentColour},
        {cmd::QuoteColour, &EditorSettings::quoteColour, keys::quoteColour},
        {cmd::TagTextColour, &EditorSettings::tagColour, keys::tagColour},
    };
    for (const auto& c : colours) {
        const auto field = c.field;
        const std::string key = c.key;
        table.add(c.id, Needs::Nothing, [&documents, &settings, &prompter, field, key](int active) {
            const auto chosen = prompter.colour(settings.editor.*field);
            if (!chosen) return;
            settings.editor.*field = *chosen;
            settings.writeSettingNumber(keys::colorsGroup, key, *chosen);
            setupActive(documents, settings, active);
        });
    }

    table.add(cmd::EditorFont, Needs::Nothing, [&documents, &settings, &prompter](int active) {
        // The chooser starts on the font the editor is shown in; a stored family
        // that is not installed stays stored while that stand-in is kept.
        EditorSettings& look = settings.editor;
        const std::string shown = editor::shownFontFamily(look.fontName);
        const auto chosen = prompter.font({shown, look.fontSize, look.textColour});
        if (!chosen) return;
        if (chosen->face != shown) look.fontName = chosen->face;
        look.fontSize = chosen->size;
        look.textColour = chosen->colour;
        ini::writeIniValues(settings.settingsFile, keys::colorsGroup,
                            {{keys::fontName, look.fontName},
                             {keys::fontSize, std::to_string(chosen->size)},
                             {keys::textColour, std::to_string(chosen->colour)}});
        setupActive(documents, settings, active);
    });
}

void registerWindowCommands(CommandTable& table, MainWindow& window) {
    auto area = [&window] { return window.mdiArea(); };
    table.add(cmd::TileVertically, Needs::Nothing, [area](int) { tile(area(), true); });
    table.add(cmd::TileHorizontally, Needs::Nothing, [area](int) { tile(area(), false); });
    table.add(cmd::Cascade, Needs::Nothing, [area](int) { area()->cascadeSubWindows(); });
    table.add(cmd::PreviousWindow, Needs::Nothing, [area](int) { area()->activatePreviousSubWindow(); });
    table.add(cmd::NextWindow, Needs::Nothing, [area](int) { area()->activateNextSubWindow(); });
}
