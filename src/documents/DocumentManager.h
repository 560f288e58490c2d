// SPDX-License-Identifier: GPL-3.0-or-later
// The owner of every document: its record, its window and editing control, its modified state, the recent files.
#pragma once

#include <QObject>
#include <map>
#include <string>

#include "documents/DocumentList.h"
#include "documents/RecentFiles.h"
#include "framework/CommandTable.h"

class EditorControl;
class QMdiArea;
class QMdiSubWindow;
class QWidget;
struct AppContext;

class DocumentManager : public QObject, public ActiveWindow {
    Q_OBJECT
public:
    DocumentManager(AppContext& ctx, QMdiArea* area);
    ~DocumentManager() override;

    // ---- the records: lookups change nothing ----
    DocumentRecord* find(int window) const { return list_.find(window); }
    // The document a preview shows (see DocumentList::sourceOf).
    DocumentRecord* sourceOf(const DocumentRecord& preview) const { return list_.sourceOf(preview); }
    std::size_t size() const { return list_.size(); }
    bool empty() const { return list_.empty(); }
    DocumentRecord& at(std::size_t i) const { return list_.at(i); }
    WindowNumbers nextNumbers() const { return list_.nextNumbers(); }
    // Appends the record of a preview (see DocumentList::appendPreview); its
    // window comes with addChildWindow.
    DocumentRecord& appendPreview(const WindowNumbers& numbers, std::string fileName) {
        return list_.appendPreview(numbers, std::move(fileName));
    }

    // ---- the active window ----
    int activeChild() const override;
    EditorControl* activeEditor() const override;
    // The record of the active child window, or none.
    DocumentRecord* activeRecord() const { return find(activeChild()); }
    EditorControl* editorOf(const DocumentRecord& record) const;
    QMdiSubWindow* subWindowOf(int window) const;
    int childCount() const;

    // ---- a document's state ----
    // Unsaved changes: for an editor document, whether its text has left the
    // control's save point (set when the file was loaded or saved, or by
    // markUnchanged); a preview never has any.
    bool isModified(const DocumentRecord& record) const;
    // Declares the text unchanged without saving it; the next change counts again.
    void markUnchanged(DocumentRecord& record);
    // Changes the kind (plain text or HTML page) and colours the text anew.
    void setKind(DocumentRecord& record, DocumentKind kind);
    // Gives the document another name (its window title follows); the file on
    // disk is not touched.
    void rename(DocumentRecord& record, const std::string& fileName);

    // ---- the file lifecycle ----
    void newDocument();
    // False when the file could not be loaded (the user has been told).
    bool openDocument(const std::string& path);
    // True when the text reached its file; asks for a name first when the
    // document needs one.
    bool saveDocument(DocumentRecord& record);
    // The save question; Yes saves, No declares the text unchanged.
    void askSaveChanges(DocumentRecord& record);
    // Closes the window, asking first when there are unsaved changes; false
    // when the user kept it open.
    bool closeDocument(DocumentRecord& record);
    bool closeAllDocuments();
    void openRecent(int entry);

    RecentFiles& recent() { return recent_; }
    const RecentFiles& recent() const { return recent_; }
    // Moves path to the top of the recent files and stores the list.
    void noteRecentFile(const std::string& path);

    // Adds a child window for a record already appended to the list; the window
    // shows `content` and is titled `title`. Used by documents and previews alike.
    QMdiSubWindow* addChildWindow(DocumentRecord& record, QWidget* content, const std::string& title);
    void setWindowTitle(const DocumentRecord& record, const std::string& title);

    void registerCommands(CommandTable& table);

signals:
    void recentFilesChanged();
    // A child window is about to go for good; subsystems drop their per-window
    // data (link and target names, preview state). Its record still exists.
    void windowClosing(int window);
    // A file was loaded into a new document window.
    void documentLoaded(int window);
    // The editing control of a new document window was made (before any text
    // was loaded into it); it goes with the window.
    void editorCreated(int window);
    // A document's text was written to its file, which now holds it.
    void documentSaved(int window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EditorControl* createEditor(DocumentRecord& record);
    void removeWindow(int window);
    void closeRequested(int window);

    AppContext& ctx_;
    QMdiArea* area_;
    DocumentList list_;
    RecentFiles recent_;
    std::map<int, QMdiSubWindow*> windows_;
    std::map<int, EditorControl*> editors_;
};
