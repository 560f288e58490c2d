// SPDX-License-Identifier: GPL-3.0-or-later
// A child window for each document and preview, their titles, the close box and the recent-file commands.
#include "windows/ChildWindows.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <algorithm>

#include "common/PathParts.h"
#include "common/QtText.h"
#include "documents/Document.h"
#include "documents/Documents.h"
#include "documents/FileChanges.h"
#include "editor/Editor.h"
#include "framework/ModalLoops.h"

namespace windows {

namespace {

// Gives each document, preview and tool its own sub-window in the MDI area and ties them together
// by window number. The number is stored on the sub-window under this property and is the key of
// the tables here, so events and commands find their way from a sub-window to what it shows.
// Document windows follow the signals of the documents, while previews and tools are added and
// closed by direct calls and draw on the same numbering. A click on a close box is held back and
// turned into a later close request. Coming back to the program or to a document window starts a
// check for changed files.
const char* const windowNumberProperty = "windowNumber";

// A document window's title: its file part, and the set of a page shown in a single-byte one.
std::string titleOf(const documents::Document& d) {
    std::string title = common::paths::filePart(d.fileName());
    if (common::isSingleByte(d.charset())) title += " [" + std::string(common::charsetName(d.charset())) + "]";
    return title;
}

}  // namespace

ChildWindows::ChildWindows(QMdiArea& area, documents::Documents& documents, const framework::ModalLoops& loops)
    : area_(area), documents_(documents), loops_(loops) {
    connect(&documents_, &documents::Documents::added, this, &ChildWindows::documentAdded);
    // Documents made before the windows get theirs now.
    for (documents::Document* d : documents_.all()) documentAdded(*d);
    // The user may come back from another program that changed a file.
    connect(&area_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (sub && documents_.find(sub->property(windowNumberProperty).toInt())) checkFilesSoon();
    });
    // The top-level window is looked up now, so the area must already sit inside the main window.
    // The destructor looks it up again to remove the filter.
    if (QWidget* main = area_.window()) main->installEventFilter(this);
}

// The area must still exist here. Filters go first so that no event reaches an object that is half
// destroyed.
ChildWindows::~ChildWindows() {
    for (const auto& [window, sub] : windows_)
        if (sub) sub->removeEventFilter(this);
    if (QWidget* main = area_.window()) main->removeEventFilter(this);
}

void ChildWindows::checkFilesSoon() {
    // Activating the main window and a sub-window can come in one burst; the flag folds them into
    // one check, run from the event loop.
    if (checkPending_) return;
    checkPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the check, so an activation that arrives during it can queue another.
        checkPending_ = false;
        // A dialog's loop is running: the main window is activated again when it ends.
        if (loops_.running()) return;
        documents_.fileChanges().checkAll();
    });
}

// ---- the active window ----

int ChildWindows::activeChild() const {
    // The current sub-window, unlike the active one, remains known while the program itself is not
    // active.
    QMdiSubWindow* sub = area_.currentSubWindow();
    if (!sub) return -1;
    const QVariant n = sub->property(windowNumberProperty);
    return n.isValid() ? n.toInt() : -1;
}

bool ChildWindows::activeIsDocument() const { return activeDocument() != nullptr; }

// Previews and tools have numbers too, but they are not among the documents, so for them the
// lookup finds nothing.
documents::Document* ChildWindows::activeDocument() const { return documents_.find(activeChild()); }

int ChildWindows::childCount() const { return static_cast<int>(area_.subWindowList().size()); }

QMdiSubWindow* ChildWindows::subWindowOf(int window) const {
    const auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : it->second.data();
}

void ChildWindows::activate(int window) {
    if (QMdiSubWindow* sub = subWindowOf(window)) area_.setActiveSubWindow(sub);
}

// ---- windows ----

QMdiSubWindow* ChildWindows::addWindow(int window, QWidget* content, const std::string& title) {
    QMdiSubWindow* sub = area_.addSubWindow(content);
    sub->setObjectName(QString("window%1").arg(window));
    // Must be set before the window is activated below: the activation handler reads the number
    // from it.
    sub->setProperty(windowNumberProperty, window);
    // Closing must not delete the sub-window; removeWindow() takes it down and deletes it.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setWindowTitle(common::qttext::toQString(title));
    // The main window owns these keys (Ctrl+F4 is Spell Check).
    if (QMenu* menu = sub->systemMenu())
        for (QAction* a : menu->actions()) a->setShortcuts({});
    sub->installEventFilter(this);
    windows_[window] = sub;
    const QSize size = area_.viewport()->size();
    // Three quarters of the area, but at least 320 by 200: an area of 1000 by 600 gives 750 by
    // 450, one of 400 by 200 gives 320 by 200.
    sub->resize(std::max(320, size.width() * 3 / 4), std::max(200, size.height() * 3 / 4));
    sub->show();
    area_.setActiveSubWindow(sub);
    content->setFocus();
    return sub;
}

void ChildWindows::documentAdded(documents::Document& document) {
    const int window = document.window();
    addWindow(window, &document.control(), titleOf(document));
    // Looks the sub-window up anew each time, so a signal after its removal does nothing.
    const auto retitle = [this, &document] {
        if (QMdiSubWindow* sub = subWindowOf(document.window()))
            sub->setWindowTitle(common::qttext::toQString(titleOf(document)));
    };
    connect(&document, &documents::Document::renamed, this, retitle);
    connect(&document, &documents::Document::charsetChanged, this, retitle);
    connect(&document, &documents::Document::closing, this, [this, &document] { documentClosing(document); });
}

void ChildWindows::documentClosing(documents::Document& document) {
    // The document keeps its control; the window goes without it.
    if (QMdiSubWindow* sub = subWindowOf(document.window())) sub->setWidget(nullptr);
    removeWindow(document.window());
}

// The last step for all three kinds of window. A document's control has been taken out before;
// content still inside the sub-window is deleted with it.
void ChildWindows::removeWindow(int window) {
    QMdiSubWindow* sub = subWindowOf(window);
    // Forgotten first, so lookups made while the window is being taken down no longer find it.
    windows_.erase(window);
    if (!sub) return;
    sub->removeEventFilter(this);
    area_.removeSubWindow(sub);
    sub->hide();
    // Deletion waits for the event loop, as callers further up may still be handling an event of
    // this sub-window.
    sub->deleteLater();
}

// ---- previews ----

documents::WindowNumbers ChildWindows::nextNumbers() const { return documents_.numbering().next(); }

// The numbers come from nextNumbers(), which does not reserve them; they are taken here. Nothing
// else may take a number in between. The returned entry lasts until closePreview() erases it.
const ChildWindows::Preview& ChildWindows::addPreview(const documents::WindowNumbers& numbers,
                                                      const std::string& fileName, QWidget* content,
                                                      const std::string& title) {
    Preview p;
    p.fileName = fileName;
    p.window = numbers.window;
    p.control = numbers.control + documents::WindowNumbering::previewControls;
    documents_.numbering().take(numbers, p.control);
    // Stored before the window is made, so handlers that run on its activation already find the
    // preview.
    const Preview& added = previews_[p.window] = std::move(p);
    addWindow(added.window, content, title);
    return added;
}

const ChildWindows::Preview* ChildWindows::preview(int window) const {
    const auto it = previews_.find(window);
    return it == previews_.end() ? nullptr : &it->second;
}

std::vector<const ChildWindows::Preview*> ChildWindows::previews() const {
    // Window numbers rise in opening order.
    std::vector<const Preview*> out;
    for (const auto& [window, p] : previews_) out.push_back(&p);
    return out;
}

// Found by file name at each call rather than through a kept pointer, which would dangle once the
// document is closed.
documents::Document* ChildWindows::sourceOf(const Preview& preview) const {
    return documents_.findFile(preview.fileName);
}

void ChildWindows::closePreview(int window) {
    // A number that is no preview is ignored; close() relies on this.
    if (!previews_.count(window)) return;
    // Sent while the entry, its number and its window still exist, so receivers can look them up.
    emit previewClosing(window);
    documents_.numbering().release(window);
    previews_.erase(window);
    removeWindow(window);
}

// ---- tool windows ----

int ChildWindows::addToolWindow(QWidget* content, const std::string& title) {
    const documents::WindowNumbers n = documents_.numbering().next();
    documents_.numbering().take(n, n.control);
    tools_[n.window] = n;
    QMdiSubWindow* sub = addWindow(n.window, content, title);
    // The area's own placement may put it partly outside the area, where its
    // title and buttons cannot be seen: it moves inside.
    const QSize room = area_.viewport()->size();
    const QRect g = sub->geometry();
    // In an area 800 wide, a tool 300 wide at x 600 moves to 500. One wider than the area goes to
    // 0, which keeps its top left corner in view.
    sub->move(std::max(0, std::min(g.x(), room.width() - g.width())),
              std::max(0, std::min(g.y(), room.height() - g.height())));
    return n.window;
}

// On a document window this title lasts until the next rename or change of charset, which sets it
// from the document again.
void ChildWindows::setTitle(int window, const std::string& title) {
    if (QMdiSubWindow* sub = subWindowOf(window)) sub->setWindowTitle(common::qttext::toQString(title));
}

void ChildWindows::closeTool(int window) {
    if (!tools_.count(window)) return;
    documents_.numbering().release(window);
    tools_.erase(window);
    removeWindow(window);
}

// ---- closing ----

bool ChildWindows::close(int window) {
    // A false result is handed on to the caller. The sub-window is not removed here but when the
    // document announces its closing.
    if (documents::Document* d = documents_.find(window)) return documents_.closeDocument(*d);
    // Previews and tool windows have nothing to save.
    closePreview(window);
    closeTool(window);
    return true;
}

bool ChildWindows::closeAll() {
    // Documents go first because their closing can be refused; previews and tools are then left
    // open.
    if (!documents_.closeAllDocuments()) return false;
    while (!previews_.empty()) closePreview(previews_.begin()->first);
    while (!tools_.empty()) closeTool(tools_.begin()->first);
    return true;
}

bool ChildWindows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate && watched == area_.window()) {
        checkFilesSoon();
        // The activation is only noticed; the main window still handles it.
        return false;
    }
    if (event->type() == QEvent::Close) {
        auto* sub = qobject_cast<QMdiSubWindow*>(watched);
        const QVariant n = sub ? sub->property(windowNumberProperty) : QVariant();
        if (n.isValid() && windows_.count(n.toInt())) {
            // The close box asks first; the window goes only through close().
            event->ignore();
            const int window = n.toInt();
            // Asked from the event loop, after the close event is done with. The number is kept
            // instead of the pointer, since the sub-window may be gone by then.
            QTimer::singleShot(0, this, [this, window] { closeRequested(window); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ChildWindows::closeRequested(int window) {
    // A dialog may have opened since the click; the request is then dropped, not kept for later.
    if (loops_.running()) return;
    close(window);
}

// ---- commands ----

void ChildWindows::openRecent(int entry) {
    // A copy: opening the file reorders the list the entry lives in.
    const std::string path = documents_.recent().entry(entry);
    // The file may be open both as a document and in previews; the lowest number, the one opened
    // first, wins. With the document in window 5 and a preview in window 3, window 3 is activated.
    int first = -1;
    if (const documents::Document* d = documents_.findFile(path)) first = d->window();
    for (const auto& [window, p] : previews_)
        if (p.fileName == path && (first < 0 || window < first)) first = window;
    if (first >= 0) {
        activate(first);
        return;
    }
    if (!path.empty()) documents_.openDocument(path);
}

void ChildWindows::registerCommands(framework::CommandTable& table) {
    table.add(framework::cmd::Close, framework::Needs::Nothing, [this](int active) {
        // The active number is -1 when no child window is current.
        if (active >= 0) close(active);
    });
    table.add(framework::cmd::CloseAll, framework::Needs::Nothing, [this](int) { closeAll(); });
    for (int id = framework::cmd::RecentFirst; id <= framework::cmd::RecentLast; ++id)
        table.add(id, framework::Needs::Nothing, [this, id](int) { openRecent(framework::cmd::recentEntryOf(id)); });
}

}  // namespace windows
