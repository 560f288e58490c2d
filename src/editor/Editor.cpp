// SPDX-License-Identifier: GPL-3.0-or-later
// Editing control wrapper: large-text documents in UTF-8 mode, its text for assistive technology, its styling buffer.
#include "editor/Editor.h"

#include <memory>

#include "editor/AccessibleText.h"
#include "editor/EditorAccessible.h"

namespace editor {

EditorControl::EditorControl(QWidget* parent, int controlNumber) : QsciScintillaBase(parent), number_(controlNumber) {
    setObjectName(QString("editor%1").arg(controlNumber));
    // The control's first document counts positions and line starts in 32 bits,
    // which goes wrong past 2 GiB; a document made with large-text support does not.
    const long doc = send(SCI_CREATEDOCUMENT, 0, SC_DOCUMENTOPTION_TEXT_LARGE);
    send(SCI_SETDOCPOINTER, 0, doc);
    send(SCI_RELEASEDOCUMENT, 0, doc);  // the control now holds the only reference
    // Bytes are never converted: the control shows UTF-8 and stores what it is given.
    send(SCI_SETCODEPAGE, SC_CP_UTF8);
    access_ = std::make_unique<editor::AccessibleText>(*this);
    editor::describeForAssistiveTechnology(*this);
}

EditorControl::~EditorControl() = default;

unsigned char* EditorControl::styleBuffer() {
    // Made on the first styling request: a control that is never styled as HTML never needs it.
    if (!styles_) styles_ = std::make_unique<unsigned char[]>(styleChunk);
    return styles_.get();
}

std::string_view EditorControl::textView() const {
    const long length = send(SCI_GETLENGTH);
    const char* p = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    if (!p || length <= 0) return {};
    return {p, static_cast<std::size_t>(length)};
}

bool editorControlWorks() {
    auto probe = std::make_unique<QsciScintillaBase>();
    probe->SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, "ok");
    return probe->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) == 2;
}

}  // namespace editor
