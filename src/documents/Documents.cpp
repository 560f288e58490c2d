// SPDX-License-Identifier: GPL-3.0-or-later
// Life of documents: numbering, loading, saving, the save question and closing.
#include "documents/Documents.h"

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "common/FailureText.h"
#include "common/IniFile.h"
#include "common/PathParts.h"
#include "common/QtText.h"
#include "documents/EditorFile.h"
#include "documents/FileChanges.h"
#include "documents/LoadBudget.h"
#include "framework/CommandTable.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "framework/SettingsKeys.h"

namespace documents {

namespace {

// Carries a document from creation to closing: it builds or loads one, keeps it in opening order,
// writes it back, and asks the user before changes are lost. New and opened documents both enter
// the list through append, and closing, closing all and destruction all leave it through remove,
// so listeners get one added and one closing signal per document. Saving, Save As and the save
// question all end in saveDocument. Whether a document may close is read from its modified state
// after the question, not from a return value.
const char* const documentFilters = "Text (*.txt)|*.txt|HTML (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*";

// A third line says why, where the system or the memory rules tell.
std::string withReason(std::string text, const common::safefile::Failure& failure) {
    // An empty reason leaves the text as it came, without a blank third line.
    const std::string reason = common::failuretext::reason(failure);
    return reason.empty() ? text : text + "\n" + reason;
}

// Only CannotOpen uses the failure; the two other cases explain themselves from the limits of the
// loader. Cancelled never gets here, because openDocument returns before it builds a message.
std::string loadFailureText(documents::ReadResult why, const std::string& path,
                            const common::safefile::Failure& failure) {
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

// FileChanges is handed this object while it is still being built. That works because changes_ is
// declared last: the list and the numbering already exist by then, and they outlive it on
// destruction. The settings and the prompter are kept by reference and must outlive this object.
Documents::Documents(const framework::Settings& settings, framework::Prompter& prompter, framework::IdleStep* idle,
                     MemoryProbe availableMemory)
    : settings_(settings),
      prompter_(prompter),
      idle_(idle),
      availableMemory_(std::move(availableMemory)),
      changes_(std::make_unique<FileChanges>(*this, prompter)) {}

// Going through remove, rather than letting the vector free its elements, gives every remaining
// document its closing signal while the list, the numbering and the file watch still exist.
Documents::~Documents() {
    while (!list_.empty()) remove(*list_.back());
}

const Document* Documents::find(int window) const {
    for (const auto& d : list_)
        if (d->window() == window) return d.get();
    return nullptr;
}

Document* Documents::find(int window) { return const_cast<Document*>(std::as_const(*this).find(window)); }

// The comparison is on exact text, so two spellings of one path do not match. When a file is open
// twice, the one opened earlier is found.
const Document* Documents::findFile(const std::string& fileName) const {
    for (const auto& d : list_)
        if (d->fileName() == fileName) return d.get();
    return nullptr;
}

Document* Documents::findFile(const std::string& fileName) {
    return const_cast<Document*>(std::as_const(*this).findFile(fileName));
}

std::vector<Document*> Documents::all() {
    std::vector<Document*> out;
    out.reserve(list_.size());
    for (const auto& d : list_) out.push_back(d.get());
    return out;
}

// The lambda may keep a reference to the document because the list holds pointers: the vector can
// grow and move them without moving the document. The signal is connected before added is emitted,
// so listeners get a fully wired document.
Document& Documents::append(std::unique_ptr<Document> document) {
    list_.push_back(std::move(document));
    Document& d = *list_.back();
    connect(&d, &Document::charactersRefused, this,
            [this, &d](const QString& refused, bool pasted) { charactersRefused(d, refused, pasted); });
    emit added(d);
    return d;
}

void Documents::remove(Document& document) {
    // Listeners run first, while find still returns the document and its number is not yet
    // released, so they can still look up what they hold for that window.
    emit document.closing();
    numbering_.release(document.window());
    for (auto it = list_.begin(); it != list_.end(); ++it) {
        if (it->get() != &document) continue;
        // Out of the list before it goes, so nothing finds it while it does.
        std::unique_ptr<Document> gone = std::move(*it);
        list_.erase(it);
        return;
    }
}

// The file name is only a suggestion here; needsName makes the first save ask for a real one.
Document& Documents::newDocument() {
    Document::Setup setup;
    setup.fileName = settings_.documentFolder + "Untitled.txt";
    setup.needsName = true;
    setup.numbers = numbering_.next();
    numbering_.take(setup.numbers, setup.numbers.control);
    return append(std::make_unique<Document>(std::move(setup), settings_.editor, idle_));
}

Document* Documents::openDocument(const std::string& path) {
    Document::Setup setup;
    setup.fileName = path;
    // The kind has to be settled before the read: readEditorFile asks the document whether it is
    // HTML, both to count memory for styles and to choose the character set.
    setup.kind = common::paths::hasHtmlExtension(path) ? DocumentKind::Html : DocumentKind::Text;
    setup.numbers = numbering_.next();
    auto document = std::make_unique<Document>(std::move(setup), settings_.editor, idle_);
    // The text goes in before any window shows it, so nothing is painted or styled twice.
    const auto available = availableMemory_ ? availableMemory_() : loadbudget::availableMemory();
    common::safefile::Failure failure;
    // The file's stat before it is read: a change made while it is read shows at the next check.
    FileIdentity stat = statFile(path);
    documents::FileWork how;
    how.work = work_;
    const documents::ReadResult read = documents::readEditorFile(*document, path, available, &failure, how);
    if (read != documents::ReadResult::Loaded) {
        // The document never joined the list, so it can go without a closing signal. Dropping it
        // here also frees its text buffer before the message waits for the user.
        document.reset();
        // The user stopped it: nothing opens, nothing to tell.
        if (read == documents::ReadResult::Cancelled) return nullptr;
        prompter_.message("Orvel3 Error", loadFailureText(read, path, failure), framework::MessageIcon::Error,
                          framework::MessageButtons::Ok);
        return nullptr;
    }
    changes_->noteFile(*document, std::move(stat), document->textInPlace());
    // The numbers are taken only once the read has succeeded, so a refused or cancelled load
    // leaves through the returns above without claiming any.
    numbering_.take(document->numbers(), document->numbers().control);
    Document& d = append(std::move(document));
    noteRecentFile(path);
    emit loaded(d);
    return &d;
}

// The needs-a-name mark is cleared only after the write succeeds, so a first save that fails or is
// cancelled asks again next time, offering the name given last.
bool Documents::saveDocument(Document& document) {
    if (document.needsName()) {
        const std::string e = common::paths::upperExtension(document.fileName());
        // The index counts the entries of documentFilters from 0, so the two must stay in step:
        // page.html gives 1, notes.txt gives 0, and data.csv falls to 2, all files.
        const int index = e == "TXT" ? 0 : (e == "HTM" || e == "HTML") ? 1 : 2;
        const std::string answer = prompter_.saveFile("Save File", document.fileName(), documentFilters, index);
        // An empty answer or one under three bytes counts as no name, and the document keeps its
        // old one.
        if (answer.size() < 3) return false;
        document.setFileName(answer);
    }
    // Another program's change to the file is not replaced without asking.
    if (!changes_->mayReplace(document, document.fileName())) return false;
    // Listeners may still change the text at this point; writeEditorFile pins the buffer only
    // after this.
    emit document.aboutToSave();
    common::safefile::Failure failure;
    documents::FileWork how;
    how.work = work_;
    if (!documents::writeEditorFile(document, document.fileName(), &failure, how)) {
        // Cancelled by the user: the old file is as it was, the text still unsaved.
        if (failure.error == ECANCELED) return false;
        prompter_.message("Orvel3 Error", withReason("Unable to save file\n" + document.fileName(), failure),
                          framework::MessageIcon::Error, framework::MessageButtons::Ok);
        return false;
    }
    // What the file now is: the program's own save is no change to ask about.
    const auto [first, second] = document.halves();
    // The file is examined after the write, so what is noted describes the new file and not the
    // one it replaced.
    changes_->noteFile(document, documents::statFile(document.fileName()), first, second);
    // The text as saved is the new save point; only changes after it count.
    document.markSaved();
    document.setNeedsName(false);
    // This works one way only: a page saved under a .txt name stays HTML.
    if (common::paths::hasHtmlExtension(document.fileName())) document.setKind(DocumentKind::Html);
    if (document.fileName() != settings_.programFolder + "tempweb.htm") noteRecentFile(document.fileName());
    // Emitted last, so listeners see the new name, kind and save point already in place.
    emit document.saved();
    return true;
}

void Documents::charactersRefused(const Document& document, const QString& refused, bool pasted) {
    if (!pasted) {
        // A typed character that does not fit: nothing went in.
        QApplication::beep();
        return;
    }
    // The conversion joins a surrogate pair into one code point, and the empty case is caught
    // because front needs an element. For U+1F600 the message below quotes two UTF-16 units, for
    // U+20AC one.
    const char32_t first = refused.isEmpty() ? 0 : refused.toUcs4().front();
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(first));
    prompter_.message("Orvel v 3",
                      "Characters that " + std::string(common::charsetName(document.charset())) +
                          " cannot hold were left out of the pasted text, the first of them \"" +
                          common::qttext::toBytes(refused.left(QChar::requiresSurrogates(first) ? 2 : 1)) + "\" (" +
                          code + ").",
                      framework::MessageIcon::Information, framework::MessageButtons::Ok);
}

// Nothing is returned: callers test isModified afterwards. Cancel, and a Yes whose save fails,
// both leave the document modified.
void Documents::askSaveChanges(Document& document) {
    const framework::Answer a = prompter_.message(
        "Orvel v 3", common::paths::filePart(document.fileName()) + " has changed.\nDo you wish to save changes?",
        framework::MessageIcon::Question, framework::MessageButtons::YesNoCancel);
    if (a == framework::Answer::Yes) {
        saveDocument(document);
    } else if (a == framework::Answer::No) {
        document.markSaved();
    }
}

bool Documents::closeDocument(Document& document) {
    if (document.isModified()) {
        askSaveChanges(document);
        // Still modified means the user cancelled or the save did not succeed, so the document
        // stays open. After a true result the caller's reference is dead.
        if (document.isModified()) return false;
    }
    remove(document);
    return true;
}

// Asking and closing are separate passes. With three modified documents and Cancel at the second,
// none closes, but the answer for the first stands: it is already saved or marked unchanged.
bool Documents::closeAllDocuments() {
    for (std::size_t i = 0; i < list_.size(); ++i) {
        Document& d = *list_[i];
        if (!d.isModified()) continue;
        askSaveChanges(d);
        if (d.isModified()) return false;
    }
    while (!list_.empty()) remove(*list_.front());
    return true;
}

void Documents::noteRecentFile(const std::string& path) {
    // When the list reports no change, the settings file is not written and no signal goes out.
    if (!recent_.note(path)) return;
    std::vector<common::ini::KeyValue> keys;
    // Every entry is written, not just the new one, since moving a path to the top shifts the
    // others.
    for (int n = 1; n <= RecentFiles::count; ++n)
        keys.emplace_back(framework::settingskeys::recentFileKey(n), recent_.entry(n));
    common::ini::writeIniValues(settings_.settingsFile, framework::settingskeys::filesGroup, keys);
    emit recentFilesChanged();
}

// The handlers capture this object, so it must outlive their use in the table. Save and Save As do
// nothing when the active window is not a document's.
void Documents::registerCommands(framework::CommandTable& table) {
    table.add(framework::cmd::New, framework::Needs::Nothing, [this](int) { newDocument(); });
    table.add(framework::cmd::Open, framework::Needs::Nothing, [this](int) {
        const std::string name =
            prompter_.openFile("Open File", settings_.documentFolder + "*.txt", documentFilters, 0);
        if (!name.empty()) openDocument(name);
    });
    table.add(framework::cmd::Save, framework::Needs::Nothing, [this](int active) {
        if (Document* d = find(active)) saveDocument(*d);
    });
    table.add(framework::cmd::SaveAs, framework::Needs::Nothing, [this](int active) {
        Document* d = find(active);
        if (!d) return;
        // Setting the mark is what makes saveDocument show the file dialog even for a document
        // that has a name.
        d->setNeedsName(true);
        saveDocument(*d);
    });
    table.add(framework::cmd::SaveAll, framework::Needs::Nothing, [this](int) {
        // By window number: a save may ask for a name, and the list may change meanwhile.
        std::vector<int> windows;
        for (const auto& d : list_) windows.push_back(d->window());
        // Each document is looked up afresh, so one closed meanwhile is skipped. Unmodified
        // documents are written too, and a failed or cancelled save does not stop the rest.
        for (int w : windows)
            if (Document* d = find(w)) saveDocument(*d);
    });
    // A wrong guess of a page's character set: the same bytes, read in another.
    const std::pair<int, common::Charset> reopen[] = {
        {framework::cmd::ReopenAsUtf8, common::Charset::Utf8},
        {framework::cmd::ReopenAsWindows1252, common::Charset::Windows1252},
        {framework::cmd::ReopenAsLatin1, common::Charset::Iso8859_1},
    };
    for (const auto& [id, set] : reopen)
        addDocumentCommand(table, *this, id, [set](Document& d) { d.setCharset(set, true); });
}

void addDocumentCommand(framework::CommandTable& table, Documents& documents, int id,
                        std::function<void(Document&)> act) {
    // The handler owns act but only refers to the collection, which must therefore outlive it.
    table.add(id, framework::Needs::Editor, [&documents, act = std::move(act)](int active) {
        if (Document* d = documents.find(active)) act(*d);
    });
}

}  // namespace documents
