// ensureHtmlPage, the live case options, and insertion at the selection.
#include "authoring/PageEditing.h"

#include <QAction>

#include "app/AppContext.h"
#include "app/CommandIds.h"
#include "app/MainWindow.h"
#include "app/Prompter.h"
#include "authoring/EditorText.h"
#include "authoring/RelativePath.h"
#include "authoring/TagText.h"
#include "documents/DocumentManager.h"
#include "documents/PathParts.h"
#include "editor/Editor.h"

namespace authoring {

namespace {

using Sci = QsciScintillaBase;

}  // namespace

bool caseOptionOn(const AppContext& ctx, int id) {
    if (ctx.mainWindow)
        if (const QAction* a = ctx.mainWindow->action(id)) return a->isChecked();
    return (id == cmd::LowerCaseTags ? ctx.tagCase : ctx.fileCase) != 0;
}

CaseOptions caseOptions(const AppContext& ctx) {
    return {caseOptionOn(ctx, cmd::LowerCaseTags), caseOptionOn(ctx, cmd::LowerCaseFiles)};
}

std::string applyCaseSettings(const AppContext& ctx, std::string_view text, int mode) {
    return applyCaseSettings(text, mode, caseOptions(ctx));
}

EditorControl* currentEditor(const AppContext& ctx) {
    const DocumentRecord* r = ctx.documents.current();
    if (!r || r->kind == DocumentKind::Preview || !ctx.documentManager) return nullptr;
    return ctx.documentManager->editorOf(*r);
}

bool ensureHtmlPage(AppContext& ctx, int activeChild) {
    if (activeChild < 0 || !ctx.documents.findByWindow(activeChild)) return false;
    DocumentRecord& r = *ctx.documents.current();
    if (r.kind == DocumentKind::Preview) return false;
    EditorControl* ed = currentEditor(ctx);
    if (!ed) return false;
    if (r.kind == DocumentKind::Html) {
        r.modified = 1;
        return true;
    }

    const std::optional<std::string> title = ctx.prompter->textInput(
        "Drumlo Orvel 3", "To make this file HTML compliant,\nI need a page title", "My Title Page");
    if (!title || title->empty()) return false;

    // Only the name changes; the file on disk stays until the next save.
    const std::string renamed = htmlNameFor(r.fileName);
    if (renamed != r.fileName) {
        r.fileName = renamed;
        ctx.documentManager->setWindowTitle(r, paths::filePart(renamed));
    }
    r.modified = 1;
    const long caret = ed->send(Sci::SCI_GETCURRENTPOS);
    const FramedPage page = framePage(*title, wholeText(*ed), caseOptions(ctx));
    replaceWholeText(*ed, page.text);
    r.kind = DocumentKind::Html;
    ctx.documentManager->restyle(r);
    // The caret stays at its place in the old text.
    setCaret(*ed, caret + static_cast<long>(page.headLength));
    return true;
}

void insertAtSelection(AppContext& ctx, std::string_view text) {
    EditorControl* ed = currentEditor(ctx);
    if (!ed) return;
    const std::string filtered = applyCaseSettings(ctx, text, bothPasses);
    const long start = ed->send(Sci::SCI_GETSELECTIONSTART);
    const long end = ed->send(Sci::SCI_GETSELECTIONEND);
    replaceRange(*ed, start, end, filtered);
}

void wrapSelection(AppContext& ctx, std::string_view opening, std::string_view closing) {
    EditorControl* ed = currentEditor(ctx);
    if (!ed) return;
    const long start = ed->send(Sci::SCI_GETSELECTIONSTART);
    const long end = ed->send(Sci::SCI_GETSELECTIONEND);
    std::string text(opening);
    text += rangeText(*ed, start, end);
    text += closing;
    insertAtSelection(ctx, text);
}

std::string relativePath(const AppContext& ctx, std::string_view path) {
    const DocumentRecord* r = ctx.documents.current();
    return relativePath(r ? std::string_view(r->fileName) : std::string_view(), path);
}

}  // namespace authoring
