// SPDX-License-Identifier: GPL-3.0-or-later
// A document's changes, told to its journal.
#include "recovery/EditorRecording.h"

#include "documents/Document.h"

namespace recovery {

// Turns a document's change signals into calls on its journal. The two about-to signals hand on
// position and length while the old text is still in place, then start a zero-interval timer, so
// the journal's reading and copying wait for the event loop. A step that leaves work restarts the
// timer, which runs a long copy in slices between other events; settle runs the same steps in one
// loop instead.
std::uint64_t DocumentText::length() const { return static_cast<std::uint64_t>(document_.length()); }

std::string_view DocumentText::range(std::uint64_t position, std::uint64_t length) const {
    return document_.range(static_cast<documents::Document::Position>(position),
                           static_cast<documents::Document::Position>(length));
}

std::uint64_t DocumentText::gap() const { return static_cast<std::uint64_t>(document_.gap()); }

// Members are initialised in the order the class declares them, and journal_ needs both text_ and
// currentInfo_, so those two must stay declared before it.
EditorRecording::EditorRecording(RecoveryWriter& writer, documents::Document& document,
                                 std::function<RecordInfo()> currentInfo, std::uint64_t fileBaseFrom)
    : document_(document),
      text_(document),
      currentInfo_(std::move(currentInfo)),
      journal_(writer, text_, currentInfo_(), DocumentJournal::defaultStepBytes, fileBaseFrom) {
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &EditorRecording::step);
    connect(&document_, &documents::Document::aboutToInsert, this,
            [this](documents::Document::Position position, documents::Document::Position length) {
                journal_.beforeInsert(static_cast<std::uint64_t>(position), static_cast<std::uint64_t>(length));
                changeAhead();
            });
    connect(&document_, &documents::Document::aboutToDelete, this,
            [this](documents::Document::Position position, documents::Document::Position length) {
                journal_.beforeDelete(static_cast<std::uint64_t>(position), static_cast<std::uint64_t>(length));
                changeAhead();
            });
    // Back at the save point (Undo, or changes declared unchanged): nothing is unsaved.
    connect(&document_, &documents::Document::savePointReached, this, [this] { journal_.markUnchanged(); });
}

EditorRecording::~EditorRecording() {
    // The document may be on its way out: only the reports go.
    disconnect(&document_, nullptr, this, nullptr);
}

void EditorRecording::changeAhead() {
    // A timer already running is left alone: several changes reported before the event loop turns
    // share one step.
    if (!timer_.isActive()) timer_.start();
}

void EditorRecording::step() {
    // No signal here reports a new name or kind, so each step asks for them afresh.
    journal_.setInfo(currentInfo_());
    if (journal_.step()) timer_.start();
}

void EditorRecording::settle() {
    // The loop below does what the pending timeout was waiting to do.
    timer_.stop();
    journal_.setInfo(currentInfo_());
    while (journal_.step()) {
    }
}

}  // namespace recovery
