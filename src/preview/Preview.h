// Web previews: the commands they add.
#pragma once

#include <string>

struct AppContext;
class CommandTable;

namespace preview {
// View As Web, Refresh View, External View.
void installPreview(AppContext& ctx, CommandTable& table);

class PreviewWindow;

// The file a document is previewed through: "tempweb.htm" in the document's folder.
std::string previewFileOf(const std::string& documentFileName);
// Opens a new preview window on the preview file of the document named fileName.
// Nothing when the browser module cannot be loaded (the user is told).
PreviewWindow* openPreview(AppContext& ctx, const std::string& fileName);
// The content of preview window `window`, nullptr when it is no preview.
PreviewWindow* previewWindow(const AppContext& ctx, int window);
}  // namespace preview
