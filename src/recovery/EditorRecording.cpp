// SPDX-License-Identifier: GPL-3.0-or-later
// An editing control's changes, told to its document's journal.
#include "recovery/EditorRecording.h"

#include "editor/Editor.h"

namespace recovery {

std::uint64_t ControlText::length() const {
    return static_cast<std::uint64_t>(control_.send(QsciScintillaBase::SCI_GETLENGTH));
}

std::string_view ControlText::range(std::uint64_t position, std::uint64_t length) const {
    if (length == 0) return {};
    const auto* p = reinterpret_cast<const char*>(control_.SendScintilla(
        QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(position), static_cast<long>(length)));
    return p ? std::string_view(p, length) : std::string_view();
}

std::uint64_t ControlText::gap() const {
    return static_cast<std::uint64_t>(control_.send(QsciScintillaBase::SCI_GETGAPPOSITION));
}

EditorRecording::EditorRecording(RecoveryWriter& writer, EditorControl& control,
                                 std::function<RecordInfo()> currentInfo)
    : control_(control), text_(control), currentInfo_(std::move(currentInfo)), journal_(writer, text_, currentInfo_()) {
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &EditorRecording::step);
    control_.send(QsciScintillaBase::SCI_SETMODEVENTMASK,
                  static_cast<unsigned long>(control_.send(QsciScintillaBase::SCI_GETMODEVENTMASK)) |
                      QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE);
    connect(&control_, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](long position, int type, const char*, long length, long, long, int, int, int, int) {
                modified(position, type, length);
            });
    // Back at the save point (Undo, or changes declared unchanged): nothing is unsaved.
    connect(&control_, &QsciScintillaBase::SCN_SAVEPOINTREACHED, this, [this] { journal_.markUnchanged(); });
}

EditorRecording::~EditorRecording() {
    // The control may be on its way out: only the notifications go.
    disconnect(&control_, nullptr, this, nullptr);
}

void EditorRecording::modified(long position, int type, long length) {
    if (control_.loading() || position < 0 || length <= 0) return;
    if (type & QsciScintillaBase::SC_MOD_BEFOREINSERT)
        journal_.beforeInsert(static_cast<std::uint64_t>(position), static_cast<std::uint64_t>(length));
    else if (type & QsciScintillaBase::SC_MOD_BEFOREDELETE)
        journal_.beforeDelete(static_cast<std::uint64_t>(position), static_cast<std::uint64_t>(length));
    else
        return;
    if (!timer_.isActive()) timer_.start();
}

void EditorRecording::step() {
    journal_.setInfo(currentInfo_());
    if (journal_.step()) timer_.start();
}

void EditorRecording::settle() {
    timer_.stop();
    journal_.setInfo(currentInfo_());
    while (journal_.step()) {
    }
}

}  // namespace recovery
