// SPDX-License-Identifier: GPL-3.0-or-later
// Editor look and the container lexer that colours HTML.
#include "editor/EditorSetup.h"

#include <QFontDatabase>

#include "common/QtText.h"

#include "editor/Colouring.h"
#include "editor/Editor.h"
#include "editor/HtmlStyler.h"

namespace editor {

std::string shownFontFamily(const std::string& stored) {
    if (QFontDatabase::hasFamily(common::qttext::toQString(stored))) return stored;
    return common::qttext::toBytes(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
}

void setupEditor(EditorControl& c, const framework::EditorSettings& s) {
    c.send(QsciScintillaBase::SCI_SETLEXER, QsciScintillaBase::SCLEX_CONTAINER);
    const std::string family = shownFontFamily(s.fontName);
    c.sendPointer(QsciScintillaBase::SCI_STYLESETFONT, QsciScintillaBase::STYLE_DEFAULT, family.c_str());
    c.send(QsciScintillaBase::SCI_STYLESETSIZE, QsciScintillaBase::STYLE_DEFAULT, s.fontSize);
    c.send(QsciScintillaBase::SCI_STYLESETBACK, QsciScintillaBase::STYLE_DEFAULT, s.backColour);
    c.send(QsciScintillaBase::SCI_STYLECLEARALL);
    c.send(QsciScintillaBase::SCI_SETCARETLINEBACK, static_cast<unsigned long>(s.caretLineColour));
    c.send(QsciScintillaBase::SCI_SETCARETLINEVISIBLE, 1);
    c.send(QsciScintillaBase::SCI_STYLESETFORE, htmlstyle::Comment, s.commentColour);
    c.send(QsciScintillaBase::SCI_STYLESETFORE, htmlstyle::Quote, s.quoteColour);
    c.send(QsciScintillaBase::SCI_STYLESETFORE, htmlstyle::QuoteEnd, s.quoteColour);
    c.send(QsciScintillaBase::SCI_STYLESETFORE, htmlstyle::Plain, s.textColour);
    c.send(QsciScintillaBase::SCI_STYLESETFORE, htmlstyle::Tag, s.tagColour);
    c.send(QsciScintillaBase::SCI_STYLESETFORE, htmlstyle::TagEnd, s.tagColour);
    c.send(QsciScintillaBase::SCI_SETVIEWWS, static_cast<unsigned long>(s.viewSpace));
    c.send(QsciScintillaBase::SCI_SETVIEWEOL, static_cast<unsigned long>(s.viewEol));
    c.send(QsciScintillaBase::SCI_SETWRAPMODE, static_cast<unsigned long>(s.lineWrap));
    // The layouts of the lines on screen are kept, not only the caret's: a long
    // line is laid out again only where it changes, which needs its layout
    // kept while the lines around it are drawn.
    c.send(QsciScintillaBase::SCI_SETLAYOUTCACHE, QsciScintillaBase::SC_CACHE_PAGE);
}

editor::Colouring& connectColouring(EditorControl& c, framework::IdleStep* idle) { return *new Colouring(c, idle); }

std::string lineText(const EditorControl& c, long line) {
    const long n = c.send(QsciScintillaBase::SCI_LINELENGTH, static_cast<unsigned long>(line));
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0) + 10, ' ');
    if (n > 0) c.SendScintilla(QsciScintillaBase::SCI_GETLINE, static_cast<unsigned long>(line), out.data());
    return out;
}

void setViewOption(EditorControl& c, ViewOption option, bool on) {
    const unsigned int message = option == ViewOption::Blanks     ? QsciScintillaBase::SCI_SETVIEWWS
                                 : option == ViewOption::LineEnds ? QsciScintillaBase::SCI_SETVIEWEOL
                                                                  : QsciScintillaBase::SCI_SETWRAPMODE;
    c.send(message, on ? 1 : 0);
}

void restyleAll(EditorControl& c) {
    // Moving the end of styled text back to 0 makes the control ask again for what it shows.
    c.send(QsciScintillaBase::SCI_STARTSTYLING, 0, 255);
    c.viewport()->update();
}

void clearKeyBinding(EditorControl& c, int key, int modifiers) {
    c.send(QsciScintillaBase::SCI_CLEARCMDKEY, static_cast<unsigned long>(key | (modifiers << 16)));
}

}  // namespace editor
