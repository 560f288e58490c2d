// SPDX-License-Identifier: GPL-3.0-or-later
// ensureHtmlPage, the case options, and insertion at the selection.
#include "authoring/PageEditing.h"

#include "authoring/RelativePath.h"
#include "authoring/TagText.h"
#include "documents/DocumentManager.h"
#include "editor/Editor.h"
#include "editor/EditorText.h"
#include "framework/AppContext.h"
#include "framework/Prompter.h"

namespace authoring {

namespace {

using Sci = QsciScintillaBase;

}  // namespace

CaseOptions caseOptions(const AppContext& ctx) { return {ctx.tagCase != 0, ctx.fileCase != 0}; }

std::string applyCaseSettings(const AppContext& ctx, std::string_view text, int mode) {
    return applyCaseSettings(text, mode, caseOptions(ctx));
}

EditorControl* editorOf(const AppContext& ctx, const DocumentRecord& page) {
    if (page.kind == DocumentKind::Preview || !ctx.documents) return nullptr;
    return ctx.documents->editorOf(page);
}

DocumentRecord* ensureHtmlPage(AppContext& ctx, int activeChild) {
    if (activeChild < 0 || !ctx.documents) return nullptr;
    DocumentRecord* r = ctx.documents->find(activeChild);
    if (!r || r->kind == DocumentKind::Preview) return nullptr;
    EditorControl* ed = editorOf(ctx, *r);
    if (!ed) return nullptr;
    if (r->kind == DocumentKind::Html) return r;

    const std::optional<std::string> title = ctx.prompter->textInput(
        "Drumlo Orvel 3", "To make this file HTML compliant,\nI need a page title", "My Title Page");
    if (!title || title->empty()) return nullptr;

    // Only the name changes; the file on disk stays until the next save.
    const std::string renamed = htmlNameFor(r->fileName);
    if (renamed != r->fileName) ctx.documents->rename(*r, renamed);
    const long caret = ed->send(Sci::SCI_GETCURRENTPOS);
    const FramedPage page = framePage(*title, editor::wholeText(*ed), caseOptions(ctx));
    // The framed text differs from the old one, so the document now counts as modified.
    editor::replaceWholeText(*ed, page.text);
    ctx.documents->setKind(*r, DocumentKind::Html);
    // The caret stays at its place in the old text.
    editor::setCaret(*ed, caret + static_cast<long>(page.headLength));
    return r;
}

void insertAtSelection(AppContext& ctx, const DocumentRecord& page, std::string_view text) {
    EditorControl* ed = editorOf(ctx, page);
    if (!ed) return;
    const std::string filtered = applyCaseSettings(ctx, text, bothPasses);
    const long start = ed->send(Sci::SCI_GETSELECTIONSTART);
    const long end = ed->send(Sci::SCI_GETSELECTIONEND);
    editor::replaceRange(*ed, start, end, filtered);
}

void wrapSelection(AppContext& ctx, const DocumentRecord& page, std::string_view opening, std::string_view closing) {
    EditorControl* ed = editorOf(ctx, page);
    if (!ed) return;
    const long start = ed->send(Sci::SCI_GETSELECTIONSTART);
    const long end = ed->send(Sci::SCI_GETSELECTIONEND);
    std::string text(opening);
    text += editor::rangeText(*ed, start, end);
    text += closing;
    insertAtSelection(ctx, page, text);
}

std::string_view textInPlace(const EditorControl& editor) {
    const long length = editor.send(Sci::SCI_GETLENGTH);
    if (length <= 0) return {};
    const auto* text = reinterpret_cast<const char*>(
        editor.SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(0), length));
    return text ? std::string_view(text, static_cast<std::size_t>(length)) : std::string_view();
}

std::string relativePath(const DocumentRecord& page, std::string_view path) {
    return relativePath(std::string_view(page.fileName), path);
}

}  // namespace authoring
