// SPDX-License-Identifier: GPL-3.0-or-later
// One document: its name, kind and numbers, the editing control that holds its text, and the operations on that text.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Charsets.h"
#include "documents/FileIdentity.h"
#include "documents/WindowNumbering.h"
#include "editor/Editor.h"
#include "framework/IdleStep.h"
#include "framework/Settings.h"

namespace documents {

enum class DocumentKind : std::int32_t { Text = 0, Html = 1 };

// The text is a byte string held by the document's own editing control; every
// part of the program reads and changes it through these operations, never
// through the control's messages. Positions and lengths count bytes from 0.
//
// A document is made without a window: the control is shown once a window
// takes it in, and works the same unshown.
class Document : public QObject {
    Q_OBJECT
public:
    using Position = std::int64_t;

    // What a document starts with.
    struct Setup {
        std::string fileName;
        DocumentKind kind = DocumentKind::Text;
        // The next save asks for a file name first.
        bool needsName = false;
        WindowNumbers numbers{WindowNumbering::firstWindow, WindowNumbering::firstControl};
    };

    // One selected stretch, from start to end (end not included).
    struct Piece {
        Position start = 0;
        Position end = 0;
        bool empty() const { return end <= start; }
        Position length() const { return end - start; }
        bool operator==(const Piece&) const = default;
    };

    // A change of the text, told after it was made.
    struct Change {
        Position position = 0;
        Position length = 0;
        // Lines the change added; negative when it removed some.
        Position linesAdded = 0;
        bool inserted = false;  // otherwise bytes were deleted
    };

    // The control is set up from `look`; with `idle`, text beyond what is shown
    // is coloured in its steps.
    Document(Setup setup, const framework::EditorSettings& look, framework::IdleStep* idle);
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // ---- name, kind, numbers ----
    const std::string& fileName() const { return fileName_; }
    // Another name (the window title follows); the file on disk is not touched.
    void setFileName(const std::string& fileName);
    DocumentKind kind() const { return kind_; }
    bool isHtml() const { return kind_ == DocumentKind::Html; }
    // Plain text or HTML page; the text is coloured anew.
    void setKind(DocumentKind kind);
    bool needsName() const { return needsName_; }
    void setNeedsName(bool needsName) { needsName_ = needsName; }
    const WindowNumbers& numbers() const { return numbers_; }
    std::int32_t window() const { return numbers_.window; }

    // ---- character set ----
    // The set the bytes are shown, typed and pasted in: UTF-8, or a
    // single-byte set for a page in an older one. The bytes themselves never
    // change with it.
    common::Charset charset() const;
    // `chosen`: the user picked the set (Reopen As), so a reload keeps it
    // instead of choosing one from the bytes.
    void setCharset(common::Charset set, bool chosen = false);
    bool charsetChosen() const { return charsetChosen_; }

    // ---- the file ----
    // What the file was when the text was last read from it or saved to it;
    // empty for a document never read or saved, and once it takes another name.
    const documents::FileIdentity& fileIdentity() const { return fileIdentity_; }
    void setFileIdentity(documents::FileIdentity identity) { fileIdentity_ = std::move(identity); }
    // Counts the text as unsaved although it did not change (its file went
    // away): modified until the next save.
    void markUnsaved();

    // The editing control; a window shows it. Only the control's own layer and
    // this class send it messages.
    editor::EditorControl& control();
    const editor::EditorControl& control() const;

    // ---- the text ----
    Position length() const;
    // Every byte, NUL bytes included.
    std::string text() const;
    // The bytes from start to end.
    std::string text(Position start, Position end) const;
    // The whole text without a copy, valid until the next change. The control
    // joins its two halves for it (and may re-allocate its buffer to do so).
    std::string_view textView() const;
    // The whole text without a copy, valid until the next change; never makes
    // the control re-allocate (just after a load the text fills its buffer
    // exactly), but moves its gap to the start.
    std::string_view textInPlace() const;
    // length bytes from position without a copy, valid until the next change.
    // A range that crosses gap() makes the control move text; ranges on one side
    // of it never do.
    std::string_view range(Position position, Position length) const;
    // Where the control's buffer is split in two.
    Position gap() const;
    // The text as it lies in the control's buffer: before and after the gap.
    // Nothing moves; valid until the next change.
    std::pair<std::string_view, std::string_view> halves() const;

    // ---- changes, each one Undo step ----
    // Replaces the bytes from start to end by `text` (NUL bytes included) and
    // leaves the caret after it, scrolled into view.
    void replace(Position start, Position end, std::string_view text);
    // The same, leaving caret and selection to the control's own rules.
    void replaceKeepingCaret(Position start, Position end, std::string_view text);
    void insert(Position at, std::string_view text) { replaceKeepingCaret(at, at, text); }
    // Makes `text` the whole text; only the stretch that differs is replaced,
    // so unchanged text keeps its place, and identical text is no change at
    // all. `text` must not point into the document's own text.
    void replaceChanged(std::string_view text);
    // Makes `text` the whole text with no Undo step: the document counts as
    // modified until it is saved, and Undo cannot take the text away; its
    // character set is chosen from the bytes as for a file read. For a new,
    // empty document (text brought back after a crash).
    void fillAsUnsaved(std::string_view text);

    // Several changes that Undo takes back at once, while it lives.
    class UndoStep {
    public:
        explicit UndoStep(Document& document);
        ~UndoStep();
        UndoStep(const UndoStep&) = delete;
        UndoStep& operator=(const UndoStep&) = delete;

    private:
        Document& document_;
    };

    bool canUndo() const;
    void undo();
    void redo();
    // Forgets every Undo step.
    void clearUndo();

    // ---- the save point ----
    // Whether the text has left the state it had when it was last loaded,
    // saved or marked saved.
    bool isModified() const;
    // The text as it is now counts as saved (after a save, or when its changes
    // are declined); the next change counts again.
    void markSaved();

    // ---- caret and selection ----
    Position caret() const;
    Position anchor() const;
    // A single selection from anchor to caret, scrolled into view.
    void select(Position anchor, Position caret);
    // An empty selection at `position`, scrolled into view.
    void setCaret(Position position);
    // The caret at `position` (empty selection), brought into view the way the
    // control's "go to" does.
    void goTo(Position position);
    // An empty selection at `position`, not scrolled.
    void setEmptySelection(Position position);
    // The anchor of the main selection moves, its caret stays; not scrolled.
    void setAnchor(Position position);
    void selectAll();

    // The selection may be one stretch, a rectangular block (one piece per
    // line, made with Alt and the mouse or Alt+Shift and the arrows) or
    // several stretches. Its pieces in the control's order (a block's from its
    // anchor's line to its caret's), and which one is the main one, where the
    // caret is.
    std::vector<Piece> selectionPieces() const;
    std::size_t mainPiece() const;
    bool rectangularSelection() const;
    // The main piece alone.
    Piece mainSelection() const;
    // The lowest position of any piece.
    Position selectionFront() const;
    // The selected text: a block's pieces from top to bottom joined by line
    // ends, otherwise the main piece's bytes.
    std::string selectedText() const;
    // Puts `text` in place of the selection as the control's own replacement
    // does: a block's selected bytes go and `text` goes in where the caret's
    // piece was; of several stretches only the main one is replaced (the
    // others are no longer selected). One Undo step; the caret ends after the
    // text. Nothing outside the selection changes.
    void replaceSelection(std::string_view text);
    // Adds a stretch to the selection, which then has several.
    void addSelection(Position anchor, Position caret);
    // A rectangular block from anchor to caret.
    void selectBlock(Position anchor, Position caret);

    // ---- lines ----
    Position lineCount() const;
    Position lineOf(Position position) const;
    Position lineStart(Position line) const;
    // The line's length with its line end.
    Position lineLength(Position line) const;
    // The line with its line end (copied out; the control's text does not move).
    std::string line(Position line) const;
    // The line with its line end and ten blanks, the line reader of the spell
    // pass and Jump to Target.
    std::string lineText(Position line) const;
    // The line end the control writes for a new line ("\r\n", "\r" or "\n").
    std::string_view lineEnd() const;

    // ---- styles, for colouring ----
    // The style number of the byte at `position`.
    int styleAt(Position position) const;
    // The style numbers of the bytes from start to end, one byte each.
    std::string styles(Position start, Position end) const;

    // ---- the clipboard ----
    void cut();
    void copy();
    void paste();

    // ---- filling from a file ----
    // While it lives, an empty document takes its first text straight into
    // its buffer: no Undo step, no change signals, not modified. Leaving it
    // after finish() puts the caret and view at the top; without finish() (a
    // refused load) the text must not be shown: the document is discarded.
    class Loading {
    public:
        // Where a line starts: base + offsets[i], ascending.
        struct LineStarts {
            Position base = 0;
            const std::uint32_t* offsets = nullptr;
            std::size_t count = 0;
        };

        explicit Loading(Document& document);
        ~Loading();
        Loading(const Loading&) = delete;
        Loading& operator=(const Loading&) = delete;

        // Makes the text's own buffer ready for `length` bytes written in
        // place, with `spare` more kept free for typing; returns where the
        // bytes go, or none when the control has no memory for them. Until
        // commit() the bytes there may be written from any thread, and nothing
        // else of the document may be used.
        char* room(std::uint64_t length, std::uint64_t spare);
        // The first `length` bytes written into the room become the text, with
        // `lines` (every position just after a line end: CR LF, a lone CR, a
        // lone LF) as its line index, in one step. False when the control had
        // no memory for them or refused the line starts.
        bool commit(std::uint64_t length, const std::vector<LineStarts>& lines);
        void finish() { finished_ = true; }

    private:
        Document& document_;
        long eventMask_;
        bool finished_ = false;
    };
    bool loading() const { return loading_; }

    // While it lives the text stays exactly where halves() shows it, so that
    // another thread may read it: every change is refused, and the control
    // hands out copies where it would have to move the text. Pins nest.
    class Pin {
    public:
        explicit Pin(const Document& document);
        ~Pin();
        Pin(const Pin&) = delete;
        Pin& operator=(const Pin&) = delete;

    private:
        const Document& document_;
    };
    // ---- help while typing HTML ----
    // The bytes either side of the caret, at most `reach` each way, without a
    // copy and valid until the next change: the control's text moves only when
    // its gap lies among them, and then by at most `reach`. With them the
    // colouring's styles of the last at most `styleCount` bytes before the
    // caret, when those are up to date (none otherwise).
    struct AroundCaret {
        Position caret = 0;
        std::string_view before;
        std::string_view after;
        std::string styles;
    };
    AroundCaret aroundCaret(Position reach, Position styleCount) const;
    // Marks these stretches, and only these, as a tag and its partner: a quiet
    // box under the text, an indicator and not a style, so the colouring is
    // untouched. Marks move with the text as it changes.
    void markTags(const std::vector<Piece>& pieces);
    std::vector<Piece> tagMarks() const;
    // Shows a list of names (without blanks) to complete the `typed` bytes
    // before the caret with; letter case is ignored when the list follows what
    // is typed. Enter or Tab puts the chosen name in place of the typed bytes
    // (one Undo step), Escape closes the list, most other keys too.
    void offerNames(Position typed, const std::vector<std::string>& names);
    void closeNames();
    bool namesOffered() const;

signals:
    // A character was typed (its Unicode value); the text holds it already.
    void characterAdded(int character);
    // The caret moved or the text changed; told as the control is about to show it.
    void caretUpdated();
    // Backspace took a byte of the name while the list of names was shown.
    void offeredNameShortened();

    // Before each change (not while loading): `length` bytes are about to go in
    // at `position`, or to go from there. The text is still as it was.
    void aboutToInsert(Document::Position position, Document::Position length);
    void aboutToDelete(Document::Position position, Document::Position length);
    // After each change (not while loading). While a receiver is connected the
    // control also reports changes after the fact, which costs it a copy of
    // every insertion: the parts that follow every key use aboutToInsert and
    // aboutToDelete instead.
    void changed(const Document::Change& change);
    // The text came back to its save point (Undo), or left it.
    void savePointReached();
    void savePointLeft();
    void renamed();
    void kindChanged();
    void charsetChanged();
    // Characters typed, pasted or dropped that the document's set does not
    // hold; they were left out, the rest went in. A paste's and a drop's are
    // told once it is done.
    void charactersRefused(const QString& refused, bool pasted);
    // The text is about to be written to the file fileName() names.
    void aboutToSave();
    // The text was written to its file, or read from it again: the file now holds it.
    void saved();
    // The document is about to go; it still exists.
    void closing();

protected:
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    void modified(long position, int type, long length, long linesAdded);
    void askForChangesAfter(bool on);
    void connectTypingSignals();
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;

    void refused(const QString& characters, bool fromClipboard);

    std::string fileName_;
    DocumentKind kind_;
    bool needsName_;
    WindowNumbers numbers_;
    QPointer<editor::EditorControl> control_;
    bool loading_ = false;
    int changeReceivers_ = 0;
    documents::FileIdentity fileIdentity_;
    bool unsaved_ = false;
    bool charsetChosen_ = false;
    bool pasting_ = false;
    QString refusedInPaste_;
};

}  // namespace documents
