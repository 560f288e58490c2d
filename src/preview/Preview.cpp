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
void refreshFromSource(Prompter& prompter, const Document& source, PreviewWindow& preview) {
    if (const std::optional<QUrl> page = writePreviewFile(&prompter, source)) preview.showPage(*page);
}

// The preview's own Refresh button: nothing happens without a source document.
void refreshButton(ChildWindows& windows, Prompter& prompter, int window) {
    const ChildWindows::Preview* record = windows.preview(window);
    PreviewWindow* preview = previewWindow(windows, window);
    if (!record || !preview) return;
    if (const Document* source = windows.sourceOf(*record)) refreshFromSource(prompter, *source, *preview);
}

void viewAsWeb(Documents& documents, ChildWindows& windows, Prompter& prompter, int active) {
    const Document* d = documents.find(active);
    if (!d) return;
    // A copy: the document may go while the preview opens.
    const std::string name = d->fileName();
    if (const std::optional<QUrl> page = writePreviewFile(&prompter, *d)) openPreview(windows, prompter, name, *page);
}

void refreshView(Documents& documents, ChildWindows& windows, Prompter& prompter, int active) {
    const Document* d = documents.find(active);
    const ChildWindows::Preview* shown = windows.preview(active);
    const Document* source = shown ? windows.sourceOf(*shown) : nullptr;
    if (!d && !source) {
        prompter.message("Orvel v3", "Unable to locate source window", MessageIcon::None, MessageButtons::Ok);
        return;
    }
    if (shown) {
        if (PreviewWindow* w = previewWindow(windows, active)) refreshFromSource(prompter, *source, *w);
        return;
    }
    const std::optional<QUrl> page = writePreviewFile(&prompter, *d);
    if (!page) return;  // told; no preview is opened or refreshed with stale content
    for (const ChildWindows::Preview* p : windows.previews()) {
        if (p->fileName == d->fileName()) {
            if (PreviewWindow* w = previewWindow(windows, p->window)) w->showPage(*page);
            return;
        }
    }
    openPreview(windows, prompter, std::string(d->fileName()), *page);
}

void externalView(const Documents& documents, const ChildWindows& windows, DesktopOpener& opener, int active) {
    std::string name;
    if (const Document* d = documents.find(active))
        name = d->fileName();
    else if (const ChildWindows::Preview* p = windows.preview(active))
        name = p->fileName;
    else
        return;
    // The file on disk is what the desktop's program shows; an untitled document has none.
    if (!safefile::regularFileSize(name)) return;
    opener.open(name);
}

}  // namespace

QString localName(const std::string& path) { return qttext::toFileName(path); }

QUrl addressOf(const std::string& path) { return QUrl::fromLocalFile(localName(path)); }

std::optional<QUrl> writePreviewFile(Prompter* prompter, const Document& source) {
    const std::string path = previewFileOf(source.fileName());
    const std::string_view text = source.textView();
    if (safefile::writeFileSafely(path, text.empty() ? "" : text.data(), text.size(), safefile::Links::Replace))
        return addressOf(path);
    if (!source.isModified() && !source.needsName() && safefile::regularFileSize(source.fileName()))
        return addressOf(source.fileName());
    if (prompter) prompter->message("Orvel v3", unableToWrite(path), MessageIcon::Error, MessageButtons::Ok);
    return std::nullopt;
}

std::string unableToWrite(const std::string& previewFile) { return "Unable to write the preview file\n" + previewFile; }

std::string previewFileOf(const std::string& documentFileName) {
    return paths::folderPart(documentFileName) + "tempweb.htm";
}

PreviewWindow* previewWindow(const ChildWindows& windows, int window) {
    if (!windows.preview(window)) return nullptr;
    QMdiSubWindow* sub = windows.subWindowOf(window);
    return sub ? qobject_cast<PreviewWindow*>(sub->widget()) : nullptr;
}

PreviewWindow* openPreview(ChildWindows& windows, Prompter& prompter, const std::string& fileName, const QUrl& page) {
    const WindowNumbers n = windows.nextNumbers();
    std::string error;
    auto window = std::make_unique<PreviewWindow>(
        n.window, n.control, [&windows, &prompter](int w) { refreshButton(windows, prompter, w); }, error);
    if (!window->browser()) {
        prompter.message("Orvel v3", "Unable to load the web browser\n" + error, MessageIcon::Error,
                         MessageButtons::Ok);
        return nullptr;
    }
    window->setLinkFolder(localName(paths::folderPart(fileName)));
    PreviewWindow* w = window.release();
    windows.addPreview(n, fileName, w, paths::filePart(fileName));
    w->showPage(page);
    return w;
}

void installPreview(CommandTable& table, Documents& documents, ChildWindows& windows, Prompter& prompter,
                    DesktopOpener& opener) {
    table.add(cmd::ViewAsWeb, Needs::Editor,
              [&documents, &windows, &prompter](int active) { viewAsWeb(documents, windows, prompter, active); });
    table.add(cmd::RefreshView, Needs::Nothing,
              [&documents, &windows, &prompter](int active) { refreshView(documents, windows, prompter, active); });
    table.add(cmd::ExternalView, Needs::Nothing,
              [&documents, &windows, &opener](int active) { externalView(documents, windows, opener, active); });
}

}  // namespace preview
