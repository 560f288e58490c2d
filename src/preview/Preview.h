// SPDX-License-Identifier: GPL-3.0-or-later
// Web previews: the commands they add.
#pragma once

#include <optional>
#include <string>

#include "documents/Documents.h"
#include "framework/CommandTable.h"
#include "framework/Prompter.h"
#include "windows/ChildWindows.h"

class QString;
class QUrl;

namespace preview {
// View As Web, Refresh View, External View.
void installPreview(framework::CommandTable& table, documents::Documents& documents, windows::ChildWindows& windows,
                    framework::Prompter& prompter, framework::DesktopOpener& opener);

class PreviewWindow;

// The file a document is previewed through: "tempweb.htm" in the document's folder.
std::string previewFileOf(const std::string& documentFileName);
// A path as the toolkit names the file, and the browser's address of it (built
// from that name, so that blanks and non-ASCII names are escaped properly).
QString localName(const std::string& path);
QUrl addressOf(const std::string& path);
// Writes the document's current text, saved or not, byte for byte, to its
// preview file, and gives the address to show it at. The preview file is a
// scratch file of ours: a link of that name is replaced, never written through.
// When it cannot be written, a document without unsaved changes is shown from
// its own file instead (the same bytes, and links resolve alike); otherwise
// the user is told (with a prompter given) and nothing is given, so no stale
// page passes for current.
std::optional<QUrl> writePreviewFile(framework::Prompter* prompter, const documents::Document& source);
// The text telling that the preview file could not be written.
std::string unableToWrite(const std::string& previewFile);
// Opens a new preview window for the document named fileName, showing page (its
// preview file, or the document's own file when that could not be written).
// Nothing when the browser module cannot be loaded (the user is told).
PreviewWindow* openPreview(windows::ChildWindows& windows, framework::Prompter& prompter, const std::string& fileName,
                           const QUrl& page);
// The content of preview window `window`, nullptr when it is no preview.
PreviewWindow* previewWindow(const windows::ChildWindows& windows, int window);
}  // namespace preview
