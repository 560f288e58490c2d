// SPDX-License-Identifier: GPL-3.0-or-later
// ensureHtmlPage, the case options, and insertion at the selection.
#include "authoring/PageEditing.h"

#include "authoring/AuthoringServices.h"
#include "authoring/RelativePath.h"
#include "authoring/TagText.h"
#include "documents/Document.h"
#include "documents/Documents.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"

namespace authoring {

CaseOptions caseOptions(const framework::Settings& settings) { return {settings.tagCase != 0, settings.fileCase != 0}; }

std::string applyCaseSettings(const framework::Settings& settings, std::string_view text, int mode) {
    return applyCaseSettings(text, mode, caseOptions(settings));
}

bool ensureHtmlPage(documents::Document& d, framework::Prompter& prompter, const CaseOptions& options) {
    if (d.isHtml()) return true;
    const std::optional<std::string> title =
        prompter.textInput("Drumlo Orvel 3", "To make this file HTML compliant,\nI need a page title", "My Title Page");
    if (!title || title->empty()) return false;

    // Only the name changes; the file on disk stays until the next save.
    const std::string renamed = htmlNameFor(d.fileName());
    if (renamed != d.fileName()) d.setFileName(renamed);
    const documents::Document::Position caret = d.caret();
    const FramedPage page = framePage(*title, d.text(), options);
    // The framed text differs from the old one, so the document now counts as modified.
    d.replaceChanged(page.text);
    d.setKind(documents::DocumentKind::Html);
    // The caret stays at its place in the old text.
    d.setCaret(caret + static_cast<documents::Document::Position>(page.headLength));
    return true;
}

documents::Document* ensureHtmlPage(const Services& services, int activeChild) {
    if (activeChild < 0) return nullptr;
    documents::Document* d = services.documents.find(activeChild);
    if (!d || !ensureHtmlPage(*d, services.prompter, caseOptions(services.settings))) return nullptr;
    return d;
}

void insertAtSelection(documents::Document& page, std::string_view text, const CaseOptions& options) {
    page.replaceSelection(applyCaseSettings(text, bothPasses, options));
}

void wrapSelection(documents::Document& page, std::string_view opening, std::string_view closing,
                   const CaseOptions& options) {
    std::string text(opening);
    text += page.selectedText();
    text += closing;
    insertAtSelection(page, text, options);
}

std::string relativePath(const documents::Document& page, std::string_view path) {
    return relativePath(std::string_view(page.fileName()), path);
}

}  // namespace authoring
