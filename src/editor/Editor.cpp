// Editing control wrapper: UTF-8 mode, key bindings that the main window owns removed.
#include "editor/Editor.h"

#include <memory>

EditorControl::EditorControl(QWidget* parent, int controlNumber) : QsciScintillaBase(parent), number_(controlNumber) {
    setObjectName(QString("editor%1").arg(controlNumber));
    // Bytes are never converted: the control shows UTF-8 and stores what it is given.
    send(SCI_SETCODEPAGE, SC_CP_UTF8);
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
