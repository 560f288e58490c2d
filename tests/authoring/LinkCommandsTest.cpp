// SPDX-License-Identifier: GPL-3.0-or-later
// The names' life with their documents, Jump to Target, and Help Page, Help Section and Help Contents.
#include "DialogDriver.h"
#include "authoring/LinkCommands.h"
#include "authoring/LinksDialog.h"
#include "authoring/PageNames.h"
#include "documents/Documents.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"
#include "support/AuthoringFixture.h"

namespace authoring {

using namespace dialogdriver;
using authoring::LinksDialog;
using Names = std::vector<std::string>;

// The scan and the commands on documents without windows, with the names in view.
class LinkScanOnDocuments : public testsupport::AuthoringOnDocuments {
protected:
    // The base class has to be set up first, because *commands and *services are dereferenced
    // right after it. Registering with this fixture's own names object lets a test read what a
    // scan stored without opening a dialog.
    void SetUp() override {
        testsupport::AuthoringOnDocuments::SetUp();
        authoring::registerLinkCommands(*commands, *services, names);
    }
    Names targetsOf(int window) const { return namesIn(names->targets, window); }
    Names linksOf(int window) const { return namesIn(names->links, window); }
    // Only the name of each entry is kept, in list order, so comparing with a Names value checks
    // the order and any duplicates too.
    static Names namesIn(const authoring::PageNameList& list, int window) {
        Names out;
        for (const authoring::PageNameEntry& e : list.entriesOf(window)) out.push_back(e.name);
        return out;
    }
    // Closes whichever document is active, so a test must first activate the one it means. There
    // has to be one, since the result is dereferenced.
    void closeActive() {
        documents->closeDocument(*activeDocument());
        testsupport::settle();
    }

    // Created with the fixture, before SetUp hands it to the commands. GoogleTest makes a new
    // fixture for each test, so names can't carry over from one test to another.
    std::shared_ptr<authoring::PageNames> names = std::make_shared<authoring::PageNames>();
};

// Names are stored under a window number, so each number is noted right after its document opens.
// Documents one and two both have a target "A", which shows that closing one removes entries by
// window and not by name.
TEST_F(LinkScanOnDocuments, NamesComeWithEachLoadAndGoWithTheirDocument) {
    openFile("one.htm", "<A NAME=\"A\"><A NAME=\"B\"><A HREF=\"#A\">");
    const int one = activeChild();
    openFile("two.htm", "<A NAME=\"A\">");
    const int two = activeChild();
    // Any kind of file is scanned, a new one is not.
    openFile("notes.txt", "<A NAME=\"InText\">");
    const int notes = activeChild();
    newText("<A NAME=\"Typed\">");
    const int typed = activeChild();
    EXPECT_EQ(targetsOf(one), (Names{"A", "B"}));
    EXPECT_EQ(linksOf(one), (Names{"A"}));
    EXPECT_EQ(targetsOf(two), (Names{"A"}));
    EXPECT_EQ(targetsOf(notes), (Names{"InText"}));
    EXPECT_EQ(targetsOf(typed), Names{});

    activate(one);
    closeActive();
    EXPECT_EQ(targetsOf(one), Names{}) << "closing one document drops its names";
    EXPECT_EQ(targetsOf(two), (Names{"A"})) << "and keeps the others'";

    prompter.answer(framework::Answer::No);  // the typed text is not saved
    ASSERT_TRUE(documents->closeAllDocuments());
    testsupport::settle();
    // The next document takes the first number again and must not inherit names.
    openFile("three.htm", "<P>no names</P>");
    // The checks below mean something only if the number really is reused. With a new number the
    // lists would be empty anyway, hence ASSERT and not EXPECT.
    ASSERT_EQ(activeChild(), one);
    EXPECT_EQ(targetsOf(one), Names{});
    EXPECT_EQ(linksOf(one), Names{});
}

// Checks the same names from the user's side, by reading the links dialog's lists. In the order
// returned by lists(), they are the links, the targets, the names made but not yet placed, and the
// targets that no link uses.
class LinkCommandsTest : public testsupport::AuthoringTest {
protected:
    // The four lists of the links dialog on the active document.
    std::vector<Names> lists() {
        // Filled by reference from inside the callback, so this depends on drive having run the
        // callback before it returns.
        std::vector<Names> out;
        drive<LinksDialog>([this] { dispatch(framework::cmd::PageLink); },
                           [&](LinksDialog* d) {
                               for (int n : {73, 74, 95, 97}) out.push_back(items(d, n));
                               click(d, 93);
                           });
        return out;
    }
    // A name made with the dialog's New button (75 link, 76 target).
    void newName(int button, const std::string& name) {
        drive<LinksDialog>([this] { dispatch(framework::cmd::PageLink); },
                           [&](LinksDialog* d) {
                               // The name is queued before the click because the button asks for
                               // it at once and the prompter answers from its queue.
                               prompter.texts.push_back(name);
                               click(d, button);
                               click(d, 93);
                           });
    }
};

TEST_F(LinkCommandsTest, NamesComeWithEachLoadAndGoWithTheirWindow) {
    openFile("one.htm", "<A NAME=\"A\"><A NAME=\"B\"><A HREF=\"#A\">");
    const int one = activeChild();
    openFile("two.htm", "<A NAME=\"A\">");
    const int two = activeChild();
    // Any kind of file is scanned.
    openFile("notes.txt", "<A NAME=\"InText\">");
    const int notes = activeChild();

    activate(one);
    dispatch(framework::cmd::Close);
    activate(two);
    EXPECT_EQ(lists(), (std::vector<Names>{{}, {"A"}, {}, {"A"}})) << "closing one window keeps the other's names";

    // This page has targets A and B but links only to A, so B alone appears in the fourth list.
    openFile("one.htm", "<A NAME=\"A\"><A NAME=\"B\"><A HREF=\"#A\">");
    EXPECT_EQ(lists(), (std::vector<Names>{{"A"}, {"A", "B"}, {}, {"B"}})) << "a new load scans afresh";

    activate(notes);
    // Opening the links dialog on a text file asks for a page title and frames the text as a page.
    // The title has to be waiting here, and the document counts as changed afterwards, which is
    // why a No is queued before everything is closed.
    prompter.texts.push_back("Notes");
    EXPECT_EQ(lists().at(1), (Names{"InText"}));

    prompter.answer(framework::Answer::No);  // the framed notes are not saved
    dispatch(framework::cmd::CloseAll);
    ASSERT_TRUE(documents().empty());
    // The next window takes the first number again and must not inherit names.
    openFile("three.htm", "<P>no names</P>");
    ASSERT_EQ(activeChild(), one);
    EXPECT_EQ(lists(), (std::vector<Names>{{}, {}, {}, {}}));
    // Shows that no question came up beyond those the test had queued answers for.
    EXPECT_TRUE(prompter.unscripted().empty());
}

// The intro is 52 bytes long: its link line takes 47 and "text" with its line end 5. A target on
// the next line is therefore expected at 52, the start of its line, even when it is the second tag
// there. Caret 44 lies inside the second link, yet the first link of the line decides. When no
// jump is possible the caret stays where it was.
TEST_F(LinkScanOnDocuments, JumpToTargetFollowsTheFirstLinkOfTheCaretLine) {
    const std::string intro = "<A HREF=\"#Intro\">go</A> <A HREF=\"#Other\">x</A>\ntext\n";
    const struct {
        const char* what;
        std::string text;
        long caret;
        long expected;
    } rows[] = {
        {"a prefix of a longer target", intro + "<A NAME=\"Introduction\"></A>\n", 3, 52},
        {"the caret anywhere on the line", intro + "<A NAME=\"Intro\"></A>\n", 44, 52},
        {"the second target of a line", intro + "<A NAME=\"Other\"></A><A NAME=\"Intro\"></A>\n", 0, 52},
        {"the target on the last line without a line end", intro + "z\n<a name=\"Intro\">", 0, 54},
        {"CR LF lines", "<A HREF=\"#End\">\r\n\r\n<A NAME=\"End\">\r\n", 2, 19},
        {"the link's line holds the target", "<A NAME=\"Self\"> <A HREF=\"#Self\">\n", 20, 0},
        {"a missing target", intro + "<A NAME=\"Outro\">\n", 5, 5},
        {"one line whose target is missing", "<A HREF=\"#Missing\">", 4, 4},
        {"no link on the caret's line", intro + "<A NAME=\"Intro\">\n", 48, 48},
        {"a link without its closing quote", "<A HREF=\"#Intro\n<A NAME=\"Intro\">\n", 1, 1},
        {"NUL bytes kept and passed", std::string("\0<A HREF=\"#N\">\n\0<A NAME=\"N\">", 28), 3, 15},
    };
    for (const auto& r : rows) {
        editor::EditorControl* ed = openFile("jump.htm", r.text);
        // An empty selection places the caret without marking text.
        select(*ed, r.caret, r.caret);
        dispatch(framework::cmd::JumpToTarget);
        EXPECT_EQ(caret(*ed), r.expected) << r.what;
        // A jump may move the caret but must leave every byte of the text alone.
        EXPECT_EQ(textOf(*ed), r.text) << r.what;
        closeActive();
    }
}

// The text has a valid link and target, and in a page the caret would go to 14, the start of the
// second line. Staying at 0 shows that the command did nothing in a text file.
TEST_F(LinkCommandsTest, JumpToTargetOnlyInPages) {
    const std::string text = "<A HREF=\"#T\">\n<A NAME=\"T\">\n";
    editor::EditorControl* ed = openFile("plain.txt", text);
    dispatch(framework::cmd::JumpToTarget);
    EXPECT_EQ(caret(*ed), 0);
    EXPECT_TRUE(prompter.calls.empty()) << "no page title is asked for";
    addPreview();
    dispatch(framework::cmd::JumpToTarget);
    EXPECT_TRUE(prompter.calls.empty());
}

// Help Contents writes one line per target, Help Section puts a fixed heading above those lines,
// and Help Page writes a heading and the full contents again for each target.
TEST_F(LinkCommandsTest, HelpTextsFromTheDocumentsTargets) {
    const std::string page = "<A NAME=\"A\"><A NAME=\"B\">";
    const std::string lines = "<A HREF = \"#A\" >A</A><BR>\n<A HREF = \"#B\" >B</A><BR>\n<BR><BR>\n";
    const struct {
        int id;
        std::string inserted;
    } rows[] = {
        {framework::cmd::HelpContents, lines},
        {framework::cmd::HelpSection,
         "<A NAME =\"NewTarget\"></A>\n<HR>\n<H2>New Section Heading</H2>\nInformation about section.<BR><BR>\n" +
             lines},
        {framework::cmd::HelpPage,
         "<A NAME =\"A\"></A>\n<HR>\n<H2>New Section A</H2>\nInformation about A.<BR><BR>\n" + lines +
             "<A NAME =\"B\"></A>\n<HR>\n<H2>New Section B</H2>\nInformation about B.<BR><BR>\n" + lines},
    };
    for (const auto& r : rows) {
        // The five characters of "[sel]" are selected so that the check shows the text replacing
        // the selection and not just going in beside it.
        editor::EditorControl* ed = openFile("help.htm", "[sel]" + page);
        select(*ed, 0, 5);
        dispatch(r.id);
        EXPECT_EQ(textOf(*ed), r.inserted + page) << r.id;
        // "NewTarget" is never listed; the targets are those of the loaded page.
        EXPECT_EQ(lists().at(1), (Names{"A", "B"})) << r.id;
        // The inserted text leaves the document changed, so the answer to the save question must
        // be queued before Close.
        prompter.answer(framework::Answer::No);
        dispatch(framework::cmd::Close);
    }
    EXPECT_TRUE(prompter.unscripted().empty());
}

TEST_F(LinkCommandsTest, HelpPageMarksItsTargetsPlacedAndAnEmptyTextStillReplaces) {
    openFile("page.htm", "<A HREF=\"#Made\">");
    newName(76, "Made");
    EXPECT_EQ(lists().at(2), (Names{"Made"})) << "a made target is not placed";
    editor::EditorControl* ed = activeEditor();
    // The caret goes to the very start, so that the first 23 characters of the document are the
    // inserted ones: 21 for the target line and 2 of the next.
    select(*ed, 0, 0);
    dispatch(framework::cmd::HelpPage);
    EXPECT_EQ(lists().at(2), Names{}) << "Help Page wrote it";
    EXPECT_EQ(textOf(*ed).substr(0, 23), "<A NAME =\"Made\"></A>\n<H");

    // Without targets Help Page has nothing to write, but the insertion still takes place and
    // removes the selected "[drop]", characters 4 to 10.
    editor::EditorControl* empty = openFile("empty.htm", "keep[drop]keep");
    select(*empty, 4, 10);
    dispatch(framework::cmd::HelpPage);
    EXPECT_EQ(textOf(*empty), "keepkeep");
}

// Help Page repeats the contents for each target, so its size grows with the square of their
// number. Here the contents are 181789 bytes, and 4000 copies would come to about 727 million. The
// page is refused with one message and the text stays as it was.
TEST_F(LinkScanOnDocuments, AHelpPageTooLargeToWriteIsRefused) {
    std::string page;
    for (int k = 0; k < 4000; ++k) page += "<A NAME=\"section" + std::to_string(k) + "\">\n";
    editor::EditorControl* ed = openFile("big.htm", page);
    prompter.answer(framework::Answer::Ok);
    dispatch(framework::cmd::HelpPage);
    EXPECT_EQ(prompter.last().title, "Orvel v3");
    EXPECT_EQ(prompter.last().icon, framework::MessageIcon::Information);
    EXPECT_EQ(textOf(*ed), page);
    dispatch(framework::cmd::HelpContents);  // one line per target still goes in
    // Total length of the 4000 names: each line of the page adds 12 bytes around its name. A
    // contents line has 24 fixed bytes and the name twice, and the closing breaks add 9. Inside
    // this test the variable hides the fixture's member of the same name.
    const std::size_t names = page.size() - 4000 * 12;
    EXPECT_EQ(textOf(*ed).size(), page.size() + 4000 * 24 + 2 * names + 9);
}

}  // namespace authoring
