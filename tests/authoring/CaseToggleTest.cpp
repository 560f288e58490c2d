// SPDX-License-Identifier: GPL-3.0-or-later
// Switching "LCase Tags" and "LCase Files": the stored key, the question and the conversion.
#include "support/AuthoringFixture.h"

#include <QAction>

#include "app/MainWindow.h"
#include "common/IniFile.h"
#include "documents/Documents.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"

namespace authoring {

namespace {

// Toggles the two lower-case options against open pages and compares the number stored in the
// settings file, the check mark, the questions asked and the text of the pages. A dispatch flips
// the current state, so a test that needs a conversion starts with the option off, using setOption
// to get there. Answers are queued in prompter before the dispatch that asks, because the question
// is answered inside that call. Pages are activated by number, 13 for the first one opened and 14
// for the second, so the order of openFile calls matters.
const std::string doctype = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n";

// The repeated BODY, the spaces around the equals sign and the link to #Top are each a separate
// case for the conversion.
const std::string linkPage =
    "<BODY BACKGROUND=\"Img/One.GIF\">\n<BODY BACKGROUND=\"Img/Two.GIF\">\n<IMG SRC = \"Pics/A.GIF\">\n"
    "<A HREF=\"Page2.HTM\">Next</A> <A HREF=\"#Top\">Top</A>\n";
// Lowered are the first BACKGROUND, the SRC and the page link; the second BODY line and #Top keep
// their case, as do all tag and attribute names.
const std::string linkPageFilesLowered =
    "<BODY BACKGROUND=\"img/one.gif\">\n<BODY BACKGROUND=\"Img/Two.GIF\">\n<IMG SRC = \"pics/a.gif\">\n"
    "<A HREF=\"page2.htm\">Next</A> <A HREF=\"#Top\">Top</A>\n";

}  // namespace

// On documents without windows: the check marks are the command table's.
class CaseToggles : public testsupport::AuthoringOnDocuments {
protected:
    int stored(const char* key) const {
        // Reads the file afresh on each call, so it sees what was written to disk; the -1 keeps a
        // missing key apart from a stored 0.
        return common::ini::readIniFile(settings.settingsFile).number("Tags", key, -1);
    }
};

// With previews, and the menu's check marks.
class CaseTogglesInWindows : public testsupport::AuthoringTest {
protected:
    int stored(const char* key) const {
        return common::ini::readIniFile(settings.settingsFile).number("Tags", key, -1);
    }
    bool checked(int id) const { return window().action(id)->isChecked(); }
};

TEST_F(CaseToggles, OneDocumentIsConvertedWithoutAQuestion) {
    editor::EditorControl* ed =
        openFile("page.htm", doctype + "<TITLE>My Page</TITLE>\n<!-- Page Made With Orvel v3 -->");
    dispatch(framework::cmd::LowerCaseTags);
    // The quoted identifiers of the doctype keep their case while the words around them are
    // lowered. The words inside a comment are lowered like a tag, but the title's text between
    // tags is not.
    EXPECT_EQ(textOf(*ed), "<!doctype html public \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
                           "<title>My Page</title>\n<!-- page made with orvel v3 -->");
    EXPECT_TRUE(prompter.calls.empty());
    EXPECT_EQ(stored("TagCase"), 1);
    EXPECT_TRUE(checked(framework::cmd::LowerCaseTags));
    EXPECT_EQ(settings.tagCase, 1);
    EXPECT_TRUE(modified(record(13)));
    // One undo step takes the whole conversion back.
    ASSERT_TRUE(undo(*ed));
    EXPECT_EQ(textOf(*ed), doctype + "<TITLE>My Page</TITLE>\n<!-- Page Made With Orvel v3 -->");
    // A second undo finds nothing, which shows that the conversion was recorded as a single step.
    EXPECT_FALSE(undo(*ed));

    // Switching off writes the key and changes no text.
    dispatch(framework::cmd::LowerCaseTags);
    // Off is written as 0, not by removing the key, which would read back as -1 here.
    EXPECT_EQ(stored("TagCase"), 0);
    EXPECT_FALSE(checked(framework::cmd::LowerCaseTags));
    EXPECT_EQ(textOf(*ed), doctype + "<TITLE>My Page</TITLE>\n<!-- Page Made With Orvel v3 -->");
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(CaseToggles, FileNamesOnlyWhateverTheOtherOptionSays) {
    editor::EditorControl* ed = openFile("page.htm", linkPage);
    // setOption switches the option without converting: the tags are still upper case in the text
    // expected below.
    setOption(framework::cmd::LowerCaseTags, true);
    dispatch(framework::cmd::LowerCaseFiles);
    EXPECT_EQ(textOf(*ed), linkPageFilesLowered);
    EXPECT_EQ(stored("FileCase"), 1);

    // And the tags alone, with the file-name option on.
    setText(*ed, linkPage);
    // The option must be off again first, or the dispatch would switch it off and convert nothing.
    setOption(framework::cmd::LowerCaseTags, false);
    dispatch(framework::cmd::LowerCaseTags);
    EXPECT_EQ(textOf(*ed), "<body background=\"Img/One.GIF\">\n<body background=\"Img/Two.GIF\">\n"
                           "<img src = \"Pics/A.GIF\">\n<a href=\"Page2.HTM\">Next</a> <a href=\"#Top\">Top</a>\n");
}

TEST_F(CaseTogglesInWindows, TheAnswerChoosesWhichDocumentsAreConverted) {
    const struct {
        const char* name;
        framework::Answer answer;
        // Help does not answer the question, so it can be pressed several times before the real
        // answer.
        int helpPresses;
        bool first, second;  // converted
    } rows[] = {
        {"Yes", framework::Answer::Yes, 1, true, true},
        {"No", framework::Answer::No, 0, false, true},
        {"Cancel", framework::Answer::Cancel, 2, false, false},
    };
    editor::EditorControl* first = openFile("one.htm", linkPage);
    editor::EditorControl* second = openFile("two.htm", linkPage);
    const int preview = addPreview();
    for (const auto& r : rows) {
        setText(*first, linkPage);
        setText(*second, linkPage);
        // The row before left the option on, even after Cancel, and a dispatch from there would
        // ask nothing.
        setOption(framework::cmd::LowerCaseFiles, false);
        // Makes the second page active, which is why No converts that one and leaves the first.
        activate(14);
        prompter.calls.clear();
        help.topics.clear();
        prompter.answers.push_back({r.answer, r.helpPresses});
        dispatch(framework::cmd::LowerCaseFiles);

        ASSERT_EQ(prompter.calls.size(), 1u) << r.name;
        const testsupport::PromptCall& q = prompter.calls[0];
        EXPECT_EQ(q.title, "Lower Case FileNames") << r.name;
        EXPECT_EQ(q.text, "Do you wish to apply this setting to all windows?") << r.name;
        EXPECT_EQ(q.icon, framework::MessageIcon::Question) << r.name;
        EXPECT_EQ(q.buttons, framework::MessageButtons::YesNoCancel) << r.name;
        EXPECT_TRUE(q.hasHelp) << r.name;
        // Builds one "#TagMenu" for each press: an empty list for No, two entries for Cancel.
        EXPECT_EQ(help.topics, std::vector<std::string>(static_cast<std::size_t>(r.helpPresses), "#TagMenu")) << r.name;
        EXPECT_EQ(textOf(*first), r.first ? linkPageFilesLowered : linkPage) << r.name;
        EXPECT_EQ(textOf(*second), r.second ? linkPageFilesLowered : linkPage) << r.name;
        EXPECT_NE(windows().preview(preview), nullptr) << r.name;
        // Cancel skips only the conversion: the option is on.
        EXPECT_TRUE(checked(framework::cmd::LowerCaseFiles)) << r.name;
        EXPECT_EQ(stored("FileCase"), 1) << r.name;
    }
}

TEST_F(CaseToggles, CancelLeavesTheOptionOnForLaterInsertions) {
    editor::EditorControl* ed = openFile("one.htm", "x");
    openFile("two.htm", "<P>Kept</P>");
    prompter.answers.push_back({framework::Answer::Cancel, 0});
    dispatch(framework::cmd::LowerCaseTags);
    EXPECT_EQ(prompter.last().title, "Lower Case Tags");
    EXPECT_EQ(textOf(*activeEditor()), "<P>Kept</P>");
    activate(13);
    // Puts the caret behind the x, so the inserted pair shows in lower case that the option is on
    // after Cancel.
    select(*ed, 1, 1);
    dispatch(framework::cmd::BoldText);
    EXPECT_EQ(textOf(*ed), "x<b></b>");
}

TEST_F(CaseTogglesInWindows, APreviewCountsAsAWindowForAskingOnly) {
    editor::EditorControl* ed = openFile("page.htm", "<P>A</P>");
    const int preview = addPreview();
    activate(13);
    prompter.answers.push_back({framework::Answer::Yes, 0});
    dispatch(framework::cmd::LowerCaseTags);
    EXPECT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(textOf(*ed), "<p>A</p>");

    // With the preview active, No converts nothing: a preview has no text.
    setOption(framework::cmd::LowerCaseTags, false);
    setText(*ed, "<P>A</P>");
    // No applies to the active window alone, so the page behind the preview must stay as it is.
    activate(preview);
    prompter.answers.push_back({framework::Answer::No, 0});
    dispatch(framework::cmd::LowerCaseTags);
    EXPECT_EQ(prompter.calls.size(), 2u);
    EXPECT_EQ(textOf(*ed), "<P>A</P>");
}

TEST_F(CaseToggles, SwitchingOffAndOnAgainAsksAndConvertsAgain) {
    editor::EditorControl* ed = openFile("one.htm", "<P>A</P>");
    openFile("two.htm", "");
    // The page opened last is active, and No would convert that empty one instead.
    activate(13);
    prompter.answers.push_back({framework::Answer::No, 0});
    dispatch(framework::cmd::LowerCaseTags);
    EXPECT_EQ(textOf(*ed), "<p>A</p>");
    dispatch(framework::cmd::LowerCaseTags);  // off: no question
    EXPECT_EQ(prompter.calls.size(), 1u);
    // Mixes a lowered tag with a new upper-case one to show that the second run converts the text
    // as it is now.
    setText(*ed, "<p>A</p><B>B</B>");
    prompter.answers.push_back({framework::Answer::No, 0});
    dispatch(framework::cmd::LowerCaseTags);
    EXPECT_EQ(prompter.calls.size(), 2u);
    EXPECT_EQ(textOf(*ed), "<p>A</p><b>B</b>");
}

TEST_F(CaseToggles, WithoutAWindowOnlyTheOptionChanges) {
    for (const auto& [id, key] :
         {std::pair{framework::cmd::LowerCaseTags, "TagCase"}, std::pair{framework::cmd::LowerCaseFiles, "FileCase"}}) {
        dispatch(id);
        EXPECT_TRUE(checked(id)) << key;
        EXPECT_EQ(stored(key), 1) << key;
        dispatch(id);
        EXPECT_FALSE(checked(id)) << key;
        EXPECT_EQ(stored(key), 0) << key;
    }
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(CaseTogglesInWindows, MenuTriggerTogglesOnce) {
    QAction* a = window().action(framework::cmd::LowerCaseFiles);
    // A checkable QAction flips its own mark when triggered, so a handler that flipped it once
    // more would leave the mark and the stored key at odds.
    a->trigger();
    EXPECT_TRUE(a->isChecked());
    EXPECT_EQ(stored("FileCase"), 1);
    a->trigger();
    EXPECT_FALSE(a->isChecked());
    EXPECT_EQ(stored("FileCase"), 0);
}

}  // namespace authoring
