// SPDX-License-Identifier: GPL-3.0-or-later
// Life of document windows: numbering, loading, saving, the save question and closing.
#include "documents/DocumentManager.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>

#include "common/FailureText.h"
#include "common/IniFile.h"
#include "common/PathParts.h"
#include "common/QtText.h"
#include "documents/EditorFile.h"
#include "documents/LoadBudget.h"
#include "editor/Editor.h"
#include "editor/EditorSetup.h"
#include "framework/AppContext.h"
#include "framework/CommandTable.h"
#include "framework/MenuLayout.h"
#include "framework/Prompter.h"
#include "framework/SettingsKeys.h"

namespace {

// saveDocument() picks a filter by its place in this list, counted from 0, so the order here and
// the index there must change together.
const char* const documentFilters = "Text (*.txt)|*.txt|HTML (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*";
// Ties a sub-window to its record: addChildWindow() sets it, activeChild() and eventFilter() read
// it back.
const char* const windowNumberProperty = "windowNumber";

using qttext::toQString;

// A third line says why, where the system or the memory rules tell.
std::string withReason(std::string text, const safefile::Failure& failure) {
    // With no reason to give, the text stays at two lines instead of ending in an empty third.
    const std::string reason = failuretext::reason(failure);
    return reason.empty() ? text : text + "\n" + reason;
}

std::string loadFailureText(documents::ReadResult why, const std::string& path, const safefile::Failure& failure) {
    std::string text = "Unable to load file\n" + path;
    if (why == documents::ReadResult::CannotOpen)
        text = withReason(std::move(text), failure);
    else if (why == documents::ReadResult::TooLargeForMemory)
        text += "\nIt is too large for the memory of this machine.";
    else if (why == documents::ReadResult::LineTooLong)
        text += "\nIt has a line longer than " + std::to_string(loadbudget::longestLine / loadbudget::MiB) +
                " MB, more than the editor can show.";
    return text;
}

}  // namespace

DocumentManager::DocumentManager(AppContext& ctx, QMdiArea* area) : QObject(area), ctx_(ctx), area_(area) {
    ctx_.documents = this;
}

DocumentManager::~DocumentManager() {
    // Another manager may have registered itself since; its pointer must stay.
    if (ctx_.documents == this) ctx_.documents = nullptr;
}

// Gives -1 when no window is current or the current one carries no number. Window numbers start at
// 13, so find(-1) then yields no record and callers need no check of their own.
int DocumentManager::activeChild() const {
    QMdiSubWindow* sub = area_->currentSubWindow();
    if (!sub) return -1;
    const QVariant n = sub->property(windowNumberProperty);
    return n.isValid() ? n.toInt() : -1;
}

EditorControl* DocumentManager::activeEditor() const {
    const DocumentRecord* r = find(activeChild());
    return r && r->kind != DocumentKind::Preview ? editorOf(*r) : nullptr;
}

// The map is keyed by control number, not by window number; the two run separately.
EditorControl* DocumentManager::editorOf(const DocumentRecord& record) const {
    const auto it = editors_.find(record.control);
    return it == editors_.end() ? nullptr : it->second;
}

QMdiSubWindow* DocumentManager::subWindowOf(int window) const {
    const auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : it->second;
}

int DocumentManager::childCount() const { return static_cast<int>(area_->subWindowList().size()); }

// The record must already be in the list, because editorCreated hands out just its window number.
// The control has no parent yet: addChildWindow() gives it to a sub-window, and until then the
// caller has to delete it if it gives up.
EditorControl* DocumentManager::createEditor(DocumentRecord& record) {
    auto* ed = new EditorControl(nullptr, record.control);
    editor::setupEditor(*ed, ctx_.editor);
    for (const ShortcutEntry& s : shortcutTable())
        if (s.scintillaKey) editor::clearKeyBinding(*ed, s.scintillaKey, s.scintillaModifiers);
    ed->setColouredAsHtml(record.kind == DocumentKind::Html);
    ed->setColouring(true);
    editor::connectColouring(*ed, ctx_.idle);
    // Entered before the signal, so that a receiver can already reach the control through
    // editorOf().
    editors_[record.control] = ed;
    emit editorCreated(record.window);
    return ed;
}

// The control's save point is the one source of this answer; a preview or a record without a
// control counts as unmodified.
bool DocumentManager::isModified(const DocumentRecord& record) const {
    const EditorControl* ed = record.kind == DocumentKind::Preview ? nullptr : editorOf(record);
    return ed && ed->send(QsciScintillaBase::SCI_GETMODIFY) != 0;
}

void DocumentManager::markUnchanged(DocumentRecord& record) {
    // The next change leaves the save point again and counts.
    if (EditorControl* ed = editorOf(record)) ed->send(QsciScintillaBase::SCI_SETSAVEPOINT);
}

void DocumentManager::setKind(DocumentRecord& record, DocumentKind kind) {
    // An unchanged kind costs no restyling, and a record can't turn into a preview or stop being
    // one.
    if (record.kind == kind || record.kind == DocumentKind::Preview || kind == DocumentKind::Preview) return;
    record.kind = kind;
    if (EditorControl* ed = editorOf(record)) {
        // The flag goes first, since the restyling after it colours the text by the new kind.
        ed->setColouredAsHtml(kind == DocumentKind::Html);
        editor::restyleAll(*ed);
    }
}

void DocumentManager::rename(DocumentRecord& record, const std::string& fileName) {
    record.fileName = fileName;
    setWindowTitle(record, paths::filePart(fileName));
}

QMdiSubWindow* DocumentManager::addChildWindow(DocumentRecord& record, QWidget* content, const std::string& caption) {
    QMdiSubWindow* sub = area_->addSubWindow(content);
    sub->setObjectName(QString("window%1").arg(record.window));
    sub->setProperty(windowNumberProperty, record.window);
    // A closed window must not delete itself: removeWindow() takes it out of the map and the area
    // first, then deletes it.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setWindowTitle(toQString(caption));
    // The main window owns these keys (Ctrl+F4 is Spell Check).
    if (QMenu* menu = sub->systemMenu())
        for (QAction* a : menu->actions()) a->setShortcuts({});
    sub->installEventFilter(this);
    // Entered before the window is shown and activated, so that code reacting to the activation
    // finds it by number.
    windows_[record.window] = sub;
    const QSize area = area_->viewport()->size();
    // Three quarters of the area, but at least 320 by 200: an area of 1000 by 600 gives 750 by
    // 450, one of 400 by 240 gives 320 by 200 instead of 300 by 180.
    sub->resize(std::max(320, area.width() * 3 / 4), std::max(200, area.height() * 3 / 4));
    sub->show();
    area_->setActiveSubWindow(sub);
    content->setFocus();
    return sub;
}

void DocumentManager::setWindowTitle(const DocumentRecord& record, const std::string& caption) {
    if (QMdiSubWindow* sub = subWindowOf(record.window)) sub->setWindowTitle(toQString(caption));
}

void DocumentManager::newDocument() {
    const WindowNumbers n = list_.nextNumbers();
    DocumentRecord r;
    r.fileName = ctx_.documentFolder + "Untitled.txt";
    r.window = n.window;
    r.control = n.control;
    // The name is a placeholder in the document folder; this makes the first save ask for a real
    // one.
    r.needsName = 1;
    DocumentRecord& rec = list_.append(std::move(r));
    EditorControl* ed = createEditor(rec);
    addChildWindow(rec, ed, "Untitled.txt");
}

bool DocumentManager::openDocument(const std::string& path) {
    const WindowNumbers n = list_.nextNumbers();
    DocumentRecord r;
    r.fileName = path;
    r.window = n.window;
    r.control = n.control;
    r.kind = paths::hasHtmlExtension(path) ? DocumentKind::Html : DocumentKind::Text;
    DocumentRecord& rec = list_.append(std::move(r));
    EditorControl* ed = createEditor(rec);
    // The text goes in before the window shows, so nothing is painted or styled twice.
    const auto available = ctx_.availableMemory ? ctx_.availableMemory() : loadbudget::availableMemory();
    safefile::Failure failure;
    const documents::ReadResult read = documents::readEditorFile(*ed, path, available, &failure);
    if (read != documents::ReadResult::Loaded) {
        // Takes back what was built so far. No sub-window owns the control yet, so it is deleted
        // directly, after its map entry is gone. The record goes last, and `rec` must not be used
        // from there on.
        editors_.erase(rec.control);
        delete ed;
        list_.remove(n.window);
        ctx_.prompter->message("Orvel3 Error", loadFailureText(read, path, failure), MessageIcon::Error,
                               MessageButtons::Ok);
        return false;
    }
    addChildWindow(rec, ed, paths::filePart(path));
    noteRecentFile(path);
    // Sent once text, record and window are all in place, so a receiver can use any of them.
    emit documentLoaded(n.window);
    return true;
}

// True means that the text was written. A preview, a missing control, a declined file name and a
// failed write all give false, and the save point then stays where it was.
bool DocumentManager::saveDocument(DocumentRecord& record) {
    if (record.kind == DocumentKind::Preview) return false;
    EditorControl* ed = editorOf(record);
    if (!ed) return false;
    if (record.needsName) {
        const std::string e = paths::upperExtension(record.fileName);
        // The filter offered first follows the present name: "a.txt" gives 0, "a.html" gives 1,
        // "a.css" gives 2, which is All Files.
        const int index = e == "TXT" ? 0 : (e == "HTM" || e == "HTML") ? 1 : 2;
        const std::string answer = ctx_.prompter->saveFile("Save File", record.fileName, documentFilters, index);
        // An empty answer or one of one or two characters counts as declined; nothing has changed
        // by then.
        if (answer.size() < 3) return false;
        rename(record, answer);
    }
    safefile::Failure failure;
    if (!documents::writeEditorFile(*ed, record.fileName, &failure)) {
        ctx_.prompter->message("Orvel3 Error", withReason("Unable to save file\n" + record.fileName, failure),
                               MessageIcon::Error, MessageButtons::Ok);
        return false;
    }
    // The text as saved is the new save point; only changes after it count.
    markUnchanged(record);
    setWindowTitle(record, paths::filePart(record.fileName));
    // Cleared after the write has succeeded, so a failed first save asks for the name again next
    // time.
    record.needsName = 0;
    // This works one way: saving under an HTML name makes the document HTML, while saving an HTML
    // document as "a.txt" leaves its kind alone.
    if (paths::hasHtmlExtension(record.fileName)) setKind(record, DocumentKind::Html);
    // The page tempweb.htm in the program folder is kept out of the recent files.
    if (record.fileName != ctx_.programFolder + "tempweb.htm") noteRecentFile(record.fileName);
    emit documentSaved(record.window);
    return true;
}

// Returns no answer; callers ask isModified() again instead. A successful save and No both set the
// save point, while Cancel, a declined name or a failed write leave the document modified, which
// stops the closing.
void DocumentManager::askSaveChanges(DocumentRecord& record) {
    const Answer a = ctx_.prompter->message(
        "Orvel v 3", paths::filePart(record.fileName) + " has changed.\nDo you wish to save changes?",
        MessageIcon::Question, MessageButtons::YesNoCancel);
    if (a == Answer::Yes) {
        saveDocument(record);
    } else if (a == Answer::No) {
        markUnchanged(record);
    }
}

bool DocumentManager::closeDocument(DocumentRecord& record) {
    if (isModified(record)) {
        askSaveChanges(record);
        if (isModified(record)) return false;
    }
    // This destroys the record, so `record` is dead afterwards for this method and its caller.
    removeWindow(record.window);
    return true;
}

// Asks about every modified document before any window goes: if the third question is cancelled,
// the first two windows are still open as well.
bool DocumentManager::closeAllDocuments() {
    for (std::size_t i = 0; i < list_.size(); ++i) {
        DocumentRecord& r = list_.at(i);
        if (!isModified(r)) continue;
        askSaveChanges(r);
        if (isModified(r)) return false;
    }
    while (!windows_.empty()) removeWindow(windows_.begin()->first);
    // Drops any record that had no window and so was not reached by the loop above.
    list_.clear();
    return true;
}

void DocumentManager::removeWindow(int window) {
    // Sent first, while record, control and window can still be looked up by number.
    emit windowClosing(window);
    if (const DocumentRecord* r = find(window)) {
        if (EditorControl* ed = editorOf(*r)) {
            ed->setColouring(false);
            ed->disconnect(this);
        }
        // The map gives up its pointer here; the control itself is the sub-window's content and is
        // deleted with it.
        editors_.erase(r->control);
    }
    if (QMdiSubWindow* sub = subWindowOf(window)) {
        // closeAllDocuments() loops until this map is empty, so the entry has to go on each call.
        windows_.erase(window);
        sub->removeEventFilter(this);
        area_->removeSubWindow(sub);
        sub->hide();
        // The area no longer owns the window once it is removed, so it must be deleted here.
        // Deleting later lets events of the window that are still being handled finish first.
        sub->deleteLater();
    }
    list_.remove(window);
}

bool DocumentManager::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) {
        auto* sub = qobject_cast<QMdiSubWindow*>(watched);
        const QVariant n = sub ? sub->property(windowNumberProperty) : QVariant();
        if (n.isValid() && windows_.count(n.toInt())) {
            // The close box asks first; the window goes only through closeDocument.
            event->ignore();
            const int window = n.toInt();
            // The question runs after the close event has been dealt with, not inside it. The
            // number is kept rather than a pointer, as the window may be gone by then, and with
            // `this` as context the call is dropped if the manager goes first.
            QTimer::singleShot(0, this, [this, window] { closeRequested(window); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void DocumentManager::closeRequested(int window) {
    // While a nested event loop runs the request is dropped, not put off: the user has to close
    // the window again.
    if (ctx_.inNestedLoop()) return;
    if (DocumentRecord* r = find(window)) closeDocument(*r);
}

void DocumentManager::noteRecentFile(const std::string& path) {
    // When the list reports no change, neither the settings file nor the signal's receivers are
    // troubled.
    if (!recent_.note(path)) return;
    std::vector<ini::KeyValue> keys;
    for (int n = 1; n <= RecentFiles::count; ++n) keys.emplace_back(settingskeys::recentFileKey(n), recent_.entry(n));
    ini::writeIniValues(ctx_.settingsFile, settingskeys::filesGroup, keys);
    emit recentFilesChanged();
}

void DocumentManager::openRecent(int entry) {
    // A copy: opening the file reorders the list the entry lives in.
    const std::string path = recent_.entry(entry);
    for (std::size_t i = 0; i < list_.size(); ++i) {
        const DocumentRecord& r = list_.at(i);
        // A file that is already open is brought to the front instead of being loaded a second
        // time. Names are compared exactly, so another spelling of the same path opens another
        // document.
        if (r.fileName == path) {
            if (QMdiSubWindow* sub = subWindowOf(r.window)) area_->setActiveSubWindow(sub);
            return;
        }
    }
    if (!path.empty()) openDocument(path);
}

// Every command is registered as needing nothing, so the handlers check for themselves: without an
// active child the lookup finds no record and the command does nothing. They hold `this`, so they
// must not run after the manager is gone.
void DocumentManager::registerCommands(CommandTable& table) {
    table.add(cmd::New, Needs::Nothing, [this](int) { newDocument(); });
    table.add(cmd::Open, Needs::Nothing, [this](int) {
        const std::string name =
            ctx_.prompter->openFile("Open File", ctx_.documentFolder + "*.txt", documentFilters, 0);
        if (!name.empty()) openDocument(name);
    });
    table.add(cmd::Save, Needs::Nothing, [this](int active) {
        if (DocumentRecord* r = find(active)) saveDocument(*r);
    });
    table.add(cmd::SaveAs, Needs::Nothing, [this](int active) {
        DocumentRecord* r = find(active);
        if (!r || r->kind == DocumentKind::Preview) return;
        // Save As is a save that is made to ask for a name first.
        r->needsName = 1;
        saveDocument(*r);
    });
    table.add(cmd::SaveAll, Needs::Nothing, [this](int) {
        // By window number: a save may ask for a name, and the list may change meanwhile.
        std::vector<int> windows;
        for (std::size_t i = 0; i < list_.size(); ++i) windows.push_back(list_.at(i).window);
        // A window that has gone meanwhile is no longer found and is passed over. Unmodified
        // documents are written too, and one that fails or is declined doesn't stop the rest.
        for (int w : windows)
            if (DocumentRecord* r = find(w)) saveDocument(*r);
    });
    table.add(cmd::Close, Needs::Nothing, [this](int active) {
        if (DocumentRecord* r = find(active)) closeDocument(*r);
    });
    table.add(cmd::CloseAll, Needs::Nothing, [this](int) { closeAllDocuments(); });
    // Each handler keeps its own copy of `id`, from which the entry number is worked out when the
    // command runs.
    for (int id = cmd::RecentFirst; id <= cmd::RecentLast; ++id)
        table.add(id, Needs::Nothing, [this, id](int) { openRecent(cmd::recentEntryOf(id)); });
}
