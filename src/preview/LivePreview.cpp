// SPDX-License-Identifier: GPL-3.0-or-later
// Reloading previews after a save or a pause in typing, and the Live Preview check item.
#include "preview/LivePreview.h"

#include <QTimer>
#include <QUrl>
#include <optional>

#include "common/BrowserView.h"
#include "documents/Document.h"
#include "documents/Documents.h"
#include "framework/CommandTable.h"
#include "framework/ModalLoops.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "framework/SettingsKeys.h"
#include "preview/Preview.h"
#include "preview/PreviewWindow.h"
#include "windows/ChildWindows.h"

namespace preview {

LivePreview::LivePreview(framework::CommandTable& table, documents::Documents& documents,
                         windows::ChildWindows& windows, framework::Prompter& prompter, framework::Settings& settings,
                         const framework::ModalLoops& loops)
    : table_(table), documents_(documents), windows_(windows), prompter_(prompter), settings_(settings), loops_(loops) {
    table_.setChecked(framework::cmd::LivePreview, settings_.livePreview != 0);
    table_.add(framework::cmd::LivePreview, framework::Needs::Nothing, [this](int) { toggle(); });
    connect(&documents_, &documents::Documents::added, this, &LivePreview::follow);
    for (documents::Document* d : documents_.all()) follow(*d);
}

LivePreview::~LivePreview() = default;

bool LivePreview::on() const { return settings_.livePreview != 0; }

void LivePreview::toggle() {
    const std::int32_t value = on() ? 0 : 1;
    settings_.livePreview = value;
    table_.setChecked(framework::cmd::LivePreview, value != 0);
    settings_.writeSettingNumber(framework::settingskeys::siteGroup, framework::settingskeys::livePreview, value);
    if (!value)
        for (auto& [document, timer] : timers_) timer->stop();
}

std::vector<PreviewWindow*> LivePreview::followers(const documents::Document& document) const {
    std::vector<PreviewWindow*> out;
    const QUrl ownPreview = addressOf(previewFileOf(document.fileName()));
    const QUrl ownFile = addressOf(document.fileName());
    for (const windows::ChildWindows::Preview* p : windows_.previews()) {
        if (windows_.sourceOf(*p) != &document) continue;
        PreviewWindow* w = previewWindow(windows_, p->window);
        if (!w || !w->browser()) continue;
        // A jump to a target inside the page is still the page.
        const QUrl shown = w->browser()->url().adjusted(QUrl::RemoveFragment);
        if (shown == ownPreview || shown == ownFile) out.push_back(w);
    }
    return out;
}

void LivePreview::follow(documents::Document& document) {
    connect(&document, &documents::Document::saved, this, [this, &document] {
        if (auto it = timers_.find(&document); it != timers_.end()) it->second->stop();
        refresh(document, false);
    });
    // Told before each change, which costs the control nothing more per key.
    connect(&document, &documents::Document::aboutToInsert, this, [this, &document] { edited(document); });
    connect(&document, &documents::Document::aboutToDelete, this, [this, &document] { edited(document); });
    connect(&document, &documents::Document::closing, this, [this, &document] { forget(document); });
}

void LivePreview::edited(documents::Document& document) {
    if (!on()) return;
    QTimer*& timer = timers_[&document];
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(pauseMs);
        // A coarse timer may fire a twentieth early: the pause is a whole second.
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, &document] { paused(document); });
    }
    timer->start();
}

void LivePreview::paused(documents::Document& document) {
    if (!on()) return;
    // A dialog's own loop holds the program: the previews follow once it has closed.
    if (loops_.running()) {
        timers_[&document]->start();
        return;
    }
    refresh(document, true);
}

void LivePreview::refresh(documents::Document& document, bool afterTyping) {
    const std::vector<PreviewWindow*> shown = followers(document);
    if (shown.empty()) return;
    bool& told = told_[&document];
    // After a save the document's own file holds the text, so a preview file
    // that cannot be written is replaced by it without a word.
    const std::optional<QUrl> page = writePreviewFile(afterTyping && !told ? &prompter_ : nullptr, document);
    if (!page) {
        if (afterTyping) told = true;
        return;
    }
    told = false;
    for (PreviewWindow* w : shown) w->reloadKeepingPlace(*page);
}

void LivePreview::forget(documents::Document& document) {
    if (auto it = timers_.find(&document); it != timers_.end()) {
        delete it->second;
        timers_.erase(it);
    }
    told_.erase(&document);
}

std::unique_ptr<LivePreview> installLivePreview(framework::CommandTable& table, documents::Documents& documents,
                                                windows::ChildWindows& windows, framework::Prompter& prompter,
                                                framework::Settings& settings, const framework::ModalLoops& loops) {
    return std::make_unique<LivePreview>(table, documents, windows, prompter, settings, loops);
}

}  // namespace preview
