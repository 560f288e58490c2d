// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers that act on the active editor's look and the arrangement of child windows.
#include "app/ViewCommands.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/MainWindow.h"
#include "common/IniFile.h"
#include "editor/Editor.h"
#include "editor/EditorSetup.h"
#include "framework/AppContext.h"
#include "framework/CommandTable.h"
#include "framework/Prompter.h"
#include "framework/SettingsKeys.h"

namespace {

namespace keys = settingskeys;

void sendToActive(const CommandTable& table, unsigned int message, unsigned long value = 0) {
    if (EditorControl* ed = table.activeEditor()) ed->send(message, value);
}

void setupActive(AppContext& ctx, const CommandTable& table) {
    if (EditorControl* ed = table.activeEditor()) editor::setupEditor(*ed, ctx.editor);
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

void registerEditCommands(CommandTable& table) {
    const struct {
        int id;
        unsigned int message;
    } edits[] = {
        {cmd::Cut, QsciScintillaBase::SCI_CUT},     {cmd::Copy, QsciScintillaBase::SCI_COPY},
        {cmd::Paste, QsciScintillaBase::SCI_PASTE}, {cmd::SelectAll, QsciScintillaBase::SCI_SELECTALL},
        {cmd::Undo, QsciScintillaBase::SCI_UNDO},   {cmd::Redo, QsciScintillaBase::SCI_REDO},
    };
    for (const auto& e : edits) {
        const unsigned int message = e.message;
        table.add(e.id, Needs::Editor, [&table, message](int) { sendToActive(table, message); });
    }
}

void registerViewCommands(CommandTable& table, AppContext& ctx) {
    const struct {
        int id;
        std::int32_t EditorSettings::*field;
        const char* key;
        unsigned int message;
    } toggles[] = {
        {cmd::ViewSpace, &EditorSettings::viewSpace, keys::viewSpace, QsciScintillaBase::SCI_SETVIEWWS},
        {cmd::ViewEol, &EditorSettings::viewEol, keys::viewEol, QsciScintillaBase::SCI_SETVIEWEOL},
        {cmd::LineWrap, &EditorSettings::lineWrap, keys::lineWrap, QsciScintillaBase::SCI_SETWRAPMODE},
    };
    for (const auto& t : toggles) {
        const auto field = t.field;
        const std::string key = t.key;
        const unsigned int message = t.message;
        const int id = t.id;
        table.setChecked(id, ctx.editor.*field != 0);
        table.add(id, Needs::Nothing, [&ctx, &table, field, key, message, id](int) {
            const std::int32_t value = ctx.editor.*field ? 0 : 1;
            ctx.editor.*field = value;
            table.setChecked(id, value != 0);
            ctx.writeSettingNumber(keys::colorsGroup, key, value);
            sendToActive(table, message, static_cast<unsigned long>(value));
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
        table.add(c.id, Needs::Nothing, [&ctx, &table, field, key](int) {
            const auto chosen = ctx.prompter->colour(ctx.editor.*field);
            if (!chosen) return;
            ctx.editor.*field = *chosen;
            ctx.writeSettingNumber(keys::colorsGroup, key, *chosen);
            setupActive(ctx, table);
        });
    }

    table.add(cmd::EditorFont, Needs::Nothing, [&ctx, &table](int) {
        // The chooser starts on the font the editor is shown in; a stored family
        // that is not installed stays stored while that stand-in is kept.
        const std::string shown = editor::shownFontFamily(ctx.editor.fontName);
        const auto chosen = ctx.prompter->font({shown, ctx.editor.fontSize, ctx.editor.textColour});
        if (!chosen) return;
        if (chosen->face != shown) ctx.editor.fontName = chosen->face;
        ctx.editor.fontSize = chosen->size;
        ctx.editor.textColour = chosen->colour;
        ini::writeIniValues(ctx.settingsFile, keys::colorsGroup,
                            {{keys::fontName, ctx.editor.fontName},
                             {keys::fontSize, std::to_string(chosen->size)},
                             {keys::textColour, std::to_string(chosen->colour)}});
        setupActive(ctx, table);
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
