// SPDX-License-Identifier: GPL-3.0-or-later
// Preview entry points: View As Web, Refresh View, External View.
#include "preview/Preview.h"

#include <QFile>
#include <QMdiSubWindow>
#include <QUrl>
#include <memory>
#include <optional>

#include "common/PathParts.h"
#include "common/QtText.h"
#include "common/SafeFile.h"
#include "documents/DocumentManager.h"
#include "editor/Editor.h"
#include "framework/AppContext.h"
#include "framework/CommandTable.h"
#include "framework/Prompter.h"
#include "preview/PreviewWindow.h"

namespace preview {

namespace {

QString localName(const std::string& path) { return qttext::toFileName(path); }

// The browser's address of a local file; built from the local name so that
// blanks and non-ASCII names are escaped properly.
QUrl addressOf(const std::string& path) { return QUrl::fromLocalFile(localName(path)); }

// Writes the document's current text, saved or not, byte for byte, to its
// preview file, and gives the address to show it at. The preview file is a
// scratch file of ours: a link of that name is replaced, never written through.
// When it cannot be written, a document without unsaved changes is shown from
// its own file instead (the same bytes, and links resolve alike); otherwise
// the user is told and nothing is given, so no stale page passes for current.
std::optional<QUrl> writePreviewFile(const AppContext& ctx, const DocumentRecord& source) {
    EditorControl* ed = ctx.documents->editorOf(source);
    if (!ed) return std::nullopt;
    const std::string path = previewFileOf(source.fileName);
    const std::string_view text = ed->textView();
    if (safefile::writeFileSafely(path, text.empty() ? "" : text.data(), text.size(), safefile::Links::Replace))
        return addressOf(path);
    if (!ctx.documents->isModified(source) && source.needsName == 0 && safefile::regularFileSize(source.fileName))
        return addressOf(source.fileName);
    ctx.prompter->message("Orvel v3", "Unable to write the preview file\n" + path, MessageIcon::Error,
                          MessageButtons::Ok);
    return std::nullopt;
}

// Writes the source's text and shows it again in the preview.
void refreshFromSource(const AppContext& ctx, const DocumentRecord& source, PreviewWindow& preview) {
    if (const std::optional<QUrl> page = writePreviewFile(ctx, source)) preview.showPage(*page);
}

// The preview's own Refresh button: nothing happens without a source document.
void refreshButton(AppContext& ctx, int window) {
    const DocumentRecord* record = ctx.documents->find(window);
    PreviewWindow* preview = previewWindow(ctx, window);
    if (!record || !preview) return;
    if (const DocumentRecord* source = ctx.documents->sourceOf(*record)) refreshFromSource(ctx, *source, *preview);
}

void viewAsWeb(AppContext& ctx, int active) {
    const DocumentRecord* r = ctx.documents->find(active);
    if (!r || r->kind == DocumentKind::Preview) return;
    // A copy: opening the preview appends to the list that holds the record.
    const std::string name = r->fileName;
    if (const std::optional<QUrl> page = writePreviewFile(ctx, *r)) openPreview(ctx, name, *page);
}

void refreshView(AppContext& ctx, int active) {
    const DocumentRecord* r = ctx.documents->find(active);
    if (!r || (r->kind == DocumentKind::Preview && !ctx.documents->sourceOf(*r))) {
        ctx.prompter->message("Orvel v3", "Unable to locate source window", MessageIcon::None, MessageButtons::Ok);
        return;
    }
    if (r->kind == DocumentKind::Preview) {
        if (PreviewWindow* w = previewWindow(ctx, r->window)) refreshFromSource(ctx, *ctx.documents->sourceOf(*r), *w);
        return;
    }
    const std::optional<QUrl> page = writePreviewFile(ctx, *r);
    if (!page) return;  // told; no preview is opened or refreshed with stale content
    for (std::size_t i = 0; i < ctx.documents->size(); ++i) {
        const DocumentRecord& p = ctx.documents->at(i);
        if (p.kind == DocumentKind::Preview && p.fileName == r->fileName) {
            if (PreviewWindow* w = previewWindow(ctx, p.window)) w->showPage(*page);
            return;
        }
    }
    openPreview(ctx, std::string(r->fileName), *page);
}

void externalView(AppContext& ctx, int active) {
    const DocumentRecord* r = ctx.documents->find(active);
    if (!r) return;
    const std::string name = r->fileName;
    // The file on disk is what the desktop's program shows; an untitled document has none.
    if (!safefile::regularFileSize(name)) return;
    ctx.opener->open(name);
}

}  // namespace

std::string previewFileOf(const std::string& documentFileName) {
    return paths::folderPart(documentFileName) + "tempweb.htm";
}

PreviewWindow* previewWindow(const AppContext& ctx, int window) {
    QMdiSubWindow* sub = ctx.documents ? ctx.documents->subWindowOf(window) : nullptr;
    return sub ? qobject_cast<PreviewWindow*>(sub->widget()) : nullptr;
}

PreviewWindow* openPreview(AppContext& ctx, const std::string& fileName, const QUrl& page) {
    const WindowNumbers n = ctx.documents->nextNumbers();
    std::string error;
    auto window = std::make_unique<PreviewWindow>(
        n.window, n.control, [&ctx](int w) { refreshButton(ctx, w); }, error);
    if (!window->browser()) {
        ctx.prompter->message("Orvel v3", "Unable to load the web browser\n" + error, MessageIcon::Error,
                              MessageButtons::Ok);
        return nullptr;
    }
    window->setLinkFolder(localName(paths::folderPart(fileName)));
    DocumentRecord& rec = ctx.documents->appendPreview(n, fileName);
    PreviewWindow* w = window.release();
    ctx.documents->addChildWindow(rec, w, paths::filePart(fileName));
    w->showPage(page);
    return w;
}

void installPreview(AppContext& ctx, CommandTable& table) {
    table.add(cmd::ViewAsWeb, Needs::Editor, [&ctx](int active) { viewAsWeb(ctx, active); });
    table.add(cmd::RefreshView, Needs::Nothing, [&ctx](int active) { refreshView(ctx, active); });
    table.add(cmd::ExternalView, Needs::Nothing, [&ctx](int active) { externalView(ctx, active); });
}

}  // namespace preview
