// SPDX-License-Identifier: GPL-3.0-or-later
// Web previews: the commands they add.
#pragma once

#include <string>

class ChildWindows;
class CommandTable;
class DesktopOpener;
class Documents;
class Prompter;
class QUrl;

namespace preview {
// View As Web, Refresh View, External View.
void installPreview(CommandTable& table, Documents& documents, ChildWindows& windows, Prompter& prompter,
                    DesktopOpener& opener);

class PreviewWindow;

// The file a document is previewed through: "tempweb.htm" in the document's folder.
std::string previewFileOf(const std::string& documentFileName);
// Opens a new preview window for the document named fileName, showing page (its
// preview file, or the document's own file when that could not be written).
// Nothing when the browser module cannot be loaded (the user is told).
PreviewWindow* openPreview(ChildWindows& windows, Prompter& prompter, const std::string& fileName, const QUrl& page);
// The content of preview window `window`, nullptr when it is no preview.
PreviewWindow* previewWindow(const ChildWindows& windows, int window);
}  // namespace preview
