// SPDX-License-Identifier: GPL-3.0-or-later
// A document's operations on its text, in the editing control's messages; the only place outside the control's layer
// that sends them.
#include "documents/Document.h"

#include <QMetaMethod>
#include <algorithm>
#include <utility>

#include "editor/Editor.h"
#include "editor/EditorSetup.h"
#include "framework/MenuLayout.h"

namespace documents {

namespace {

using Sci = QsciScintillaBase;

// The control's reports before each change: what the change will touch can
// still be read. Its reports after the fact cost it a copy of every insertion,
// and the assistive-technology support a count of every character before it.
constexpr long changesBefore = Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE;
constexpr long changesAfter = Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT;

}  // namespace

Document::Document(Setup setup, const framework::EditorSettings& look, framework::IdleStep* idle)
    : fileName_(std::move(setup.fileName)),
      kind_(setup.kind),
      needsName_(setup.needsName),
      numbers_(setup.numbers),
      control_(new editor::EditorControl(nullptr, setup.numbers.control)) {
    editor::EditorControl& c = *control_;
    editor::setupEditor(c, look);
    // The main window owns these keys.
    for (const framework::ShortcutEntry& s : framework::shortcutTable())
        if (s.scintillaKey) editor::clearKeyBinding(c, s.scintillaKey, s.scintillaModifiers);
    c.setColouredAsHtml(kind_ == DocumentKind::Html);
    c.setColouring(true);
    editor::connectColouring(c, idle);
    send(Sci::SCI_SETMODEVENTMASK, static_cast<unsigned long>(send(Sci::SCI_GETMODEVENTMASK) | changesBefore));
    connect(&c, &Sci::SCN_MODIFIED, this,
            [this](long position, int type, const char*, long length, long linesAdded, long, int, int, int, int) {
                modified(position, type, length, linesAdded);
            });
    connect(&c, &Sci::SCN_SAVEPOINTREACHED, this, [this] {
        // Back at the save point, but still without a file to hold the text.
        if (!unsaved_) emit savePointReached();
    });
    connect(&c, &Sci::SCN_SAVEPOINTLEFT, this, [this] {
        if (!unsaved_) emit savePointLeft();
    });
    connect(&c, &Sci::charactersRefused, this, &Document::refused);
    connectTypingSignals();
}

Document::~Document() {
    if (!control_) return;
    // The control goes once the events under way are done with it; it no longer
    // colours itself meanwhile.
    control_->setColouring(false);
    control_->disconnect(this);
    control_->hide();
    control_->deleteLater();
}

editor::EditorControl& Document::control() { return *control_; }
const editor::EditorControl& Document::control() const { return *control_; }

long Document::send(unsigned int message, unsigned long wParam, long lParam) const {
    return control_->send(message, wParam, lParam);
}

// ---- name and kind ----

void Document::setFileName(const std::string& fileName) {
    // What is known of the old file says nothing of a file under the new name.
    if (fileName != fileName_) fileIdentity_ = {};
    fileName_ = fileName;
    emit renamed();
}

void Document::setKind(DocumentKind kind) {
    if (kind == kind_) return;
    kind_ = kind;
    control_->setColouredAsHtml(kind == DocumentKind::Html);
    editor::restyleAll(*control_);
    emit kindChanged();
}

// ---- character set ----

common::Charset Document::charset() const { return control_->charset(); }

void Document::setCharset(common::Charset set, bool chosen) {
    charsetChosen_ = chosen;
    if (set == control_->charset()) return;
    control_->setCharset(set);
    emit charsetChanged();
}

void Document::refused(const QString& characters, bool fromClipboard) {
    if (!fromClipboard) {
        emit charactersRefused(characters, false);
        return;
    }
    if (pasting_) {
        refusedInPaste_ += characters;
        return;
    }
    // A drop: told once the control is done with it.
    QMetaObject::invokeMethod(
        this, [this, characters] { emit charactersRefused(characters, true); }, Qt::QueuedConnection);
}

// ---- the text ----

Document::Position Document::length() const { return send(Sci::SCI_GETLENGTH); }

std::string Document::text() const { return std::string(textView()); }

std::string Document::text(Position start, Position end) const {
    if (end <= start) return {};
    return std::string(range(start, end - start));
}

std::string_view Document::textView() const {
    const long n = send(Sci::SCI_GETLENGTH);
    const auto* p = reinterpret_cast<const char*>(control_->SendScintilla(Sci::SCI_GETCHARACTERPOINTER));
    if (!p || n <= 0) return {};
    return {p, static_cast<std::size_t>(n)};
}

std::string_view Document::textInPlace() const { return range(0, length()); }

std::string_view Document::range(Position position, Position n) const {
    if (n <= 0) return {};
    const auto* p = reinterpret_cast<const char*>(
        control_->SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(position), static_cast<long>(n)));
    return p ? std::string_view(p, static_cast<std::size_t>(n)) : std::string_view();
}

Document::Position Document::gap() const { return send(Sci::SCI_GETGAPPOSITION); }

std::pair<std::string_view, std::string_view> Document::halves() const {
    const Position n = length();
    const Position split = std::min(gap(), n);
    // Neither range crosses the gap, so neither moves text.
    return {range(0, split), range(split, n - split)};
}

// ---- changes ----

namespace {

// Replaces the target range with length-counted bytes: zero-terminated
// transfers would stop at a NUL byte.
void replaceTarget(editor::EditorControl& c, Document::Position start, Document::Position end, std::string_view text) {
    c.send(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(start), static_cast<long>(end));
    c.sendPointer(Sci::SCI_REPLACETARGET, text.size(), text.empty() ? "" : text.data());
}

}  // namespace

void Document::replace(Position start, Position end, std::string_view text) {
    replaceKeepingCaret(start, end, text);
    setCaret(start + static_cast<Position>(text.size()));
}

void Document::replaceKeepingCaret(Position start, Position end, std::string_view text) {
    const UndoStep step(*this);
    replaceTarget(*control_, start, end, text);
}

void Document::replaceChanged(std::string_view text) {
    std::size_t from = 0, oldEnd = 0, newEnd = 0;
    {
        const std::string_view old = textView();
        const std::size_t shorter = std::min(old.size(), text.size());
        while (from < shorter && old[from] == text[from]) ++from;
        std::size_t tail = 0;
        while (tail < shorter - from && old[old.size() - 1 - tail] == text[text.size() - 1 - tail]) ++tail;
        oldEnd = old.size() - tail;
        newEnd = text.size() - tail;
        if (from == oldEnd && from == newEnd) return;
    }
    replaceKeepingCaret(static_cast<Position>(from), static_cast<Position>(oldEnd), text.substr(from, newEnd - from));
}

void Document::fillAsUnsaved(std::string_view text) {
    // The text is not an undoable step (Undo would empty the document), and the
    // document counts as modified until it is saved: the save point is moved to
    // a state Undo cannot reach any more (a step made after undoing past the
    // save point drops it) and the one step left changes nothing.
    send(Sci::SCI_SETUNDOCOLLECTION, 0);
    send(Sci::SCI_ALLOCATE, static_cast<unsigned long>(text.size() + 1));
    control_->sendPointer(Sci::SCI_APPENDTEXT, text.size(), text.empty() ? "" : text.data());
    send(Sci::SCI_SETUNDOCOLLECTION, 1);
    send(Sci::SCI_EMPTYUNDOBUFFER);
    control_->sendPointer(Sci::SCI_INSERTTEXT, 0, " ");
    send(Sci::SCI_SETSAVEPOINT);
    send(Sci::SCI_UNDO);
    send(Sci::SCI_BEGINUNDOACTION);
    control_->sendPointer(Sci::SCI_INSERTTEXT, 0, " ");
    send(Sci::SCI_DELETERANGE, 0, 1);
    send(Sci::SCI_ENDUNDOACTION);
    send(Sci::SCI_GOTOPOS, 0);
    // Shown as a file of these bytes would be.
    setCharset(common::chooseCharset(text, isHtml()));
}

Document::UndoStep::UndoStep(Document& document) : document_(document) { document_.send(Sci::SCI_BEGINUNDOACTION); }

Document::UndoStep::~UndoStep() { document_.send(Sci::SCI_ENDUNDOACTION); }

bool Document::canUndo() const { return send(Sci::SCI_CANUNDO) != 0; }
void Document::undo() { send(Sci::SCI_UNDO); }
void Document::redo() { send(Sci::SCI_REDO); }
void Document::clearUndo() { send(Sci::SCI_EMPTYUNDOBUFFER); }

// ---- the save point ----

bool Document::isModified() const { return unsaved_ || send(Sci::SCI_GETMODIFY) != 0; }

void Document::markSaved() {
    const bool wasUnsaved = unsaved_;
    const bool controlWasModified = send(Sci::SCI_GETMODIFY) != 0;
    unsaved_ = false;
    send(Sci::SCI_SETSAVEPOINT);
    // The control tells only of its own state.
    if (wasUnsaved && !controlWasModified) emit savePointReached();
}

void Document::markUnsaved() {
    if (unsaved_) return;
    const bool was = isModified();
    unsaved_ = true;
    if (!was) emit savePointLeft();
}

// ---- caret and selection ----

Document::Position Document::caret() const { return send(Sci::SCI_GETCURRENTPOS); }
Document::Position Document::anchor() const { return send(Sci::SCI_GETANCHOR); }

void Document::select(Position anchorAt, Position caretAt) {
    send(Sci::SCI_SETSEL, static_cast<unsigned long>(anchorAt), static_cast<long>(caretAt));
}

void Document::setCaret(Position position) {
    select(position, position);
    send(Sci::SCI_SCROLLCARET);
}

void Document::goTo(Position position) { send(Sci::SCI_GOTOPOS, static_cast<unsigned long>(position)); }

void Document::setEmptySelection(Position position) {
    send(Sci::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(position));
}

void Document::setAnchor(Position position) { send(Sci::SCI_SETANCHOR, static_cast<unsigned long>(position)); }

void Document::selectAll() { send(Sci::SCI_SELECTALL); }

std::vector<Document::Piece> Document::selectionPieces() const {
    const long n = send(Sci::SCI_GETSELECTIONS);
    std::vector<Piece> pieces;
    pieces.reserve(static_cast<std::size_t>(std::max(n, 1L)));
    for (long i = 0; i < n; ++i)
        pieces.push_back({send(Sci::SCI_GETSELECTIONNSTART, static_cast<unsigned long>(i)),
                          send(Sci::SCI_GETSELECTIONNEND, static_cast<unsigned long>(i))});
    return pieces;
}

std::size_t Document::mainPiece() const { return static_cast<std::size_t>(send(Sci::SCI_GETMAINSELECTION)); }

bool Document::rectangularSelection() const { return send(Sci::SCI_SELECTIONISRECTANGLE) != 0; }

Document::Piece Document::mainSelection() const {
    const long main = send(Sci::SCI_GETMAINSELECTION);
    return {send(Sci::SCI_GETSELECTIONNSTART, static_cast<unsigned long>(main)),
            send(Sci::SCI_GETSELECTIONNEND, static_cast<unsigned long>(main))};
}

Document::Position Document::selectionFront() const {
    Position front = mainSelection().start;
    for (const Piece& p : selectionPieces()) front = std::min(front, p.start);
    return front;
}

std::string Document::selectedText() const {
    if (!rectangularSelection()) {
        const Piece main = mainSelection();
        return text(main.start, main.end);
    }
    std::vector<Piece> pieces = selectionPieces();
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.start < b.start; });
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) out += lineEnd();
        out += range(pieces[i].start, pieces[i].length());
    }
    return out;
}

void Document::replaceSelection(std::string_view text) {
    const Piece main = mainSelection();
    const std::vector<Piece> pieces = rectangularSelection() ? selectionPieces() : std::vector<Piece>{main};
    if (pieces.size() <= 1) {
        replace(main.start, main.end, text);
        return;
    }
    const UndoStep step(*this);
    std::vector<Piece> others;
    for (const Piece& p : pieces)
        if (!p.empty() && (p.start != main.start || p.end != main.end)) others.push_back(p);
    // From the last piece back, so the pieces before keep their positions.
    std::sort(others.begin(), others.end(), [](const Piece& a, const Piece& b) { return a.start > b.start; });
    Position shift = 0;
    for (const Piece& p : others) {
        replaceTarget(*control_, p.start, p.end, {});
        if (p.end <= main.start) shift += p.length();
    }
    replace(main.start - shift, main.end - shift, text);
}

void Document::addSelection(Position anchorAt, Position caretAt) {
    // The control takes the caret first.
    send(Sci::SCI_ADDSELECTION, static_cast<unsigned long>(caretAt), static_cast<long>(anchorAt));
}

void Document::selectBlock(Position anchorAt, Position caretAt) {
    send(Sci::SCI_SETRECTANGULARSELECTIONANCHOR, static_cast<unsigned long>(anchorAt));
    send(Sci::SCI_SETRECTANGULARSELECTIONCARET, static_cast<unsigned long>(caretAt));
}

// ---- lines ----

Document::Position Document::lineCount() const { return send(Sci::SCI_GETLINECOUNT); }

Document::Position Document::lineOf(Position position) const {
    return send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
}

Document::Position Document::lineStart(Position line) const {
    return send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
}

Document::Position Document::lineLength(Position line) const {
    return send(Sci::SCI_LINELENGTH, static_cast<unsigned long>(line));
}

std::string Document::line(Position line) const {
    std::string out = lineText(line);
    out.resize(out.size() - 10);
    return out;
}

std::string Document::lineText(Position line) const { return editor::lineText(*control_, line); }

std::string_view Document::lineEnd() const {
    switch (send(Sci::SCI_GETEOLMODE)) {
    case Sci::SC_EOL_CRLF:
        return "\r\n";
    case Sci::SC_EOL_CR:
        return "\r";
    default:
        return "\n";
    }
}

// ---- styles ----

int Document::styleAt(Position position) const {
    return static_cast<int>(send(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(position)) & 0xFF);
}

std::string Document::styles(Position start, Position end) const {
    std::string out;
    for (Position p = start; p < end; ++p) out += static_cast<char>(styleAt(p));
    return out;
}

// ---- the clipboard ----

void Document::cut() { send(Sci::SCI_CUT); }
void Document::copy() { send(Sci::SCI_COPY); }
void Document::paste() {
    pasting_ = true;
    send(Sci::SCI_PASTE);
    pasting_ = false;
    if (refusedInPaste_.isEmpty()) return;
    const QString refusedNow = std::exchange(refusedInPaste_, QString());
    emit charactersRefused(refusedNow, true);
}

// ---- filling from a file ----

Document::Loading::Loading(Document& document) : document_(document) {
    document_.loading_ = true;
    // Loading is not an edit: no undo history (which would hold a second copy of
    // the file) and no modified mark.
    document_.send(Sci::SCI_SETUNDOCOLLECTION, 0);
    // No modification events while loading: the control's accessibility support
    // counts every character before each inserted chunk, which made loading a
    // large file take time in the square of its size.
    eventMask_ = document_.send(Sci::SCI_GETMODEVENTMASK);
    document_.send(Sci::SCI_SETMODEVENTMASK, 0);
}

Document::Loading::~Loading() {
    Document& d = document_;
    d.send(Sci::SCI_SETMODEVENTMASK, static_cast<unsigned long>(eventMask_));
    d.send(Sci::SCI_SETUNDOCOLLECTION, 1);
    d.send(Sci::SCI_EMPTYUNDOBUFFER);
    d.loading_ = false;
    if (!finished_) {
        d.send(Sci::SCI_SETSTATUS, Sci::SC_STATUS_OK);
        return;
    }
    // The caret at the start of line 0 and the view at the top, set without
    // asking the control to place the caret on screen: that would lay out the
    // whole first line now, which for one long line costs as much as showing it.
    d.send(Sci::SCI_SETEMPTYSELECTION, 0);
    d.send(Sci::SCI_SETFIRSTVISIBLELINE, 0);
    d.send(Sci::SCI_SETXOFFSET, 0);
    d.send(Sci::SCI_SETSAVEPOINT);
}

char* Document::Loading::room(std::uint64_t length, std::uint64_t spare) {
    return reinterpret_cast<char*>(document_.control_->SendScintilla(
        Sci::SCI_LOADROOM, static_cast<unsigned long>(length), static_cast<long>(spare)));
}

bool Document::Loading::commit(std::uint64_t length, const std::vector<LineStarts>& lines) {
    std::vector<Sci::LineStartsPiece> pieces;
    pieces.reserve(lines.size());
    for (const LineStarts& l : lines) pieces.push_back({static_cast<long>(l.base), l.count, l.offsets});
    const Sci::LoadedText text{static_cast<long>(length), pieces.size(), pieces.data()};
    return document_.control_->sendPointer(Sci::SCI_LOADCOMMIT, 0, &text) != 0;
}

Document::Pin::Pin(const Document& document) : document_(document) { document_.send(Sci::SCI_SETTEXTPINNED, 1); }

Document::Pin::~Pin() {
    if (document_.control_) document_.send(Sci::SCI_SETTEXTPINNED, 0);
}

// ---- the control's reports ----

void Document::modified(long position, int type, long n, long linesAdded) {
    if (loading_ || position < 0 || n <= 0) return;
    if (type & Sci::SC_MOD_BEFOREINSERT)
        emit aboutToInsert(position, n);
    else if (type & Sci::SC_MOD_BEFOREDELETE)
        emit aboutToDelete(position, n);
    else if (type & changesAfter)
        emit changed({position, n, linesAdded, (type & Sci::SC_MOD_INSERTTEXT) != 0});
}

void Document::askForChangesAfter(bool on) {
    const long mask = send(Sci::SCI_GETMODEVENTMASK);
    send(Sci::SCI_SETMODEVENTMASK, static_cast<unsigned long>(on ? mask | changesAfter : mask & ~changesAfter));
}

void Document::connectNotify(const QMetaMethod& signal) {
    if (signal != QMetaMethod::fromSignal(&Document::changed)) return;
    if (changeReceivers_++ == 0) askForChangesAfter(true);
}

void Document::disconnectNotify(const QMetaMethod& signal) {
    // An invalid method: every connection of the object went at once.
    if (signal.isValid() && signal != QMetaMethod::fromSignal(&Document::changed)) return;
    if (changeReceivers_ == 0) return;
    if (!signal.isValid())
        changeReceivers_ = 0;
    else
        --changeReceivers_;
    if (changeReceivers_ == 0 && control_) askForChangesAfter(false);
}

// ---- help while typing HTML ----

namespace {

// The first indicator the control leaves to its container.
constexpr int tagMark = Sci::INDIC_CONTAINER;

}  // namespace

void Document::connectTypingSignals() {
    editor::EditorControl& c = *control_;
    connect(&c, &Sci::SCN_CHARADDED, this, &Document::characterAdded);
    connect(&c, &Sci::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & (Sci::SC_UPDATE_CONTENT | Sci::SC_UPDATE_SELECTION)) emit caretUpdated();
    });
    connect(&c, &Sci::SCN_AUTOCCHARDELETED, this, &Document::offeredNameShortened);
}

Document::AroundCaret Document::aroundCaret(Position reach, Position styleCount) const {
    AroundCaret at;
    at.caret = caret();
    const Position from = std::max<Position>(0, at.caret - reach);
    // Should the first range cross the gap, the control moves the gap to its
    // start; the second then lies after it and moves nothing.
    at.before = range(from, at.caret - from);
    at.after = range(at.caret, std::min(length() - at.caret, reach));
    // The control's end of styled text is the first byte whose style waits.
    if (send(Sci::SCI_GETENDSTYLED) >= at.caret)
        at.styles = styles(std::max(from, at.caret - std::max<Position>(0, styleCount)), at.caret);
    return at;
}

void Document::markTags(const std::vector<Piece>& pieces) {
    const std::vector<Piece> old = tagMarks();
    if (old == pieces) return;
    send(Sci::SCI_SETINDICATORCURRENT, tagMark);
    for (const Piece& p : old) send(Sci::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(p.start), p.length());
    if (pieces.empty()) return;
    send(Sci::SCI_INDICSETSTYLE, tagMark, Sci::INDIC_ROUNDBOX);
    send(Sci::SCI_INDICSETFORE, tagMark, 0xC08040);  // a muted blue: red + green * 256 + blue * 65536
    send(Sci::SCI_INDICSETALPHA, tagMark, 40);
    send(Sci::SCI_INDICSETOUTLINEALPHA, tagMark, 90);
    send(Sci::SCI_INDICSETUNDER, tagMark, 1);
    // Each stretch its own value, so that two stretches that touch stay two.
    long value = 0;
    for (const Piece& p : pieces) {
        if (p.empty()) continue;
        send(Sci::SCI_SETINDICATORVALUE, static_cast<unsigned long>(++value));
        send(Sci::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(p.start), p.length());
    }
}

std::vector<Document::Piece> Document::tagMarks() const {
    std::vector<Piece> out;
    const Position n = length();
    for (Position p = 0; p < n;) {
        const Position end = send(Sci::SCI_INDICATOREND, tagMark, static_cast<long>(p));
        if (end <= p) break;  // no marks at all
        if (send(Sci::SCI_INDICATORVALUEAT, tagMark, static_cast<long>(p)) != 0) out.push_back({p, end});
        p = end;
    }
    return out;
}

void Document::offerNames(Position typed, const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) {
        if (!list.empty()) list += ' ';
        list += name;
    }
    send(Sci::SCI_AUTOCSETIGNORECASE, 1);
    send(Sci::SCI_AUTOCSETORDER, Sci::SC_ORDER_PERFORMSORT);
    // Backspace keeps the list while it leaves some of the name.
    send(Sci::SCI_AUTOCSETCANCELATSTART, 0);
    control_->sendPointer(Sci::SCI_AUTOCSHOW, static_cast<unsigned long>(typed), list.c_str());
}

void Document::closeNames() { send(Sci::SCI_AUTOCCANCEL); }

bool Document::namesOffered() const { return send(Sci::SCI_AUTOCACTIVE) != 0; }

}  // namespace documents
