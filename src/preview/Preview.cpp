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
#include "documents/Document.h"
#include "documents/Documents.h"
#include "framework/CommandTable.h"
#include "framework/Prompter.h"
#include "preview/PreviewWindow.h"
#include "windows/ChildWindows.h"

namespace preview {

namespace {

// Writes the source's text and shows it again in the preview.
void refreshFromSource(framework::Prompter& prompter, const documents::Document& source, PreviewWindow& preview) {
    if (const std::optional<QUrl> page = writePreviewFile(&prompter, source)) preview.showPage(*page);
}

// The preview's own Refresh button: nothing happens without a source document.
void refreshButton(windows::ChildWindows& windows, framework::Prompter& prompter, int window) {
    // The button hands over only a window number, so the record and the widget are looked up
    // afresh at each click.
    const windows::ChildWindows::Preview* record = windows.preview(window);
    PreviewWindow* preview = previewWindow(windows, window);
    if (!record || !preview) return;
    // With no source document now, the click is ignored without a message; Refresh View reports
    // the same case.
    if (const documents::Document* source = windows.sourceOf(*record)) refreshFromSource(prompter, *source, *preview);
}

// Opens another preview on each call, even if this document has one already; refreshView is the
// one that reuses a preview.
void viewAsWeb(documents::Documents& documents, windows::ChildWindows& windows, framework::Prompter& prompter,
               int active) {
    const documents::Document* d = documents.find(active);
    if (!d) return;
    // A copy: the document may go while the preview opens.
    const std::string name = d->fileName();
    if (const std::optional<QUrl> page = writePreviewFile(&prompter, *d)) openPreview(windows, prompter, name, *page);
}

// The active window can be a document or a preview. From a preview, its source is written and that
// one preview reloaded; from a document, an open preview of it is reloaded or, if there is none, a
// new one opened.
void refreshView(documents::Documents& documents, windows::ChildWindows& windows, framework::Prompter& prompter,
                 int active) {
    const documents::Document* d = documents.find(active);
    const windows::ChildWindows::Preview* shown = windows.preview(active);
    const documents::Document* source = shown ? windows.sourceOf(*shown) : nullptr;
    if (!d && !source) {
        prompter.message("Orvel v3", "Unable to locate source window", framework::MessageIcon::None,
                         framework::MessageButtons::Ok);
        return;
    }
    if (shown) {
        if (PreviewWindow* w = previewWindow(windows, active)) refreshFromSource(prompter, *source, *w);
        return;
    }
    // Without a preview record source is nullptr too, so the check at the top leaves d set here.
    const std::optional<QUrl> page = writePreviewFile(&prompter, *d);
    if (!page) return;  // told; no preview is opened or refreshed with stale content
    // Matched by file name, and the search stops at the first match: with two previews of one
    // document open, only the earlier in the list is reloaded, and no third is opened.
    for (const windows::ChildWindows::Preview* p : windows.previews()) {
        if (p->fileName == d->fileName()) {
            if (PreviewWindow* w = previewWindow(windows, p->window)) w->showPage(*page);
            return;
        }
    }
    openPreview(windows, prompter, std::string(d->fileName()), *page);
}

// Hands over the document's own file, not the preview file, so edits not yet saved do not appear.
// A preview works by the name in its record, so its document need not be open.
void externalView(const documents::Documents& documents, const windows::ChildWindows& windows,
                  framework::DesktopOpener& opener, int active) {
    std::string name;
    if (const documents::Document* d = documents.find(active))
        name = d->fileName();
    else if (const windows::ChildWindows::Preview* p = windows.preview(active))
        name = p->fileName;
    else
        return;
    // The file on disk is what the desktop's program shows; an untitled document has none.
    if (!common::safefile::regularFileSize(name)) return;
    opener.open(name);
}

}  // namespace

QString localName(const std::string& path) { return common::qttext::toFileName(path); }

QUrl addressOf(const std::string& path) { return QUrl::fromLocalFile(localName(path)); }

// Tried in order: the preview file, the document's own file, then a message. Callers test only
// whether an address came back, so both files look alike to them.
std::optional<QUrl> writePreviewFile(framework::Prompter* prompter, const documents::Document& source) {
    const std::string path = previewFileOf(source.fileName());
    const std::string_view text = source.textView();
    // An empty view may carry a null data pointer, so an empty text is written from "" with length
    // 0.
    if (common::safefile::writeFileSafely(path, text.empty() ? "" : text.data(), text.size(),
                                          common::safefile::Links::Replace))
        return addressOf(path);
    // All three must hold: unsaved edits would be missing from the file on disk, an untitled
    // document has no file, and a named one's file may be gone by now.
    if (!source.isModified() && !source.needsName() && common::safefile::regularFileSize(source.fileName()))
        return addressOf(source.fileName());
    if (prompter)
        prompter->message("Orvel v3", unableToWrite(path), framework::MessageIcon::Error,
                          framework::MessageButtons::Ok);
    return std::nullopt;
}

std::string unableToWrite(const std::string& previewFile) { return "Unable to write the preview file\n" + previewFile; }

// Joined without a separator, so folderPart has to keep the trailing one: "/site/index.htm"
// becomes "/site/tempweb.htm". Documents in one folder share this file, and it holds the text
// written last.
std::string previewFileOf(const std::string& documentFileName) {
    return common::paths::folderPart(documentFileName) + "tempweb.htm";
}

PreviewWindow* previewWindow(const windows::ChildWindows& windows, int window) {
    if (!windows.preview(window)) return nullptr;
    QMdiSubWindow* sub = windows.subWindowOf(window);
    return sub ? qobject_cast<PreviewWindow*>(sub->widget()) : nullptr;
}

PreviewWindow* openPreview(windows::ChildWindows& windows, framework::Prompter& prompter, const std::string& fileName,
                           const QUrl& page) {
    const documents::WindowNumbers n = windows.nextNumbers();
    std::string error;
    // The callback keeps references to windows and prompter, so both must outlive the preview
    // window.
    auto window = std::make_unique<PreviewWindow>(
        n.window, n.control, [&windows, &prompter](int w) { refreshButton(windows, prompter, w); }, error);
    // Checked before the window is registered: on failure the unique_ptr deletes it, and windows
    // is never given a preview without a browser.
    if (!window->browser()) {
        prompter.message("Orvel v3", "Unable to load the web browser\n" + error, framework::MessageIcon::Error,
                         framework::MessageButtons::Ok);
        return nullptr;
    }
    window->setLinkFolder(localName(common::paths::folderPart(fileName)));
    PreviewWindow* w = window.release();
    windows.addPreview(n, fileName, w, common::paths::filePart(fileName));
    w->showPage(page);
    return w;
}

void installPreview(framework::CommandTable& table, documents::Documents& documents, windows::ChildWindows& windows,
                    framework::Prompter& prompter, framework::DesktopOpener& opener) {
    // Only View As Web demands an editor; the other two also work from a preview and so check the
    // active window themselves.
    table.add(framework::cmd::ViewAsWeb, framework::Needs::Editor,
              [&documents, &windows, &prompter](int active) { viewAsWeb(documents, windows, prompter, active); });
    table.add(framework::cmd::RefreshView, framework::Needs::Nothing,
              [&documents, &windows, &prompter](int active) { refreshView(documents, windows, prompter, active); });
    table.add(framework::cmd::ExternalView, framework::Needs::Nothing,
              [&documents, &windows, &opener](int active) { externalView(documents, windows, opener, active); });
}

}  // namespace preview
