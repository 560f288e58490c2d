// SPDX-License-Identifier: GPL-3.0-or-later
// Editing control wrapper: large-text documents in UTF-8 mode, its text for assistive technology, its styling buffer.
#include "editor/Editor.h"

#include <QString>
#include <memory>
#include <string>

#include "editor/AccessibleText.h"
#include "editor/EditorAccessible.h"

namespace editor {

namespace {

// The number the control knows a single-byte set by (the set's code page
// number, as Windows counts them; ISO-8859-n is 28590 + n).
int characterSetNumber(common::Charset set) {
    using C = common::Charset;
    const auto i = static_cast<int>(set);
    if (set >= C::Iso8859_1 && set <= C::Iso8859_11) return 28591 + (i - static_cast<int>(C::Iso8859_1));
    if (set >= C::Iso8859_13 && set <= C::Iso8859_16) return 28603 + (i - static_cast<int>(C::Iso8859_13));
    if (set >= C::Windows1250 && set <= C::Windows1258) return 1250 + (i - static_cast<int>(C::Windows1250));
    if (set == C::Koi8R) return 20866;
    if (set == C::Koi8U) return 21866;
    return QsciScintillaBase::SC_CHARSET_DEFAULT;
}

// The names the control shows control characters U+0080 to U+009F by.
const char* const c1Names[] = {
    "PAD", "HOP", "BPH", "NBH", "IND", "NEL", "SSA", "ESA", "HTS", "HTJ",  "VTS", "PLD", "PLU", "RI",  "SS2", "SS3",
    "DCS", "PU1", "PU2", "STS", "CCH", "MW",  "SPA", "EPA", "SOS", "SGCI", "SCI", "CSI", "ST",  "OSC", "PM",  "APC",
};

}  // namespace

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

void EditorControl::setCharset(common::Charset set) {
    if (set == charset_) return;
    charset_ = set;
    const int number = characterSetNumber(set);
    if (common::isSingleByte(set)) {
        const auto& characters = common::charsetCharacters(set);
        QString table(256, Qt::Uninitialized);
        for (int b = 0; b < 256; ++b) table[b] = QChar(characters[static_cast<std::size_t>(b)]);
        defineCharacterSet(number, table);
    }
    send(SCI_SETCODEPAGE, common::isSingleByte(set) ? 0 : static_cast<unsigned long>(SC_CP_UTF8));
    for (unsigned long style = 0; style <= STYLE_MAX; ++style) send(SCI_STYLESETCHARACTERSET, style, number);
    if (common::isSingleByte(set)) {
        for (int b = 0x80; b < 0x100; ++b) {
            const char byte[2] = {static_cast<char>(b), 0};
            const char16_t c = common::charsetCharacters(set)[static_cast<std::size_t>(b)];
            std::string shown;
            if (!common::definesByte(set, static_cast<unsigned char>(b))) {
                static const char hex[] = "0123456789ABCDEF";
                shown = std::string("x") + hex[b >> 4] + hex[b & 15];
            } else if (c >= 0x80 && c <= 0x9F) {
                shown = c1Names[c - 0x80];
            }
            if (shown.empty())
                SendScintilla(SCI_CLEARREPRESENTATION, byte, static_cast<const char*>(nullptr));
            else
                SendScintilla(SCI_SETREPRESENTATION, byte, shown.c_str());
        }
    }
    access_->charsetChanged();
}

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
