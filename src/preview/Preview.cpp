// Preview entry points: View As Web, Refresh View, External View.
#include "preview/Preview.h"

#include <QFile>
#include <QMdiSubWindow>
#include <QUrl>
#include <memory>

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

// The browser's address of a document's preview file; built from the local name so
// that blanks and non-ASCII names are escaped properly.
QUrl previewUrlOf(const std::string& fileName) { return QUrl::fromLocalFile(localName(previewFileOf(fileName))); }

// The document's current text, saved or not, byte for byte. A failure is not reported:
// the browser then shows what the file held before, or its own error page.
void writePreviewFile(const AppContext& ctx, const DocumentRecord& source) {
    EditorControl* ed = ctx.documents->editorOf(source);
    if (!ed) return;
    const std::string path = previewFileOf(source.fileName);
    const std::string_view text = ed->textView();
    safefile::writeFileSafely(path, text.empty() ? "" : text.data(), text.size());
}

// Writes the source's text and shows it again in the preview.
void refreshFromSource(const AppContext& ctx, const DocumentRecord& source, PreviewWindow& preview) {
    writePreviewFile(ctx, source);
    preview.showPage(previewUrlOf(source.fileName));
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
    writePreviewFile(ctx, *r);
    openPreview(ctx, name);
}

void refreshView(AppContext& ctx, int active) {
    const DocumentRecord* source = nullptr;
    const DocumentRecord* previewRecord = nullptr;
    if (const DocumentRecord* r = ctx.documents->find(active)) {
        if (r->kind == DocumentKind::Preview) {
            previewRecord = r;
            source = ctx.documents->sourceOf(*r);
            PreviewWindow* w = previewWindow(ctx, r->window);
            if (source && w) refreshFromSource(ctx, *source, *w);
        } else {
            source = r;
            writePreviewFile(ctx, *r);
            for (std::size_t i = 0; i < ctx.documents->size(); ++i) {
                const DocumentRecord& p = ctx.documents->at(i);
                if (p.kind == DocumentKind::Preview && p.fileName == r->fileName) {
                    previewRecord = &p;
                    if (PreviewWindow* w = previewWindow(ctx, p.window)) w->showPage(previewUrlOf(p.fileName));
                    break;
                }
            }
        }
    }
    if (!source) {
        ctx.prompter->message("Orvel v3", "Unable to locate source window", MessageIcon::None, MessageButtons::Ok);
        return;
    }
    if (!previewRecord) openPreview(ctx, std::string(source->fileName));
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

PreviewWindow* openPreview(AppContext& ctx, const std::string& fileName) {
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
    w->showPage(previewUrlOf(fileName));
    return w;
}

void installPreview(AppContext& ctx, CommandTable& table) {
    table.add(cmd::ViewAsWeb, Needs::Editor, [&ctx](int active) { viewAsWeb(ctx, active); });
    table.add(cmd::RefreshView, Needs::Nothing, [&ctx](int active) { refreshView(ctx, active); });
    table.add(cmd::ExternalView, Needs::Nothing, [&ctx](int active) { externalView(ctx, active); });
}

}  // namespace preview
