// SPDX-License-Identifier: GPL-3.0-or-later
// The page frame and the Tags menu commands on documents with the real editing control.
#include "support/AuthoringFixture.h"

#include <QAction>

#include "app/MainWindow.h"
#include "authoring/PageEditing.h"
#include "authoring/TagText.h"
#include "documents/Documents.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"

namespace authoring {

using namespace std::string_literals;

namespace {

// The expected page is built from the same head and tail functions the commands use, so these
// tests check where the text and tags land, not the wording of the frame.
std::string framed(const std::string& title, const std::string& text) {
    return authoring::pageHead(title) + text + std::string(authoring::pageTail());
}

}  // namespace

// On documents without windows.
class TagCommands : public testsupport::AuthoringOnDocuments {};
// What involves windows: their titles, a preview.
class TagCommandsInWindows : public testsupport::AuthoringTest {};

// One command does two things here: it asks for a title and frames the text as a page, then
// inserts its tags at the caret, which has moved along with the text.
TEST_F(TagCommandsInWindows, FirstCommandOnPlainTextMakesItAPage) {
    editor::EditorControl* ed = newText("Hello World");
    select(*ed, 0, 5);  // the selection is lost; the caret at 5 keeps its place
    prompter.texts.push_back("My Page");
    dispatch(framework::cmd::BoldText);

    const std::size_t head = authoring::pageHead("My Page").size();
    EXPECT_EQ(textOf(*ed), framed("My Page", "Hello<B></B> World"));
    // The caret ends after the head, the 5 letters of "Hello" and the 7 characters of "<B></B>".
    EXPECT_EQ(caret(*ed), static_cast<long>(head + 5 + 7));
    const testsupport::PromptCall& ask = prompter.calls.at(0);
    EXPECT_EQ(ask.kind, "text");
    EXPECT_EQ(ask.title, "Drumlo Orvel 3");
    EXPECT_EQ(ask.text, "To make this file HTML compliant,\nI need a page title");
    EXPECT_EQ(ask.preset, "My Title Page");
    // The document opened first is reached as 13, here and in the tests below.
    const documents::Document& r = record(13);
    EXPECT_EQ(r.kind(), documents::DocumentKind::Html);
    EXPECT_TRUE(modified(r));
    EXPECT_EQ(r.fileName(), programFile("Untitled.htm"));
    EXPECT_EQ(windowTitle(13), "Untitled.htm");
    // The new .htm name exists only in the record and the window title; framing a page writes
    // nothing to disk.
    EXPECT_FALSE(testsupport::fileExists(programFile("Untitled.htm")));
    EXPECT_TRUE(prompter.unscripted().empty());

    // Now a page: no second question.
    dispatch(framework::cmd::Line);
    EXPECT_EQ(prompter.calls.size(), 1u);
}

// No answer at all and an empty title both count as a refusal: no frame, no tag, no new name, and
// the document stays unmodified plain text.
TEST_F(TagCommandsInWindows, RefusedTitleChangesNothing) {
    for (const std::optional<std::string>& answer : {std::optional<std::string>(), std::optional<std::string>("")}) {
        editor::EditorControl* ed = newText("Plain");
        // Each pass opens another document, so the number is read from the active child instead of
        // being fixed at 13.
        const int window = activeChild();
        prompter.texts.push_back(answer);
        dispatch(framework::cmd::BoldText);
        EXPECT_EQ(textOf(*ed), "Plain");
        EXPECT_EQ(record(window).kind(), documents::DocumentKind::Text);
        EXPECT_FALSE(modified(record(window)));
        EXPECT_EQ(record(window).fileName(), programFile("Untitled.txt"));
        EXPECT_EQ(windowTitle(window), "Untitled.txt");
    }
}

// The .txt ending is matched whatever its letter case and becomes .htm, while .text is left alone.
// Only the record is renamed: the old file keeps its bytes.
TEST_F(TagCommandsInWindows, OnlyTxtNamesChangeAndTheFileOnDiskStays) {
    const struct {
        const char* file;
        const char* renamed;
    } rows[] = {
        {"notes.TXT", "notes.htm"},
        {"draft.txt", "draft.htm"},
        {"readme.text", "readme.text"},
    };
    for (const auto& r : rows) {
        openFile(r.file, "abc");
        const int window = activeChild();
        prompter.texts.push_back("T");
        dispatch(framework::cmd::Line);
        EXPECT_EQ(record(window).fileName(), programFile(r.renamed)) << r.file;
        EXPECT_EQ(windowTitle(window), r.renamed) << r.file;
        EXPECT_EQ(testsupport::readBytes(programFile(r.file)), "abc") << r.file;
        // For readme.text both names are the same and that file does exist, so the check that no
        // renamed file appeared would fail there.
        if (std::string(r.file) != r.renamed) {
            EXPECT_FALSE(testsupport::fileExists(programFile(r.renamed))) << r.file;
        }
    }
}

TEST_F(TagCommandsInWindows, NothingHappensWithoutADocument) {
    dispatch(framework::cmd::BoldText);
    dispatch(framework::cmd::InsertColourTag);
    EXPECT_TRUE(prompter.calls.empty());

    editor::EditorControl* ed = newText("Plain");
    // The preview becomes the active child while the text document stays open behind it. The
    // commands must not fall back to that document, which would ask for a title and change it.
    const int preview = addPreview();
    ASSERT_EQ(activeChild(), preview);
    for (int id : {framework::cmd::BoldText, framework::cmd::Line, framework::cmd::TagFont,
                   framework::cmd::DefaultHeading, framework::cmd::BlankPage})
        dispatch(id);
    EXPECT_TRUE(prompter.calls.empty());
    EXPECT_EQ(textOf(*ed), "Plain");
    EXPECT_FALSE(modified(record(13)));
}

// Brackets around the selection show that nothing outside it is touched. Lower case applies to
// tags and entities, not to the text between them; a comment counts as one tag, so there "Sel"
// turns into "sel" as well.
TEST_F(TagCommands, EachTagCommandOnASelection) {
    const struct {
        int id;
        const char* upper;
        const char* lowered;  // with LCase Tags on
    } rows[] = {
        {framework::cmd::InsertLineBreak, "[<BR>]", "[<br>]"},
        {framework::cmd::Paragraph, "[<P>Sel</P>]", "[<p>Sel</p>]"},
        {framework::cmd::InsertComments, "[<!-- Sel -->]", "[<!-- sel -->]"},
        {framework::cmd::InsertCode, "[<PRE>Sel</PRE>]", "[<pre>Sel</pre>]"},
        {framework::cmd::BoldText, "[<B>Sel</B>]", "[<b>Sel</b>]"},
        {framework::cmd::UnderlineText, "[<U>Sel</U>]", "[<u>Sel</u>]"},
        {framework::cmd::ItalicText, "[<I>Sel</I>]", "[<i>Sel</i>]"},
        {framework::cmd::CenterText, "[<CENTER>Sel</CENTER>]", "[<center>Sel</center>]"},
        {framework::cmd::Line, "[<HR>]", "[<hr>]"},
        {framework::cmd::ForceInsertSpace, "[&NBSP;&NBSP;&NBSP;&NBSP;]", "[&nbsp;&nbsp;&nbsp;&nbsp;]"},
        {framework::cmd::GreaterTag, "[&GT;]", "[&gt;]"},
        {framework::cmd::LesserTag, "[&LT;]", "[&lt;]"},
        {framework::cmd::QuoteTag, "[&QUOT;]", "[&quot;]"},
        {framework::cmd::AmpersandTag, "[&AMP;]", "[&amp;]"},
    };
    editor::EditorControl* ed = openFile("page.htm", "[Sel]");
    for (const bool lower : {false, true}) {
        setOption(framework::cmd::LowerCaseTags, lower);
        for (const auto& r : rows) {
            setText(*ed, "[Sel]");
            select(*ed, 1, 4);
            // Setting the text may itself mark the document as changed, so the mark is cleared
            // first; the later check then proves that the command set it.
            record(13).markSaved();
            dispatch(r.id);
            const std::string expected = lower ? r.lowered : r.upper;
            EXPECT_EQ(textOf(*ed), expected) << r.id;
            // The caret stands just before the closing bracket: "[<BR>]" has 6 characters, so it
            // is at 5.
            EXPECT_EQ(caret(*ed), static_cast<long>(expected.size() - 1)) << r.id;
            EXPECT_TRUE(modified(record(13))) << r.id;
            ASSERT_TRUE(undo(*ed));
            EXPECT_EQ(textOf(*ed), "[Sel]") << r.id;
        }
    }
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(TagCommands, WrapWithoutSelectionPutsTheCaretAfterTheClosingTag) {
    editor::EditorControl* ed = openFile("page.htm", "ab");
    select(*ed, 1, 1);
    dispatch(framework::cmd::BoldText);
    EXPECT_EQ(textOf(*ed), "a<B></B>b");
    // From 1, the 7 characters of "<B></B>" bring the caret to 8, behind the closing tag and not
    // between the two.
    EXPECT_EQ(caret(*ed), 8);
}

TEST_F(TagCommands, HeadingsRememberTheLastLevelAndMoveTheCheckMark) {
    // Joins the names of all checked levels, so a result of "H3" also proves that the previous
    // mark was removed.
    auto checkedHeadings = [this] {
        std::string out;
        for (int id = framework::cmd::H1; id <= framework::cmd::H6; ++id)
            if (checked(id)) out += "H" + std::to_string(id - framework::cmd::H1 + 1);
        return out;
    };
    editor::EditorControl* ed = openFile("page.htm", "");
    auto run = [&](int id) {
        setText(*ed, "");
        dispatch(id);
        return textOf(*ed);
    };
    EXPECT_EQ(checkedHeadings(), "");
    // Before a level has been chosen the default heading is H1, and using it sets no check mark.
    EXPECT_EQ(run(framework::cmd::DefaultHeading), "<H1></H1>");
    EXPECT_EQ(checkedHeadings(), "");
    EXPECT_EQ(run(framework::cmd::H1 + 2), "<H3></H3>");
    EXPECT_EQ(checkedHeadings(), "H3");
    EXPECT_EQ(run(framework::cmd::DefaultHeading), "<H3></H3>");
    EXPECT_EQ(checkedHeadings(), "H3");

    // Without a page the check mark moves but the level stays.
    newText("plain");
    // The refused title stops the insertion. The menu mark is already on H6 by then, but the
    // remembered level is still 3, as the default heading shows back on the first page.
    prompter.texts.push_back(std::nullopt);
    dispatch(framework::cmd::H6);
    EXPECT_EQ(checkedHeadings(), "H6");
    activate(13);
    EXPECT_EQ(run(framework::cmd::DefaultHeading), "<H3></H3>");

    setOption(framework::cmd::LowerCaseTags, true);
    EXPECT_EQ(run(framework::cmd::H1 + 1), "<h2></h2>");
    EXPECT_EQ(checkedHeadings(), "H2");
}

// Framing comes before the colour box, so cancelling the box drops only the tag.
TEST_F(TagCommands, ColourChooserStartsAtBlack) {
    editor::EditorControl* ed = newText("Sel");
    prompter.texts.push_back("T");
    prompter.colours.push_back(std::nullopt);
    dispatch(framework::cmd::InsertColourTag);
    // Cancelled: nothing inserted, but the new frame stays.
    EXPECT_EQ(textOf(*ed), framed("T", "Sel"));
    EXPECT_EQ(prompter.last().kind, "colour");
    EXPECT_EQ(prompter.last().text, "0");

    const std::size_t head = authoring::pageHead("T").size();
    // The text now starts behind the head, so "Sel" is selected again from there for the second
    // try.
    select(*ed, static_cast<long>(head), static_cast<long>(head + 3));
    // The chooser's number keeps red in its low byte and blue in its high byte, the reverse of the
    // tag: 0xFF0000 is written as #0000FF.
    prompter.colours.push_back(0xFF0000);  // pure blue
    dispatch(framework::cmd::InsertColourTag);
    EXPECT_EQ(textOf(*ed), framed("T", "<FONT COLOR = #0000FF>Sel</FONT>"));
    EXPECT_EQ(prompter.last().text, "0");
}

// The cancelled first try must leave the selection in place, because the second wraps the same
// "Sel" without selecting it again.
TEST_F(TagCommands, FontChooserStartsAtTheEditorFont) {
    editor::EditorControl* ed = openFile("page.htm", "Sel");
    select(*ed, 0, 3);
    prompter.fonts.push_back(std::nullopt);
    dispatch(framework::cmd::TagFont);
    EXPECT_EQ(textOf(*ed), "Sel");
    EXPECT_EQ(prompter.last().text, "Courier New|16|0");

    // Colour bytes are reversed here too: 0x0000FF comes out as FF0000.
    framework::FontChoice chosen{"DejaVu Sans", 11, 0x0000FF};
    chosen.italic = true;
    chosen.bold = true;
    prompter.fonts.push_back(chosen);
    dispatch(framework::cmd::TagFont);
    EXPECT_EQ(textOf(*ed), "<FONT STYLE=\"FONT-FAMILY:DejaVu Sans; FONT-SIZE:11; COLOR:FF0000; FONT-STYLE:ITALIC; "
                           "FONT-WEIGHT:BOLD; \">Sel</FONT>");
}

TEST_F(TagCommands, BytesAfterANulSurviveFrameAndWrap) {
    // The s suffix makes a std::string of the literal's full length; a plain literal would end at
    // the NUL.
    const std::string old = "a\0b\xFF<I>Q</I>\r\nend"s;
    editor::EditorControl* ed = newText(old);
    select(*ed, 0, 3);  // "a\0b"
    setOption(framework::cmd::LowerCaseTags, true);
    prompter.texts.push_back("T");
    ASSERT_TRUE(authoring::ensureHtmlPage(*services, 13));
    EXPECT_EQ(textOf(*ed), authoring::framePage("T", old, {true, false}).text);
    // Lower-casing changes letters but no lengths, so the size of the head still tells where the
    // old text begins. The 3 selected characters are "a", the NUL and "b".
    const long start = static_cast<long>(authoring::pageHead("T").size());
    select(*ed, start, start + 3);
    dispatch(framework::cmd::BoldText);
    EXPECT_EQ(textOf(*ed), authoring::framePage("T", "<b>a\0b</b>\xFF<i>Q</i>\r\nend"s, {true, false}).text);
}

// The frame is a single Undo step. The second Undo finds nothing, so neither the frame nor the
// document's first text left another step behind.
TEST_F(TagCommands, OneUndoRevertsThePageFrame) {
    editor::EditorControl* ed = newText("Some text");
    prompter.texts.push_back("T");
    ASSERT_TRUE(authoring::ensureHtmlPage(*services, 13));
    ASSERT_TRUE(undo(*ed));
    EXPECT_EQ(textOf(*ed), "Some text");
    EXPECT_FALSE(undo(*ed));
}

TEST_F(TagCommands, RelativePathFromTheCurrentDocument) {
    openFile("page.htm", "");
    const std::string folder = programFile("");
    // The folder ends in a slash, so the search starts one character before it: "/tmp/x/" gives
    // "/tmp/".
    const std::string parent = folder.substr(0, folder.rfind('/', folder.size() - 2) + 1);
    const documents::Document& page = *activeDocument();
    EXPECT_EQ(authoring::relativePath(page, folder + "img/a.gif"), "img/a.gif");
    EXPECT_EQ(authoring::relativePath(page, parent + "x.gif"), "../x.gif");
}

}  // namespace authoring
