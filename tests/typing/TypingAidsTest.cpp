// SPDX-License-Identifier: GPL-3.0-or-later
// Edit > Typing Aids in the running editor on an X server of its own, typed with real key presses.
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <functional>

#include "app/MainWindow.h"
#include "documents/Document.h"
#include "editor/Editor.h"
#include "framework/CommandIds.h"
#include "support/OrvelFixture.h"
#include "support/XKeys.h"

namespace typing {

using namespace testsupport;
using app::MainWindow;
using documents::Document;
using documents::DocumentKind;
namespace cmd = framework::cmd;
namespace ini = common::ini;

namespace {

using Pieces = std::vector<Document::Piece>;

struct Switches {
    bool closeTags = false;
    bool showMatchingTag = false;
    bool offerNames = false;
    bool lowerTags = false;  // LCase Tags
};
constexpr Switches allOn{true, true, true, false};

// The document's text with "|" where the caret is.
std::string marked(const Document& d) {
    std::string t = d.text();
    t.insert(static_cast<std::size_t>(d.caret()), "|");
    return t;
}

}  // namespace

// Marks print as their stretches.
void PrintTo(const Document::Piece& p, std::ostream* out) { *out << "[" << p.start << ", " << p.end << ")"; }

class TypingAidsTest : public OrvelFixture {
protected:
    // Starts the editor with these switches and opens `page` (one "|" for the
    // caret) from a file of that name, shown, focused, the caret put there by
    // Right presses.
    Document& open(const std::string& page, Switches s, const std::string& name = "page.htm") {
        writeBytes(settings.settingsFile, "[Typing]\r\nCloseTags = " + std::to_string(s.closeTags) +
                                              "\r\nMatchingTag = " + std::to_string(s.showMatchingTag) +
                                              "\r\nOfferNames = " + std::to_string(s.offerNames) +
                                              "\r\n[Tags]\r\nTagCase = " + std::to_string(s.lowerTags) + "\r\n");
        EXPECT_TRUE(startOrvel());
        std::string text = page;
        const std::size_t caret = text.find('|');
        EXPECT_NE(caret, std::string::npos) << page;
        text.erase(caret, 1);
        writeBytes(folder.path() + name, text);
        Document* d = documents().openDocument(folder.path() + name);
        EXPECT_NE(d, nullptr);
        settle();
        QWidget* main = loops.mainWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main));
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main));
        d->control().setFocus();
        waitFor([&] { return QApplication::focusWidget() == &d->control(); }, "the editor to take the focus");
        EXPECT_TRUE(keys.ok()) << "no XTEST keyboard";
        for (std::size_t i = 0; i < caret; ++i) keys.press("Right");
        EXPECT_EQ(d->caret(), static_cast<Document::Position>(caret));
        return *d;
    }

    static void waitFor(const std::function<bool()>& done, const std::string& what) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > 10000) {
                ADD_FAILURE() << "waited 10 s for " << what;
                return;
            }
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // The tag marks once the editor has been painted with the caret where it is.
    static Pieces marksShown(Document& d) {
        d.control().viewport()->repaint();
        QApplication::processEvents();
        return d.tagMarks();
    }

    // The names of the list shown, none when no list is.
    static std::vector<std::string> namesShown(const Document& d) {
        std::vector<std::string> out;
        if (!d.namesOffered()) return out;
        for (const QListWidget* list : d.control().findChildren<QListWidget*>()) {
            if (!list->isVisible()) continue;
            for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
        }
        return out;
    }

    XKeys keys;
};

// Typing "</" completes the innermost open element's end tag, in its start
// tag's letter case (lower case with LCase Tags), the caret after it.
TEST_F(TypingAidsTest, CloseTagsCompletesTheInnermostOpenElement) {
    const struct {
        const char* name;
        const char* page;
        bool lowerTags;
        const char* after;
    } cases[] = {
        {"upper_case", "<DIV><P>Text|", false, "<DIV><P>Text</P>|"},
        {"lower_case", "<ul><li>one|", false, "<ul><li>one</li>|"},
        {"lcase_tags", "<DIV>Text|", true, "<DIV>Text</div>|"},
        {"inner_closed", "<div><b>x</b>|", false, "<div><b>x</b></div>|"},
        {"void_passed_over", "<P>line<BR>|", false, "<P>line<BR></P>|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Switches s;
        s.closeTags = true;
        s.lowerTags = c.lowerTags;
        Document& d = open(c.page, s);
        keys.type("</");
        EXPECT_EQ(marked(d), c.after);
        orvel.reset();
        settle();
    }
}

// One Undo takes the completion back and keeps the typed "</"; the next takes
// the typing.
TEST_F(TypingAidsTest, OneUndoRemovesTheCompletionAndKeepsTheTypedSlash) {
    Document& d = open("<DIV>Text|", allOn);
    keys.type("</");
    ASSERT_EQ(marked(d), "<DIV>Text</DIV>|");
    keys.press("z", true);
    EXPECT_EQ(marked(d), "<DIV>Text</|");
    keys.press("z", true);
    EXPECT_EQ(marked(d), "<DIV>Text|");
    // Typed on after the completion, the new keys are a step of their own.
    keys.type("</");
    keys.type("x");
    keys.press("z", true);
    EXPECT_EQ(marked(d), "<DIV>Text</DIV>|");
}

TEST_F(TypingAidsTest, CloseTagsLeavesWhatItMustNotComplete) {
    const struct {
        const char* name;
        const char* page;
        Switches switches;
        const char* file;
    } cases[] = {
        {"in_a_comment", "<B><!-- note |", allOn, "page.htm"},
        {"in_a_quoted_value", "<B><A TITLE=\"x |", allOn, "page.htm"},
        {"in_a_script_body", "<SCRIPT>var a = 1;|", allOn, "page.htm"},
        {"all_closed", "<B>x</B>|", allOn, "page.htm"},
        {"only_a_void_element", "<BR>|", allOn, "page.htm"},
        {"name_after_the_caret", "<B>x|B>", allOn, "page.htm"},
        {"switched_off", "<B>x|", {false, true, true, false}, "page.htm"},
        {"plain_text", "<B>x|", allOn, "notes.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document& d = open(c.page, c.switches, c.file);
        const std::string before = marked(d);
        keys.type("</");
        std::string expected = before;
        expected.insert(expected.find('|'), "</");
        EXPECT_EQ(marked(d), expected);
        orvel.reset();
        settle();
    }
}

// The tag at the caret and its partner are marked; nothing for a tag without
// one, outside tags, with the switch off or in plain text.
TEST_F(TypingAidsTest, ShowMatchingTagMarksTheTagAtTheCaretAndItsPartner) {
    const struct {
        const char* name;
        const char* page;
        Switches switches;
        Pieces marks;
        const char* file = "page.htm";
    } cases[] = {
        {"in_a_start_tag", "<|B>bold</B>", allOn, {{0, 3}, {7, 11}}},
        {"in_an_end_tag", "<B>bold</B|>", allOn, {{0, 3}, {7, 11}}},
        {"before_a_start_tag", "|<B>bold</B>", allOn, {{0, 3}, {7, 11}}},
        {"lower_case_nested", "<ul><li>a</li></u|l>", allOn, {{0, 4}, {14, 19}}},
        {"same_name_nested", "<DIV><DIV>x</DIV>|</DIV>", allOn, {{0, 5}, {17, 23}}},
        {"no_partner", "<|B>bold", allOn, {}},
        {"void_element", "<B|R>", allOn, {}},
        {"in_text", "<B>bo|ld</B>", allOn, {}},
        {"switched_off", "<|B>bold</B>", {true, false, true, false}, {}},
        {"plain_text", "<|B>bold</B>", allOn, {}, "notes.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document& d = open(c.page, c.switches, c.file);
        if (!c.marks.empty()) waitFor([&] { return !d.tagMarks().empty(); }, "the tag marks");
        EXPECT_EQ(marksShown(d), c.marks);
        orvel.reset();
        settle();
    }
}

// The marks follow the caret and the text as keys move and type; the styles
// the colouring writes are the same as without the marks.
TEST_F(TypingAidsTest, MatchingMarksFollowTheCaretAndLeaveTheColoursAlone) {
    Document& d = open("|<UL><LI>one</LI></UL>", {false, true, false, false});
    waitFor([&] { return !d.tagMarks().empty(); }, "the marks of UL");
    EXPECT_EQ(marksShown(d), (Pieces{{0, 4}, {16, 21}}));
    for (int i = 0; i < 5; ++i) keys.press("Right");
    EXPECT_EQ(marksShown(d), (Pieces{{4, 8}, {11, 16}}));
    for (int i = 0; i < 4; ++i) keys.press("Right");  // in "one"
    EXPECT_EQ(marksShown(d), Pieces{});
    // An element typed in, the caret back in its end tag.
    keys.type("<B>x</B>");
    keys.press("Left");
    EXPECT_EQ(marked(d), "<UL><LI>o<B>x</B|>ne</LI></UL>");
    EXPECT_EQ(marksShown(d), (Pieces{{9, 12}, {13, 17}}));
    // A start tag renamed by typing loses its partner; Backspace gives it back,
    // its mark moved with the text.
    keys.press("Home");
    keys.press("Right");
    keys.type("X");
    EXPECT_EQ(marked(d), "<X|UL><LI>o<B>x</B>ne</LI></UL>");
    EXPECT_EQ(marksShown(d), Pieces{});
    keys.press("BackSpace");
    EXPECT_EQ(marksShown(d), (Pieces{{0, 4}, {24, 29}}));

    // The colouring's styles are those of the same text in a document never marked.
    d.control().send(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    Document::Setup page;
    page.kind = DocumentKind::Html;
    Document reference(page, settings.editor, nullptr);
    reference.insert(0, d.text());
    reference.control().send(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    EXPECT_EQ(d.styles(0, d.length()), reference.styles(0, reference.length()));
    EXPECT_TRUE(reference.tagMarks().empty());
}

// After "<" and a letter, element names; after a blank in a start tag, that
// element's attributes; typing on narrows the list, Backspace widens it again,
// Enter or Tab takes a name, Escape closes the list.
TEST_F(TypingAidsTest, OfferNamesListsNamesAndTypingNarrowsThem) {
    Document& d = open("<body>|", allOn);
    keys.type("<s");
    EXPECT_EQ(namesShown(d),
              (std::vector<std::string>{"s", "samp", "script", "search", "section", "select", "slot", "small", "source",
                                        "span", "strike", "strong", "style", "sub", "summary", "sup"}));
    keys.type("p");
    EXPECT_EQ(namesShown(d), std::vector<std::string>{"span"});
    keys.press("BackSpace");
    EXPECT_EQ(namesShown(d).size(), 16u);
    keys.press("Escape");
    EXPECT_FALSE(d.namesOffered());
    EXPECT_EQ(marked(d), "<body><s|");
    keys.type("pa\t");
    EXPECT_EQ(marked(d), "<body><span|");
    EXPECT_FALSE(d.namesOffered());

    // Attributes after a blank, of the element in its start tag.
    keys.type(" ");
    const std::vector<std::string> all = namesShown(d);
    EXPECT_GT(all.size(), 50u);
    EXPECT_NE(std::find(all.begin(), all.end(), "class"), all.end());
    keys.press("Escape");
    keys.type(">x<img al");
    EXPECT_EQ(namesShown(d), (std::vector<std::string>{"align", "alt"}));
    keys.press("Down");
    keys.type("\n");
    EXPECT_EQ(marked(d), "<body><span >x<img alt|");
    // Taking a name is one Undo step: Undo gives back what was typed.
    keys.press("z", true);
    EXPECT_EQ(marked(d), "<body><span >x<img al|");
}

// Names come in the letter case of what they follow, lower case with LCase Tags.
TEST_F(TypingAidsTest, OfferedNamesTakeThePagesLetterCase) {
    const struct {
        const char* name;
        const char* page;
        const char* typed;
        bool lowerTags;
        std::vector<std::string> names;
        const char* taken;  // after Tab
    } cases[] = {
        {"upper_element", "<BODY>|", "<BL", false, {"BLOCKQUOTE"}, "<BODY><BLOCKQUOTE|"},
        {"lower_element", "<body>|", "<bl", false, {"blockquote"}, "<body><blockquote|"},
        {"lcase_tags", "<BODY>|", "<BL", true, {"blockquote"}, "<BODY><blockquote|"},
        {"upper_attribute", "<P>|", "<IMG AL", false, {"ALIGN", "ALT"}, "<P><IMG ALIGN|"},
        {"lower_typed_in_upper_tag", "<P>|", "<IMG al", false, {"ALIGN", "ALT"}, "<P><IMG ALIGN|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Switches s = allOn;
        s.lowerTags = c.lowerTags;
        Document& d = open(c.page, s);
        keys.type(c.typed);
        EXPECT_EQ(namesShown(d), c.names);
        keys.type("\t");
        EXPECT_EQ(marked(d), c.taken);
        orvel.reset();
        settle();
    }
}

TEST_F(TypingAidsTest, OfferNamesShowsNothingWhereNoNameIsTyped) {
    const struct {
        const char* name;
        const char* page;
        const char* typed;
        Switches switches;
        const char* file = "page.htm";
    } cases[] = {
        {"in_a_comment", "<!-- |", "<d", allOn},
        {"in_a_quoted_value", "<A TITLE=\"|", "<d", allOn},
        {"where_a_value_goes", "<IMG SRC=|", " a", allOn},
        {"inside_a_name", "<|iv>", "d", allOn},
        {"in_an_end_tag", "<B>x|", "</ b", {false, true, true, false}},
        {"switched_off", "|", "<d", {true, true, false, false}},
        {"plain_text", "|", "<d", allOn, "notes.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document& d = open(c.page, c.switches, c.file);
        keys.type(c.typed);
        EXPECT_EQ(namesShown(d), std::vector<std::string>{});
        EXPECT_FALSE(d.namesOffered());
        orvel.reset();
        settle();
    }
}

// The submenu's check items start from the settings file (Close Tags and
// Offer Names off, Show Matching Tag on when it says nothing), each choice is
// stored at once, and switching an aid off takes its marks or list away.
TEST_F(TypingAidsTest, SubmenuSwitchesAreStoredAndActAtOnce) {
    ASSERT_TRUE(startOrvel());
    const MainWindow& w = window();
    auto* submenu = loops.mainWindow()->findChild<QMenu*>("menuTypingAids");
    ASSERT_NE(submenu, nullptr);
    std::vector<std::string> captions;
    for (const QAction* a : submenu->actions()) captions.push_back(a->text().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"Close Tags", "Show Matching Tag", "Offer Names"}));
    EXPECT_FALSE(w.action(cmd::CloseTags)->isChecked());
    EXPECT_TRUE(w.action(cmd::ShowMatchingTag)->isChecked());
    EXPECT_FALSE(w.action(cmd::OfferNames)->isChecked());

    w.action(cmd::CloseTags)->trigger();
    w.action(cmd::OfferNames)->trigger();
    settle();
    EXPECT_TRUE(w.action(cmd::CloseTags)->isChecked());
    EXPECT_NE(ini().find("[Typing]"), std::string::npos) << ini();
    EXPECT_NE(ini().find("CloseTags = 1"), std::string::npos) << ini();
    EXPECT_NE(ini().find("OfferNames = 1"), std::string::npos) << ini();
    // A new start reads them.
    orvel.reset();
    settle();
    ASSERT_TRUE(startOrvel());
    EXPECT_TRUE(window().action(cmd::CloseTags)->isChecked());
    EXPECT_TRUE(window().action(cmd::ShowMatchingTag)->isChecked());
    EXPECT_TRUE(window().action(cmd::OfferNames)->isChecked());
    orvel.reset();
    settle();

    // With a mark and a list shown, switching each off takes it away.
    Document& d = open("|<B>x</B>", allOn);
    waitFor([&] { return !d.tagMarks().empty(); }, "the tag marks");
    keys.press("End");
    keys.type(" <b");
    ASSERT_TRUE(d.namesOffered());
    window().action(cmd::OfferNames)->trigger();
    EXPECT_FALSE(d.namesOffered());
    keys.press("Home");
    EXPECT_FALSE(marksShown(d).empty());
    window().action(cmd::ShowMatchingTag)->trigger();
    EXPECT_EQ(d.tagMarks(), Pieces{});
    EXPECT_NE(ini().find("MatchingTag = 0"), std::string::npos) << ini();
    EXPECT_EQ(marksShown(d), Pieces{});
    window().action(cmd::ShowMatchingTag)->trigger();
    EXPECT_EQ(d.tagMarks(), (Pieces{{0, 3}, {4, 8}}));
}

}  // namespace typing
