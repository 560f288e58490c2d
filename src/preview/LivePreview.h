// SPDX-License-Identifier: GPL-3.0-or-later
// Previews that follow their page: reloaded after each save and, with Site > Live Preview on, after typing pauses.
#pragma once

#include <QObject>
#include <map>
#include <memory>
#include <vector>

class ChildWindows;
class CommandTable;
class Document;
class Documents;
class ModalLoops;
class Prompter;
class QTimer;
struct Settings;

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
    LivePreview(CommandTable& table, Documents& documents, ChildWindows& windows, Prompter& prompter,
                Settings& settings, const ModalLoops& loops);
    ~LivePreview() override;

    bool on() const;
    // The command: switches it over and stores the choice.
    void toggle();
    // The previews that follow the document now.
    std::vector<PreviewWindow*> followers(const Document& document) const;

private:
    void follow(Document& document);
    void edited(Document& document);
    void paused(Document& document);
    // Writes the preview file and reloads the followers; after typing, a file
    // that cannot be written is told once until one can again.
    void refresh(Document& document, bool afterTyping);
    void forget(Document& document);

    CommandTable& table_;
    Documents& documents_;
    ChildWindows& windows_;
    Prompter& prompter_;
    Settings& settings_;
    const ModalLoops& loops_;
    std::map<const Document*, QTimer*> timers_;
    std::map<const Document*, bool> told_;
};

std::unique_ptr<LivePreview> installLivePreview(CommandTable& table, Documents& documents, ChildWindows& windows,
                                                Prompter& prompter, Settings& settings, const ModalLoops& loops);

}  // namespace preview
