// SPDX-License-Identifier: GPL-3.0-or-later
// Editor set-up and HTML colouring inside the real editing control.
#include <QMdiSubWindow>
#include <vector>

#include "documents/Documents.h"
#include "editor/Editor.h"
#include "editor/EditorSetup.h"
#include "editor/HtmlStyler.h"
#include "framework/CommandTable.h"
#include "support/OrvelFixture.h"

namespace editor {

namespace {

// Runs the editor set-up and the HTML colouring in a live control and reads the outcome back
// through Scintilla messages. The colouring tests ask for the whole document to be styled and then
// turn the style of each byte into a digit, so that a page and its colours can be compared as two
// strings of equal length. In those strings 0 is plain text, 1 a comment, 2 a tag, 3 the end of a
// tag, 4 a quoted value and 5 its closing quote. Styles must be requested again after an edit or a
// change of name, before they are read.
std::string stylesOf(const EditorControl& ed) {
    const long n = ed.send(QsciScintillaBase::SCI_GETLENGTH);
    std::string out;
    // Adding '0' gives a readable digit only for styles up to 9, which covers the HTML styles 0 to
    // 5.
    for (long i = 0; i < n; ++i)
        out +=
            static_cast<char>('0' + (ed.send(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(i)) & 0xFF));
    return out;
}

// The range from 0 to -1 means the whole document. With the container lexer the control does not
// style by itself but asks the application to, so this drives the editor's own styler.
void colourise(EditorControl& ed) { ed.send(QsciScintillaBase::SCI_COLOURISE, 0, -1); }

}  // namespace

class EditorTest : public testsupport::OrvelFixture {
protected:
    void SetUp() override {
        testsupport::OrvelFixture::SetUp();
        ASSERT_TRUE(startOrvel());
    }
    // The extension in `name` matters: the tests rely on .htm being coloured and .txt not.
    EditorControl& open(const std::string& name, const std::string& bytes) {
        testsupport::writeBytes(folder.path() + name, bytes);
        EXPECT_TRUE(documents().openDocument(folder.path() + name));
        return *activeEditor();
    }
};

TEST_F(EditorTest, HtmlDocumentsAreColouredAndTextDocumentsAreNot) {
    const std::string page = "<A HREF=\"x\">go</A> \"q\"\r\n<!-- c -->t";
    EditorControl& html = open("p.htm", page);
    colourise(html);
    EXPECT_EQ(stylesOf(html), "22222222445300222300000021111111130");
    EditorControl& text = open("p.txt", page);
    colourise(text);
    EXPECT_EQ(stylesOf(text), std::string(page.size(), '0'));
}

// A request larger than the styling buffer is styled in 64 KiB chunks; the state
// reached at the end of one chunk goes on in the next (a comment or a quoted
// value opened before the boundary). Each control has its own buffer, so two
// documents styled in turn do not disturb each other.
TEST_F(EditorTest, StylingAcrossTheChunkBoundaryCarriesTheStateOn) {
    const std::size_t chunk = EditorControl::styleChunk;
    const struct {
        const char* name;
        std::string opening;  // ends just before the boundary
    } rows[] = {
        {"comment", "<!"},
        {"quoted value", "<A HREF=\""},
        {"tag", "<TABLE"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Leaves the opening one byte short of the boundary. For "<!" and a chunk of 65536 there
        // are 65533 x's, the opening sits at 65533 and 65534, and the first y is the last byte of
        // the chunk.
        std::string page(chunk - r.opening.size() - 1, 'x');
        page += r.opening;
        // The y's carry the open state over the first boundary, and the z's are long enough to put
        // a second boundary into the page before the last tag.
        page += std::string(300, 'y') + "\">" + std::string(chunk + 500, 'z') + "<B>end";
        EditorControl& ed = open("big.htm", page);
        EditorControl& other = open("other.htm", "<I>" + std::string(chunk, 'q') + "</I>");
        colourise(ed);
        colourise(other);
        std::vector<unsigned char> expected(page.size());
        // The expected styles come from one pass over the whole page, with no chunks and so no
        // state to hand over.
        htmlstyle::styleRange(page.data(), page.size(), htmlstyle::Plain, expected.data());
        const std::string styles = stylesOf(ed);
        ASSERT_EQ(styles.size(), expected.size());
        std::size_t firstWrong = std::string::npos;
        // Looks for the first difference only, so that a failure prints one index instead of two
        // strings of over 130,000 digits.
        for (std::size_t i = 0; i < expected.size() && firstWrong == std::string::npos; ++i)
            if (styles[i] != static_cast<char>('0' + expected[i])) firstWrong = i;
        EXPECT_EQ(firstWrong, std::string::npos) << "the first wrong style, the boundary being at " << chunk;
        // Makes sure the page really tests the boundary: were this byte plain, no state would have
        // been carried across it.
        EXPECT_NE(styles[chunk], '0') << "the state opened before the boundary goes on after it";
        // The next row opens the same file names again. `ed` and `other` must not be used after
        // this.
        documents().closeAllDocuments();
        testsupport::settle();
    }
}

TEST_F(EditorTest, EditingInsideAValueRestylesFromItsLineInTheCarriedState) {
    EditorControl& ed = open("p.htm", "<A HREF=\"a\r\nbc\">t\r\nrest");
    colourise(ed);
    EXPECT_EQ(stylesOf(ed), "22222222444444530000000");
    // Typing a quote inside the value on line 1 closes it there.
    ed.send(QsciScintillaBase::SCI_GOTOPOS, 13);
    // Position 13 lies between b and c on the second line, inside a value that was opened on the
    // first.
    ed.sendPointer(QsciScintillaBase::SCI_REPLACESEL, 0, "\"");
    // Only the edited line onward waits for styling; it resumes in the quoted state.
    EXPECT_LE(ed.send(QsciScintillaBase::SCI_GETENDSTYLED), 13);
    colourise(ed);
    EXPECT_EQ(textOf(ed), "<A HREF=\"a\r\nb\"c\">t\r\nrest");
    // The typed quote at 13 now closes the value (5), c falls back to the tag (2), the old closing
    // quote opens a new value (4) and ">" still ends the tag (3).
    EXPECT_EQ(stylesOf(ed), "222222224444452430000000");
}

TEST_F(EditorTest, ABytePastANulStillGetsStyled) {
    // The explicit length keeps the bytes after the NUL; built from the literal alone, the string
    // would be just "a".
    EditorControl& ed = open("n.htm", std::string("a\0<b>", 5));
    colourise(ed);
    EXPECT_EQ(stylesOf(ed), "00223");
}

TEST_F(EditorTest, SavingUnderAnHtmlNameTurnsColouringOn) {
    documents().newDocument();
    EditorControl& ed = *activeEditor();
    setText(ed, "<B>x</B>");
    colourise(ed);
    EXPECT_EQ(stylesOf(ed), "00000000");
    // The untitled document needs a name when saved; this queues the answer, so it has to come
    // before the command is dispatched.
    prompter.files.push_back(folder.path() + "x.htm");
    dispatch(framework::cmd::Save);
    colourise(ed);
    EXPECT_EQ(stylesOf(ed), "22302223");
}

TEST_F(EditorTest, SetupAppliesTheSettings) {
    // The settings must be in place before the document is made, since its editor is set up from
    // them. The colours all differ, so a mix-up between two of them shows.
    settings.editor.tagColour = 0x123456;
    settings.editor.commentColour = 0x654321;
    settings.editor.quoteColour = 0x0000AA;
    settings.editor.textColour = 0x010101;
    settings.editor.backColour = 0x202020;
    settings.editor.caretLineColour = 0x303030;
    settings.editor.fontSize = 11;
    settings.editor.viewSpace = 1;
    settings.editor.viewEol = 1;
    settings.editor.lineWrap = 1;
    documents().newDocument();
    const EditorControl& ed = *activeEditor();
    auto fore = [&](int style) {
        return ed.send(QsciScintillaBase::SCI_STYLEGETFORE, static_cast<unsigned long>(style));
    };
    EXPECT_EQ(fore(0), 0x010101);
    EXPECT_EQ(fore(1), 0x654321);
    EXPECT_EQ(fore(2), 0x123456);
    // A tag and its end have separate styles for the state machine's sake but share one colour, as
    // do a value and its closing quote.
    EXPECT_EQ(fore(3), 0x123456);
    EXPECT_EQ(fore(4), 0x0000AA);
    EXPECT_EQ(fore(5), 0x0000AA);
    // 32 is Scintilla's default style, which also paints the area without text.
    for (int style : {0, 1, 2, 3, 4, 5, 32}) {
        EXPECT_EQ(ed.send(QsciScintillaBase::SCI_STYLEGETBACK, static_cast<unsigned long>(style)), 0x202020);
        EXPECT_EQ(ed.send(QsciScintillaBase::SCI_STYLEGETSIZE, static_cast<unsigned long>(style)), 11);
    }
    EXPECT_EQ(ed.send(QsciScintillaBase::SCI_GETCARETLINEBACK), 0x303030);
    EXPECT_EQ(ed.send(QsciScintillaBase::SCI_GETCARETLINEVISIBLE), 1);
    EXPECT_EQ(ed.send(QsciScintillaBase::SCI_GETVIEWWS), 1);
    EXPECT_EQ(ed.send(QsciScintillaBase::SCI_GETVIEWEOL), 1);
    EXPECT_EQ(ed.send(QsciScintillaBase::SCI_GETWRAPMODE), 1);
    EXPECT_EQ(ed.send(QsciScintillaBase::SCI_GETLEXER), QsciScintillaBase::SCLEX_CONTAINER);
    EXPECT_EQ(ed.send(QsciScintillaBase::SCI_GETCODEPAGE), QsciScintillaBase::SC_CP_UTF8);
}

TEST_F(EditorTest, LineTextAddsTenBlanks) {
    EditorControl& ed = open("l.txt", "abc\r\nxy\nlast");
    EXPECT_EQ(editor::lineText(ed, 0), "abc\r\n          ");
    EXPECT_EQ(editor::lineText(ed, 1), "xy\n          ");
    EXPECT_EQ(editor::lineText(ed, 2), "last          ");
    EXPECT_EQ(editor::lineText(ed, 3), "          ");
}

TEST_F(EditorTest, OpenedFileStartsAtTheTopWithNoUndoStep) {
    EditorControl& ed = open("u.txt", "line one\nline two\n");
    EXPECT_EQ(ed.send(QsciScintillaBase::SCI_GETCURRENTPOS), 0);
    // If loading counted as an edit, the first undo in a freshly opened file would empty it.
    EXPECT_EQ(ed.send(QsciScintillaBase::SCI_CANUNDO), 0);
    EXPECT_EQ(ed.send(QsciScintillaBase::SCI_GETMODIFY), 0);
}

}  // namespace editor
