// SPDX-License-Identifier: GPL-3.0-or-later
// The owner of every open document: their order and numbers, their files' life (new, open, save, close), the recent
// files.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/Document.h"
#include "documents/RecentFiles.h"
#include "documents/WindowNumbering.h"
#include "framework/CommandTable.h"
#include "framework/IdleStep.h"
#include "framework/LongWork.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"

namespace documents {

class FileChanges;

// The documents in the order they were opened. Lookups on a const collection
// give const documents: only a caller that holds the collection itself may
// change one. Windows are not kept here: whoever shows documents (the child
// windows of the main window) follows `added` and each document's `closing`.
class Documents : public QObject {
    Q_OBJECT
public:
    // Bytes of memory the machine has free, asked before each file is loaded;
    // none set: the system's own figure.
    using MemoryProbe = std::function<std::optional<std::uint64_t>()>;

    // New documents take their folder and look from `settings` as they are when
    // each is made; with `idle`, their text is coloured in its steps.
    Documents(const framework::Settings& settings, framework::Prompter& prompter, framework::IdleStep* idle = nullptr,
              MemoryProbe availableMemory = {});
    ~Documents() override;

    // ---- lookups ----
    std::size_t size() const { return list_.size(); }
    bool empty() const { return list_.empty(); }
    const Document& at(std::size_t i) const { return *list_[i]; }
    Document& at(std::size_t i) { return *list_[i]; }
    // The document in window `window`, or none.
    const Document* find(int window) const;
    Document* find(int window);
    // The first document whose file name equals fileName exactly, or none.
    const Document* findFile(const std::string& fileName) const;
    Document* findFile(const std::string& fileName);
    // Every document, in opening order; the list stays valid while no document
    // is added or closed.
    std::vector<Document*> all();

    // The numbering that documents and the other child windows (previews)
    // share.
    WindowNumbering& numbering() { return numbering_; }
    const WindowNumbering& numbering() const { return numbering_; }

    // ---- the file lifecycle ----
    // An untitled plain-text document in the document folder.
    Document& newDocument();
    // Loads a file into a new document; none when it could not be loaded (the
    // user has been told). An open file opens again as another document.
    Document* openDocument(const std::string& path);
    // True when the text reached its file; asks for a name first when the
    // document needs one.
    bool saveDocument(Document& document);
    // The save question; Yes saves, No declares the text unchanged.
    void askSaveChanges(Document& document);
    // Closes the document, asking first when it has unsaved changes; false
    // when the user kept it open.
    bool closeDocument(Document& document);
    // Asks about every modified document in turn, then closes them all; false
    // (and nothing closed) at the first one the user keeps.
    bool closeAllDocuments();
    RecentFiles& recent() { return recent_; }
    const RecentFiles& recent() const { return recent_; }
    // Moves path to the top of the recent files and stores the list.
    void noteRecentFile(const std::string& path);

    // Changes other programs make to the documents' files.
    documents::FileChanges& fileChanges() { return *changes_; }

    // New, Open, Save, Save As and Save All.
    void registerCommands(framework::CommandTable& table);

    // Files are read and written through `work`, beside the event loop with
    // a progress window; none (the default): on the calling thread.
    void setLongWork(framework::LongWork* work) { work_ = work; }

signals:
    // A document joined the list (new, or its file loaded).
    void added(Document& document);
    // A file was loaded into a new document (after `added`).
    void loaded(Document& document);
    void recentFilesChanged();

private:
    Document& append(std::unique_ptr<Document> document);
    void remove(Document& document);
    void charactersRefused(const Document& document, const QString& refused, bool pasted);

    const framework::Settings& settings_;
    framework::Prompter& prompter_;
    framework::IdleStep* idle_;
    MemoryProbe availableMemory_;
    framework::LongWork* work_ = nullptr;
    std::vector<std::unique_ptr<Document>> list_;
    WindowNumbering numbering_;
    RecentFiles recent_;
    std::unique_ptr<documents::FileChanges> changes_;
};

// Adds a command that acts on the active document: it runs only while the
// active window is a document's (not a preview's), and is handed that document.
void addDocumentCommand(framework::CommandTable& table, Documents& documents, int id,
                        std::function<void(Document&)> act);

}  // namespace documents
