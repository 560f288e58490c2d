// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers of the image, bullet list, media and table commands.
#include "authoring/InsertCommands.h"

#include <algorithm>

#include "authoring/AuthoringServices.h"
#include "authoring/BulletDialog.h"
#include "authoring/ImageDialog.h"
#include "authoring/InsertionText.h"
#include "authoring/PageEditing.h"
#include "authoring/RelativePath.h"
#include "authoring/TableDialog.h"
#include "documents/Document.h"
#include "framework/CommandTable.h"
#include "framework/Prompter.h"

namespace authoring {

namespace {

// The media tag goes after the line of the body (or head end) tag. It does not
// pass the case filter: tag and file name keep their case.
void musicOrMovie(const Services& s, int active) {
    documents::Document* page = ensureHtmlPage(s, active);
    if (!page) return;
    // Read before the text is replaced, because the final caret position is worked out from the
    // old one.
    const documents::Document::Position caret = page->caret();
    // The place is looked up before the file is asked for, so a page without either tag gets the
    // message at once instead of after a pointless choice.
    const std::optional<std::size_t> at = mediaInsertPoint(page->textInPlace());
    if (!at) {
        s.prompter.message("Orvel v3 Tag Error", "Unable to locate </HEAD> tag", framework::MessageIcon::Error,
                           framework::MessageButtons::Ok);
        return;
    }
    const std::string file = chooseFile(s, page->fileName(), "Select Media File", "*.mid",
                                        "Midi music (*.mid)|*.mid|Wav sounds (*.wav)|*.wav|MP3 Music (*.mp3)|*.mp3|"
                                        "All Music (*.mid;*.wav;*.mp3)|*.mid;*.wav;*.mp3|All Files (*.*)|*.*",
                                        3);
    if (file.empty()) return;
    const std::string tag = mediaTag(relativePath(*page, file));
    // This is a view into the page's own text, so the new text must be completely assembled from
    // it before the page is changed.
    const std::string_view old = page->textInPlace();
    std::string text;
    text.reserve(old.size() + tag.size());
    text.append(old.substr(0, *at)).append(tag).append(old.substr(*at));
    // The whole text in one undo step, every byte after a NUL included.
    page->replaceChanged(text);
    // A caret behind the insertion point stays on the same character: with a tag of 80 bytes,
    // position 200 becomes 280. The minimum caps the result at the end of the new text.
    page->setCaret(
        std::min<documents::Document::Position>(caret + static_cast<documents::Document::Position>(tag.size()),
                                                static_cast<documents::Document::Position>(text.size())));
}

}  // namespace

// The handlers are registered without any need of their own and instead get their page from
// ensureHtmlPage, ending quietly when it gives none. They keep a reference to the services, which
// must therefore outlive the table's commands.
void registerInsertCommands(framework::CommandTable& table, const Services& s,
                            const std::shared_ptr<BulletSettings>& bullets) {
    table.add(framework::cmd::Image, framework::Needs::Nothing, [&s](int active) {
        documents::Document* page = ensureHtmlPage(s, active);
        if (!page) return;
        const std::string file =
            chooseFile(s, page->fileName(), "Image to Show", "*.bmp", pictureFilters, allImagesFilter);
        // The picture is chosen before the dialog exists, so cancelling the choice ends the
        // command without showing it.
        if (file.empty()) return;
        ImageDialog dialog(s, *page, file);
        dialog.run();
    });
    // The captured shared pointer keeps the bullet settings alive as long as the command, and each
    // dialog opened here works on that same record.
    table.add(framework::cmd::BulletList, framework::Needs::Nothing, [&s, bullets](int active) {
        documents::Document* page = ensureHtmlPage(s, active);
        if (!page) return;
        BulletDialog dialog(s, *bullets, *page);
        dialog.run();
    });
    table.add(framework::cmd::MusicOrMovie, framework::Needs::Nothing, [&s](int active) { musicOrMovie(s, active); });
    table.add(framework::cmd::InsertTable, framework::Needs::Nothing, [&s](int active) {
        documents::Document* page = ensureHtmlPage(s, active);
        if (!page) return;
        TableDialog dialog(s, *page);
        dialog.run();
    });
}

}  // namespace authoring
