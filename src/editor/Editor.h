// SPDX-License-Identifier: GPL-3.0-or-later
// The editing control of a document window.
#pragma once

#include <Qsci/qsciscintillabase.h>

#include <memory>
#include <string_view>

#include "common/Charsets.h"

namespace editor {
class AccessibleText;
}

namespace editor {

class EditorControl : public QsciScintillaBase {
    Q_OBJECT
public:
    EditorControl(QWidget* parent, int controlNumber);
    ~EditorControl() override;

    int number() const { return number_; }

    long send(unsigned int msg, unsigned long wParam = 0, long lParam = 0) const {
        return static_cast<long>(SendScintilla(msg, wParam, lParam));
    }
    long sendPointer(unsigned int msg, unsigned long wParam, const void* data) const {
        return static_cast<long>(SendScintilla(msg, wParam, static_cast<const char*>(data)));
    }

    // The whole text without a copy (the control closes its gap for it); valid
    // until the next change.
    std::string_view textView() const;

    // The character set the bytes are shown, typed, pasted and read out in.
    common::Charset charset() const { return charset_; }
    // Shows the same bytes in another set: UTF-8 in the control's Unicode
    // mode, a single-byte set in its single-byte mode (code page 0, every
    // style given the set), where a byte the set leaves undefined shows as
    // its value ("x81") and a control character as its name. The text does
    // not change.
    void setCharset(common::Charset set);

    // Whether the text is coloured as HTML; otherwise it is plain text.
    bool colouredAsHtml() const { return html_; }
    void setColouredAsHtml(bool on) { html_ = on; }
    // Whether the control answers its own requests for styling at all; off for
    // a control that is not yet or no longer part of a document window.
    bool colouring() const { return colouring_; }
    void setColouring(bool on) { colouring_ = on; }

    // The control's own buffer for the styles of one chunk of a styling request.
    static constexpr std::size_t styleChunk = 64 * 1024;
    unsigned char* styleBuffer();

    // The text as assistive technology reads it.
    editor::AccessibleText& accessibleText() const { return *access_; }

private:
    int number_;
    common::Charset charset_ = common::Charset::Utf8;
    bool html_ = false;
    bool colouring_ = false;
    std::unique_ptr<unsigned char[]> styles_;
    std::unique_ptr<editor::AccessibleText> access_;
};

// Whether an editing control can be made and answers a message; start-up refuses
// to go on without one.
bool editorControlWorks();

}  // namespace editor
