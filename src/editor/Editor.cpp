// Editing control wrapper: UTF-8 mode, a plain accessible interface while nobody listens, its styling buffer.
#include "editor/Editor.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <memory>

namespace {

// The control's own accessibility support turns every caret move and every
// inserted or deleted piece of text into a count of the characters from the
// start of the document: a quarter of a second per key press at the end of a
// 50 MB page. While no assistive technology listens, the control is described
// as a plain editable widget instead, and the control sends only the
// modification events someone listens to.
QAccessibleInterface* plainEditorAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("EditorControl") && object && object->isWidgetType() && !QAccessible::isActive())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
    return nullptr;
}

void describeForAssistiveTechnology(EditorControl& c) {
    static const bool installed = [] {
        QAccessible::installFactory(plainEditorAccessible);
        return true;
    }();
    (void)installed;
    // An event is delivered when any of its flags is in the mask (an insertion
    // also carries "performed by the user"), so the mask is cleared whole; a
    // listener adds the kinds it needs (recovery adds the "before" kinds, which
    // the accessibility support ignores).
    if (!QAccessible::isActive()) c.send(QsciScintillaBase::SCI_SETMODEVENTMASK, 0);
}

}  // namespace

EditorControl::EditorControl(QWidget* parent, int controlNumber) : QsciScintillaBase(parent), number_(controlNumber) {
    setObjectName(QString("editor%1").arg(controlNumber));
    // Bytes are never converted: the control shows UTF-8 and stores what it is given.
    send(SCI_SETCODEPAGE, SC_CP_UTF8);
    describeForAssistiveTechnology(*this);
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
