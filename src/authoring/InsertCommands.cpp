// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers of the image, bullet list, media and table commands.
#include "authoring/InsertCommands.h"

#include <algorithm>

#include "authoring/BulletDialog.h"
#include "authoring/ImageDialog.h"
#include "authoring/InsertionText.h"
#include "authoring/PageEditing.h"
#include "authoring/RelativePath.h"
#include "authoring/TableDialog.h"
#include "documents/DocumentManager.h"
#include "editor/Editor.h"
#include "editor/EditorText.h"
#include "framework/AppContext.h"
#include "framework/CommandTable.h"
#include "framework/Prompter.h"

namespace authoring {

namespace {

using Sci = QsciScintillaBase;

// The media tag goes after the line of the body (or head end) tag. It does not
// pass the case filter: tag and file name keep their case.
void musicOrMovie(AppContext& ctx, int active) {
    const DocumentRecord* page = ensureHtmlPage(ctx, active);
    EditorControl* ed = page ? editorOf(ctx, *page) : nullptr;
    if (!ed) return;
    const long caret = ed->send(Sci::SCI_GETCURRENTPOS);
    const std::optional<std::size_t> at = mediaInsertPoint(textInPlace(*ed));
    if (!at) {
        ctx.prompter->message("Orvel v3 Tag Error", "Unable to locate </HEAD> tag", MessageIcon::Error,
                              MessageButtons::Ok);
        return;
    }
    const std::string file = chooseFile(ctx, page->fileName, "Select Media File", "*.mid",
                                        "Midi music (*.mid)|*.mid|Wav sounds (*.wav)|*.wav|MP3 Music (*.mp3)|*.mp3|"
                                        "All Music (*.mid;*.wav;*.mp3)|*.mid;*.wav;*.mp3|All Files (*.*)|*.*",
                                        3);
    if (file.empty()) return;
    const std::string tag = mediaTag(relativePath(*page, file));
    const std::string_view old = textInPlace(*ed);
    std::string text;
    text.reserve(old.size() + tag.size());
    text.append(old.substr(0, *at)).append(tag).append(old.substr(*at));
    // The whole text in one undo step, every byte after a NUL included.
    editor::replaceWholeText(*ed, text);
    editor::setCaret(*ed, std::min<long>(caret + static_cast<long>(tag.size()), static_cast<long>(text.size())));
}

}  // namespace

void registerInsertCommands(AppContext& ctx, CommandTable& table, const std::shared_ptr<BulletSettings>& bullets) {
    table.add(cmd::Image, Needs::Nothing, [&ctx](int active) {
        const DocumentRecord* page = ensureHtmlPage(ctx, active);
        if (!page) return;
        const std::string file =
            chooseFile(ctx, page->fileName, "Image to Show", "*.bmp", pictureFilters, allImagesFilter);
        if (file.empty()) return;
        ImageDialog dialog(ctx, *page, file);
        dialog.run();
    });
    table.add(cmd::BulletList, Needs::Nothing, [&ctx, bullets](int active) {
        const DocumentRecord* page = ensureHtmlPage(ctx, active);
        if (!page) return;
        BulletDialog dialog(ctx, *bullets, *page);
        dialog.run();
    });
    table.add(cmd::MusicOrMovie, Needs::Nothing, [&ctx](int active) { musicOrMovie(ctx, active); });
    table.add(cmd::InsertTable, Needs::Nothing, [&ctx](int active) {
        const DocumentRecord* page = ensureHtmlPage(ctx, active);
        if (!page) return;
        TableDialog dialog(ctx, *page);
        dialog.run();
    });
}

}  // namespace authoring
