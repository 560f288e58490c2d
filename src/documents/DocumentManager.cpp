// Life of document windows: numbering, loading, saving, the save question and closing.
#include "documents/DocumentManager.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>

#include "IniFile.h"
#include "app/AppContext.h"
#include "app/CommandTable.h"
#include "app/MenuLayout.h"
#include "app/Prompter.h"
#include "documents/EditorFile.h"
#include "documents/PathParts.h"
#include "editor/Editor.h"
#include "editor/EditorSetup.h"

namespace {

const char* const documentFilters =
    "Text (*.txt)|*.txt|HTML (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*";
const char* const windowNumberProperty = "windowNumber";

QString title(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

DocumentManager::DocumentManager(AppContext& ctx, QMdiArea* area) : QObject(area), ctx_(ctx), area_(area) {
    ctx_.documentManager = this;
}

DocumentManager::~DocumentManager() {
    if (ctx_.documentManager == this) ctx_.documentManager = nullptr;
}

int DocumentManager::activeChild() const {
    QMdiSubWindow* sub = area_->currentSubWindow();
    if (!sub) return -1;
    const QVariant n = sub->property(windowNumberProperty);
    return n.isValid() ? n.toInt() : -1;
}

EditorControl* DocumentManager::activeEditor() const {
    const DocumentRecord* r = ctx_.documents.find(activeChild());
    return r && r->kind != DocumentKind::Preview ? editorOf(*r) : nullptr;
}

EditorControl* DocumentManager::editorOf(const DocumentRecord& record) const {
    const auto it = editors_.find(record.control);
    return it == editors_.end() ? nullptr : it->second;
}

QMdiSubWindow* DocumentManager::subWindowOf(int window) const {
    const auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : it->second;
}

int DocumentManager::childCount() const { return static_cast<int>(area_->subWindowList().size()); }

EditorControl* DocumentManager::createEditor(DocumentRecord& record) {
    auto* ed = new EditorControl(nullptr, record.control);
    ed->attach(&record);
    editor::setupEditor(*ed, ctx_.editor);
    for (const ShortcutEntry& s : shortcutTable())
        if (s.scintillaKey) editor::clearKeyBinding(*ed, s.scintillaKey, s.scintillaModifiers);
    editor::connectColouring(*ed);
    const int window = record.window;
    // A document is modified once its text leaves the save point, which is set
    // on loading, on saving and by markUnchanged; the control reports leaving it
    // whether or not it sends modification events (it sends none while no
    // assistive technology listens: they cost a count of the whole text per key).
    connect(ed, &QsciScintillaBase::SCN_SAVEPOINTLEFT, this, [this, ed, window] {
        if (ed->loading()) return;
        if (DocumentRecord* r = ctx_.documents.find(window); r && r->kind != DocumentKind::Preview) r->modified = 1;
    });
    editors_[record.control] = ed;
    return ed;
}

QMdiSubWindow* DocumentManager::addChildWindow(DocumentRecord& record, QWidget* content, const std::string& caption) {
    QMdiSubWindow* sub = area_->addSubWindow(content);
    sub->setObjectName(QString("window%1").arg(record.window));
    sub->setProperty(windowNumberProperty, record.window);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setWindowTitle(title(caption));
    // The main window owns these keys (Ctrl+F4 is Spell Check).
    if (QMenu* menu = sub->systemMenu())
        for (QAction* a : menu->actions()) a->setShortcuts({});
    sub->installEventFilter(this);
    windows_[record.window] = sub;
    const QSize area = area_->viewport()->size();
    sub->resize(std::max(320, area.width() * 3 / 4), std::max(200, area.height() * 3 / 4));
    sub->show();
    area_->setActiveSubWindow(sub);
    content->setFocus();
    return sub;
}

void DocumentManager::setWindowTitle(const DocumentRecord& record, const std::string& caption) {
    if (QMdiSubWindow* sub = subWindowOf(record.window)) sub->setWindowTitle(title(caption));
}

void DocumentManager::restyle(const DocumentRecord& record) {
    if (EditorControl* ed = editorOf(record)) editor::restyleAll(*ed);
}

void DocumentManager::newDocument() {
    const WindowNumbers n = ctx_.documents.nextNumbers();
    DocumentRecord r;
    r.fileName = ctx_.documentFolder + "Untitled.txt";
    r.window = n.window;
    r.control = n.control;
    r.needsName = 1;
    DocumentRecord& rec = ctx_.documents.append(std::move(r));
    EditorControl* ed = createEditor(rec);
    addChildWindow(rec, ed, "Untitled.txt");
}

bool DocumentManager::openDocument(const std::string& path) {
    const WindowNumbers n = ctx_.documents.nextNumbers();
    DocumentRecord r;
    r.fileName = path;
    r.window = n.window;
    r.control = n.control;
    r.kind = paths::hasHtmlExtension(path) ? DocumentKind::Html : DocumentKind::Text;
    DocumentRecord& rec = ctx_.documents.append(std::move(r));
    EditorControl* ed = createEditor(rec);
    // The text goes in before the window shows, so nothing is painted or styled twice.
    if (!documents::readEditorFile(*ed, path)) {
        editors_.erase(rec.control);
        delete ed;
        ctx_.documents.remove(n.window);
        ctx_.prompter->message("Orvel3 Error", "Unable to load file\n" + path, MessageIcon::Error, MessageButtons::Ok);
        return false;
    }
    addChildWindow(rec, ed, paths::filePart(path));
    noteRecentFile(path);
    emit documentLoaded(n.window);
    return true;
}

void DocumentManager::saveDocument() {
    DocumentRecord* r = ctx_.documents.current();
    if (!r || r->kind == DocumentKind::Preview) return;
    EditorControl* ed = editorOf(*r);
    if (!ed) return;
    if (r->needsName) {
        const std::string e = paths::upperExtension(r->fileName);
        const int index = e == "TXT" ? 0 : (e == "HTM" || e == "HTML") ? 1 : 2;
        const std::string answer = ctx_.prompter->saveFile("Save File", r->fileName, documentFilters, index);
        if (answer.size() < 3) return;
        r->fileName = answer;
        setWindowTitle(*r, paths::filePart(r->fileName));
    }
    if (!documents::writeEditorFile(*ed, r->fileName)) {
        ctx_.prompter->message("Orvel3 Error", "Unable to save file\n" + r->fileName, MessageIcon::Error,
                               MessageButtons::Ok);
        return;
    }
    setWindowTitle(*r, paths::filePart(r->fileName));
    r->modified = 0;
    r->needsName = 0;
    if (paths::hasHtmlExtension(r->fileName) && r->kind != DocumentKind::Html) {
        r->kind = DocumentKind::Html;
        restyle(*r);
    }
    if (r->fileName != ctx_.programFolder + "tempweb.htm") noteRecentFile(r->fileName);
}

void DocumentManager::askSaveChanges() {
    DocumentRecord* r = ctx_.documents.current();
    if (!r) return;
    const Answer a = ctx_.prompter->message(
        "Orvel v 3", paths::filePart(r->fileName) + " has changed.\nDo you wish to save changes?",
        MessageIcon::Question, MessageButtons::YesNoCancel);
    if (a == Answer::Yes) {
        saveDocument();
    } else if (a == Answer::No) {
        markUnchanged(*r);
    }
}

void DocumentManager::markUnchanged(DocumentRecord& record) {
    record.modified = 0;
    // The next change leaves the save point again and is reported.
    if (EditorControl* ed = editorOf(record)) ed->send(QsciScintillaBase::SCI_SETSAVEPOINT);
}

void DocumentManager::closeDocument() {
    DocumentRecord* r = ctx_.documents.current();
    if (!r) return;
    if (r->modified) {
        askSaveChanges();
        if (r->modified) return;
    }
    removeWindow(r->window);
}

bool DocumentManager::closeAllDocuments() {
    for (std::size_t i = 0; i < ctx_.documents.size(); ++i) {
        DocumentRecord& r = ctx_.documents.at(i);
        if (!r.modified) continue;
        ctx_.documents.findByWindow(r.window);
        askSaveChanges();
        if (r.modified) return false;
    }
    while (!windows_.empty()) removeWindow(windows_.begin()->first);
    ctx_.documents.clear();
    return true;
}

void DocumentManager::removeWindow(int window) {
    emit windowClosing(window);
    if (const DocumentRecord* r = ctx_.documents.find(window)) {
        if (EditorControl* ed = editorOf(*r)) {
            ed->attach(nullptr);
            ed->disconnect(this);
        }
        editors_.erase(r->control);
    }
    if (QMdiSubWindow* sub = subWindowOf(window)) {
        windows_.erase(window);
        sub->removeEventFilter(this);
        area_->removeSubWindow(sub);
        sub->hide();
        sub->deleteLater();
    }
    ctx_.documents.remove(window);
}

bool DocumentManager::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) {
        auto* sub = qobject_cast<QMdiSubWindow*>(watched);
        const QVariant n = sub ? sub->property(windowNumberProperty) : QVariant();
        if (n.isValid() && windows_.count(n.toInt())) {
            // The close box asks first; the window goes only through closeDocument.
            event->ignore();
            const int window = n.toInt();
            QTimer::singleShot(0, this, [this, window] { closeRequested(window); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void DocumentManager::closeRequested(int window) {
    if (ctx_.commandBlockers > 0) return;
    if (ctx_.documents.findByWindow(window)) closeDocument();
}

void DocumentManager::noteRecentFile(const std::string& path) {
    if (!ctx_.recent.note(path)) return;
    std::vector<ini::KeyValue> keys;
    for (int n = 1; n <= RecentFiles::count; ++n) keys.emplace_back("File" + std::to_string(n), ctx_.recent.entry(n));
    ini::writeIniValues(ctx_.settingsFile, "Files", keys);
    emit recentFilesChanged();
}

void DocumentManager::openRecent(int entry) {
    // A copy: opening the file reorders the list the entry lives in.
    const std::string path = ctx_.recent.entry(entry);
    for (std::size_t i = 0; i < ctx_.documents.size(); ++i) {
        const DocumentRecord& r = ctx_.documents.at(i);
        if (r.fileName == path) {
            if (QMdiSubWindow* sub = subWindowOf(r.window)) area_->setActiveSubWindow(sub);
            return;
        }
    }
    if (!path.empty()) openDocument(path);
}

void DocumentManager::registerCommands(CommandTable& table) {
    auto onRecord = [this](void (DocumentManager::*op)()) {
        return [this, op](int active) {
            if (ctx_.documents.findByWindow(active)) (this->*op)();
        };
    };
    table.add(cmd::New, Needs::Nothing, [this](int) { newDocument(); });
    table.add(cmd::Open, Needs::Nothing, [this](int) {
        const std::string name =
            ctx_.prompter->openFile("Open File", ctx_.documentFolder + "*.txt", documentFilters, 0);
        if (!name.empty()) openDocument(name);
    });
    table.add(cmd::Save, Needs::Nothing, onRecord(&DocumentManager::saveDocument));
    table.add(cmd::SaveAs, Needs::Nothing, [this](int active) {
        if (!ctx_.documents.findByWindow(active)) return;
        DocumentRecord* r = ctx_.documents.current();
        if (r->kind == DocumentKind::Preview) return;
        r->needsName = 1;
        saveDocument();
    });
    table.add(cmd::SaveAll, Needs::Nothing, [this](int) {
        for (std::size_t i = 0; i < ctx_.documents.size(); ++i) {
            ctx_.documents.findByWindow(ctx_.documents.at(i).window);
            saveDocument();
        }
    });
    table.add(cmd::Close, Needs::Nothing, onRecord(&DocumentManager::closeDocument));
    table.add(cmd::CloseAll, Needs::Nothing, [this](int) { closeAllDocuments(); });
    for (int id = cmd::RecentFirst; id <= cmd::RecentLast; ++id)
        table.add(id, Needs::Nothing, [this, id](int) { openRecent(cmd::recentEntryOf(id)); });
}
