// SPDX-License-Identifier: GPL-3.0-or-later
// Previews that follow their page: reloaded after each save and, with Site > Live Preview on, after typing pauses.
#pragma once

#include <QObject>
#include <map>
#include <memory>
#include <vector>

#include "documents/Documents.h"
#include "framework/CommandTable.h"
#include "framework/ModalLoops.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "windows/ChildWindows.h"

class QTimer;

namespace preview {

class PreviewWindow;

// A preview follows its source document (the first open document of its name)
// while it shows that document's preview file, or the document's own file in
// its stead; a preview the user has taken to another page is left there. A
// reload keeps the place the page is scrolled to.
class LivePreview : public QObject {
    Q_OBJECT
public:
    // How long typing must pause before the previews follow it.
    static constexpr int pauseMs = 1000;

    // The check mark starts as the settings have it.
    LivePreview(framework::CommandTable& table, documents::Documents& documents, windows::ChildWindows& windows,
                framework::Prompter& prompter, framework::Settings& settings, const framework::ModalLoops& loops);
    ~LivePreview() override;

    bool on() const;
    // The command: switches it over and stores the choice.
    void toggle();
    // The previews that follow the document now.
    std::vector<PreviewWindow*> followers(const documents::Document& document) const;

private:
    void follow(documents::Document& document);
    void edited(documents::Document& document);
    void paused(documents::Document& document);
    // Writes the preview file and reloads the followers; after typing, a file
    // that cannot be written is told once until one can again.
    void refresh(documents::Document& document, bool afterTyping);
    void forget(documents::Document& document);

    framework::CommandTable& table_;
    documents::Documents& documents_;
    windows::ChildWindows& windows_;
    framework::Prompter& prompter_;
    framework::Settings& settings_;
    const framework::ModalLoops& loops_;
    std::map<const documents::Document*, QTimer*> timers_;
    std::map<const documents::Document*, bool> told_;
};

std::unique_ptr<LivePreview> installLivePreview(framework::CommandTable& table, documents::Documents& documents,
                                                windows::ChildWindows& windows, framework::Prompter& prompter,
                                                framework::Settings& settings, const framework::ModalLoops& loops);

}  // namespace preview
