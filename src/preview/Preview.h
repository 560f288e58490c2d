// SPDX-License-Identifier: GPL-3.0-or-later
// Web previews: the commands they add.
#pragma once

#include <string>

#include "documents/Documents.h"
#include "framework/CommandTable.h"
#include "framework/Prompter.h"
#include "windows/ChildWindows.h"

class QUrl;

namespace preview {
// View As Web, Refresh View, External View.
void installPreview(framework::CommandTable& table, documents::Documents& documents, windows::ChildWindows& windows,
                    framework::Prompter& prompter, framework::DesktopOpener& opener);

class PreviewWindow;

// The file a document is previewed through: "tempweb.htm" in the document's folder.
std::string previewFileOf(const std::string& documentFileName);
// Opens a new preview window for the document named fileName, showing page (its
// preview file, or the document's own file when that could not be written).
// Nothing when the browser module cannot be loaded (the user is told).
PreviewWindow* openPreview(windows::ChildWindows& windows, framework::Prompter& prompter, const std::string& fileName,
                           const QUrl& page);
// The content of preview window `window`, nullptr when it is no preview.
PreviewWindow* previewWindow(const windows::ChildWindows& windows, int window);
}  // namespace preview
