// Document and preview windows in the MDI area: open, save, close and the recent-file list.
#pragma once

#include <QObject>
#include <map>
#include <string>

#include "documents/DocumentList.h"

class CommandTable;
class EditorControl;
class QMdiArea;
class QMdiSubWindow;
class QWidget;
struct AppContext;

class DocumentManager : public QObject {
    Q_OBJECT
public:
    DocumentManager(AppContext& ctx, QMdiArea* area);
    ~DocumentManager() override;

    // Number of the active child window, -1 when none is open.
    int activeChild() const;
    // The active child window's editor when it is a document (not a preview).
    EditorControl* activeEditor() const;
    EditorControl* editorOf(const DocumentRecord& record) const;
    QMdiSubWindow* subWindowOf(int window) const;
    int childCount() const;

    void newDocument();
    // False when the file could not be loaded (the user has been told).
    bool openDocument(const std::string& path);
    void saveDocument();
    void askSaveChanges();
    void closeDocument();
    bool closeAllDocuments();
    void noteRecentFile(const std::string& path);
    // Declares the document unchanged without saving it; the next change marks
    // it modified again.
    void markUnchanged(DocumentRecord& record);
    void openRecent(int entry);

    // Adds a child window for a record already appended to the list; the window
    // shows `content` and is titled `title`. Used by documents and previews alike.
    QMdiSubWindow* addChildWindow(DocumentRecord& record, QWidget* content, const std::string& title);
    void setWindowTitle(const DocumentRecord& record, const std::string& title);
    // Restarts colouring of the record's editor (its kind changed).
    void restyle(const DocumentRecord& record);

    void registerCommands(CommandTable& table);

signals:
    void recentFilesChanged();
    // A child window is about to go for good; subsystems drop their per-window
    // data (link and target names, preview state). Its record still exists.
    void windowClosing(int window);
    // A file was loaded into a new document window.
    void documentLoaded(int window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EditorControl* createEditor(DocumentRecord& record);
    void removeWindow(int window);
    void closeRequested(int window);

    AppContext& ctx_;
    QMdiArea* area_;
    std::map<int, QMdiSubWindow*> windows_;
    std::map<int, EditorControl*> editors_;
};
