// SPDX-License-Identifier: GPL-3.0-or-later
// The authoring commands on a rectangular block and on several selected stretches: only the selection changes.
#include <QCheckBox>

#include "DialogDriver.h"
#include "PictureFixtures.h"
#include "authoring/BulletDialog.h"
#include "authoring/ImageDialog.h"
#include "authoring/InsertionText.h"
#include "authoring/LinkText.h"
#include "authoring/LinksDialog.h"
#include "authoring/TableDialog.h"
#include "authoring/TagText.h"
#include "editor/Editor.h"
#include "support/AuthoringFixture.h"

namespace authoring {

using namespace dialogdriver;
namespace pf = picturefixtures;

namespace {

// Three lines; the block and the stretches take "bc", "hi" and "no", the
// caret ending on the last line. The target below gives the help texts a name.
const std::string lines = "abcdef\nghijkl\nmnopqr\n";
const std::string rest = "<A NAME=\"T\">\n";

enum class Shape { Block, Several };

const char* nameOf(Shape s) { return s == Shape::Block ? "a block" : "several stretches"; }

// What the control replaces: a block's cells go and the text goes in where the
// caret's piece was; of several stretches only the main one (the last made) is
// replaced.
std::string replaced(Shape s, const std::string& text) {
    return (s == Shape::Block ? "adef\ngjkl\nm" : "abcdef\nghijkl\nm") + text + "pqr\n" + rest;
}

// What the commands read as the selected text.
std::string selected(Shape s) { return s == Shape::Block ? "bc\nhi\nno" : "no"; }

}  // namespace

class SelectionShapes : public testsupport::AuthoringOnDocuments {
protected:
    // The page with the selection of that shape.
    documents::Document& page(Shape s) {
        documents::Document& d = testsupport::DocumentFixture::open("page.htm", lines + rest);
        if (s == Shape::Block) {
            d.selectBlock(1, 17);
        } else {
            d.select(1, 3);
            d.addSelection(8, 10);
            d.addSelection(15, 17);
        }
        EXPECT_EQ(d.selectionPieces().size(), 3u);
        EXPECT_EQ(d.rectangularSelection(), s == Shape::Block);
        return d;
    }
    // What a command inserts at a caret: its text on the page with the caret at the start.
    std::string inserts(const std::function<void()>& run) {
        documents::Document& d = testsupport::DocumentFixture::open("page.htm", lines + rest);
        d.setCaret(0);
        run();
        const std::string after = d.text();
        closeAll();
        return after.substr(0, after.size() - (lines + rest).size());
    }
    // Every document goes, its changes dropped.
    void closeAll() {
        while (!documents->empty()) {
            documents::Document& d = documents->at(0);
            if (d.isModified()) prompter.answer(framework::Answer::No);
            documents->closeDocument(d);
        }
        testsupport::settle();
    }
};

// The tag commands and the help texts: the inserted or wrapping text replaces
// the selection and nothing else, the caret after it, one Undo step.
TEST_F(SelectionShapes, TagAndHelpCommandsReplaceOnlyTheSelection) {
    const framework::FontChoice font{"Sans", 10, 0x00FF00};
    const struct {
        const char* name;
        int id;
        std::function<void()> script;  // the answers its boxes need
        std::function<std::string(Shape)> text;
    } rows[] = {
        {"Line", framework::cmd::Line, {}, [](Shape) { return std::string("<HR>"); }},
        {"Bold Text", framework::cmd::BoldText, {}, [](Shape s) { return "<B>" + selected(s) + "</B>"; }},
        {"H3", framework::cmd::H1 + 2, {}, [](Shape s) { return "<H3>" + selected(s) + "</H3>"; }},
        {"Color", framework::cmd::InsertColourTag, [this] { prompter.colours.push_back(0xFF0000); },
         [](Shape s) { return "<FONT COLOR = #0000FF>" + selected(s) + "</FONT>"; }},
        {"Font", framework::cmd::TagFont, [this, font] { prompter.fonts.push_back(font); },
         [](Shape s) {
             return authoring::fontStartTag({"Sans", 10, 0x00FF00, false, false}) + selected(s) + "</FONT>";
         }},
        {"Help Contents", framework::cmd::HelpContents, {}, [](Shape) { return authoring::helpContents({"T"}); }},
        {"Help Section", framework::cmd::HelpSection, {}, [](Shape) { return authoring::helpSection({"T"}); }},
        {"Help Page", framework::cmd::HelpPage, {}, [](Shape) { return authoring::helpPage({"T"}); }},
    };
    for (const auto& r : rows) {
        for (const Shape s : {Shape::Block, Shape::Several}) {
            SCOPED_TRACE(std::string(r.name) + " on " + nameOf(s));
            documents::Document& d = page(s);
            if (r.script) r.script();
            dispatch(r.id);
            const std::string text = r.text(s);
            EXPECT_EQ(d.text(), replaced(s, text));
            EXPECT_EQ(d.caret(),
                      (s == Shape::Block ? 11 : 15) + static_cast<documents::Document::Position>(text.size()));
            EXPECT_EQ(d.selectionPieces().size(), 1u);
            d.undo();
            EXPECT_EQ(d.text(), lines + rest) << "one Undo step";
            EXPECT_TRUE(prompter.unscripted().empty());
            closeAll();
        }
    }
}

// The dialogs' insertions: the table, the image, a link target and the
// bullets, which read the selected text as their items.
TEST_F(SelectionShapes, DialogInsertionsReplaceOnlyTheSelection) {
    writeFileIn(programFile("b.gif"), pf::gif(4, 4));
    const auto image = [this] {
        prompter.files.push_back(programFile("b.gif"));
        drive<authoring::ImageDialog>([this] { dispatch(framework::cmd::Image); },
                                      [](authoring::ImageDialog* d) { click(d, 61); });
    };
    const auto table = [this] {
        drive<authoring::TableDialog>([this] { dispatch(framework::cmd::InsertTable); },
                                      [](authoring::TableDialog* d) { click(d, 106); });
    };
    const auto target = [this] {
        drive<authoring::LinksDialog>([this] { dispatch(framework::cmd::PageLink); },
                                      [](authoring::LinksDialog* d) { click(d, 90); });
    };
    const auto bullets = [this](int button) {
        return [this, button] {
            drive<authoring::BulletDialog>([this] { dispatch(framework::cmd::BulletList); },
                                           [button](authoring::BulletDialog* d) { click(d, button); });
        };
    };
    const struct {
        const char* name;
        std::function<void()> run;
        std::function<std::string(Shape)> text;
    } rows[] = {
        {"Image", image, [&](Shape) { return inserts(image); }},
        {"Insert Table", table, [&](Shape) { return inserts(table); }},
        {"Page Link's Target", target, [](Shape) { return authoring::targetText("T"); }},
        {"Bullet List", bullets(68), [](Shape s) { return authoring::bulletList({}, selected(s)).text; }},
        {"one bullet Item", bullets(69), [](Shape s) { return authoring::bulletItem({}, selected(s)).text; }},
    };
    for (const auto& r : rows) {
        for (const Shape s : {Shape::Block, Shape::Several}) {
            SCOPED_TRACE(std::string(r.name) + " on " + nameOf(s));
            const std::string text = r.text(s);
            ASSERT_FALSE(text.empty());
            documents::Document& d = page(s);
            r.run();
            EXPECT_EQ(d.text(), replaced(s, text));
            EXPECT_EQ(d.selectionPieces().size(), 1u);
            closeAll();
        }
    }
}

// A picture bullet goes in front of the selection, which stays whole: of a
// block in front of its first piece.
TEST_F(SelectionShapes, APictureBulletGoesInFrontOfTheWholeSelection) {
    writeFileIn(programFile("dot.gif"), pf::gif(4, 4));
    const authoring::BulletOptions picture{true, "dot.gif", false, ""};
    const std::string item = authoring::bulletItem(picture, "").text;
    ASSERT_TRUE(authoring::bulletItem(picture, "").beforeSelection);
    for (const Shape s : {Shape::Block, Shape::Several}) {
        SCOPED_TRACE(nameOf(s));
        documents::Document& d = page(s);
        prompter.files.push_back(programFile("dot.gif"));
        drive<authoring::BulletDialog>([this] { dispatch(framework::cmd::BulletList); },
                                       [](authoring::BulletDialog* b) {
                                           control<QCheckBox>(b, 65)->setChecked(true);
                                           click(b, 66);
                                           click(b, 69);
                                       });
        EXPECT_EQ(d.text(), "a" + item + "bcdef\nghijkl\nmnopqr\n" + rest);
        closeAll();
    }
}

// The media tag goes after the body line whatever is selected; the case
// conversion and Blank Page take the whole page: the selection changes nothing.
TEST_F(SelectionShapes, WholePageCommandsAreTheSameWhateverIsSelected) {
    const std::string body = "<HTML><HEAD><TITLE>T</TITLE></HEAD>\n<BODY>\n";
    const struct {
        const char* name;
        std::function<void()> run;
    } rows[] = {
        {"Music or Movie",
         [this] {
             prompter.files.push_back(programFile("Song.MID"));
             dispatch(framework::cmd::MusicOrMovie);
         }},
        {"LCase Tags",
         [this] {
             setOption(framework::cmd::LowerCaseTags, false);
             dispatch(framework::cmd::LowerCaseTags);
         }},
        {"Blank Page", [this] { dispatch(framework::cmd::BlankPage); }},
    };
    for (const auto& r : rows) {
        // The command on the page with a plain caret, as the reference.
        documents::Document& plain = testsupport::DocumentFixture::open("page.htm", body + lines + rest);
        plain.setCaret(static_cast<documents::Document::Position>(body.size()) + 17);
        r.run();
        const std::string expected = plain.text();
        ASSERT_NE(expected, body + lines + rest) << r.name;
        closeAll();
        for (const Shape s : {Shape::Block, Shape::Several}) {
            SCOPED_TRACE(std::string(r.name) + " on " + nameOf(s));
            documents::Document& d = testsupport::DocumentFixture::open("page.htm", body + lines + rest);
            const auto at = static_cast<documents::Document::Position>(body.size());
            if (s == Shape::Block) {
                d.selectBlock(at + 1, at + 17);
            } else {
                d.select(at + 1, at + 3);
                d.addSelection(at + 8, at + 10);
                d.addSelection(at + 15, at + 17);
            }
            r.run();
            EXPECT_EQ(d.text(), expected);
            closeAll();
        }
    }
}

}  // namespace authoring
