// SPDX-License-Identifier: GPL-3.0-or-later
// The child windows of the main window: one per document, and the preview windows; titles, the active one, closing.
#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "documents/Document.h"
#include "documents/Documents.h"
#include "documents/WindowNumbering.h"
#include "framework/CommandTable.h"
#include "framework/ModalLoops.h"

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace windows {

// Every document of the collection gets a child window in the MDI area while
// it is open, titled with its file name (and the character set of a page in a
// single-byte one: "page.htm [windows-1252]"); previews are windows of their
// own, numbered from the same numbering, that show a document's file and have
// no text; tool windows (the site check's results) are numbered alike and show
// neither. The close box of a window asks as File > Close does. Whenever the
// main window or a document's window becomes active, the documents' files are
// checked for changes other programs made.
class ChildWindows : public QObject, public framework::ActiveWindow {
    Q_OBJECT
public:
    // A preview window: the file it shows and its numbers (its browser control
    // is the last of the eight above its base).
    struct Preview {
        std::string fileName;
        std::int32_t window = 0;
        std::int32_t control = 0;
    };

    ChildWindows(QMdiArea& area, documents::Documents& documents, const framework::ModalLoops& loops);
    ~ChildWindows() override;

    // ---- the active window ----
    int activeChild() const override;
    bool activeIsDocument() const override;
    // The document of the active window; none for a preview or no window.
    documents::Document* activeDocument() const;
    int childCount() const;
    QMdiSubWindow* subWindowOf(int window) const;
    // Makes the window active and gives its content the focus.
    void activate(int window);

    // ---- previews ----
    // The numbers the next window takes.
    documents::WindowNumbers nextNumbers() const;
    // Adds a preview of fileName numbered from `numbers` (taken before its
    // window was built), showing `content` (taken over) under `title`.
    const Preview& addPreview(const documents::WindowNumbers& numbers, const std::string& fileName, QWidget* content,
                              const std::string& title);
    const Preview* preview(int window) const;
    // Previews in opening order.
    std::vector<const Preview*> previews() const;
    // The document a preview shows: the first whose file name equals the
    // preview's, compared exactly; none when it has closed.
    documents::Document* sourceOf(const Preview& preview) const;

    // ---- tool windows ----
    // Adds a window showing `content` (taken over) under `title`: it takes the
    // next window number and one control number, and closes without a
    // question, with Close All too. Returns its window number.
    int addToolWindow(QWidget* content, const std::string& title);
    bool isToolWindow(int window) const { return tools_.count(window) != 0; }
    void setTitle(int window, const std::string& title);

    // ---- closing ----
    // File > Close and a close box: a document is asked about first; false when
    // it stays open.
    bool close(int window);
    // Every window: documents are asked about in turn (see
    // Documents::closeAllDocuments); false when one stays open, and then no
    // window has closed.
    bool closeAll();

    // The recent-file command: brings forward the first window (document or
    // preview, in opening order) of that file, or opens it.
    void openRecent(int entry);

    // Close, Close All and the recent files.
    void registerCommands(framework::CommandTable& table);

signals:
    // A preview window is about to go for good.
    void previewClosing(int window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMdiSubWindow* addWindow(int window, QWidget* content, const std::string& title);
    // Checks the documents' files once the events under way are done.
    void checkFilesSoon();
    void documentAdded(documents::Document& document);
    void documentClosing(documents::Document& document);
    void removeWindow(int window);
    void closePreview(int window);
    void closeTool(int window);
    void closeRequested(int window);

    QMdiArea& area_;
    documents::Documents& documents_;
    const framework::ModalLoops& loops_;
    std::map<int, QPointer<QMdiSubWindow>> windows_;
    std::map<int, Preview> previews_;
    std::map<int, documents::WindowNumbers> tools_;
    bool checkPending_ = false;
};

}  // namespace windows
