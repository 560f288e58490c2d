// SPDX-License-Identifier: GPL-3.0-or-later
// Pathlet's refusals to start: no help file named, or no browser view; either way the file stays untouched.
#include <gtest/gtest.h>
#include <QApplication>

#include "common/DialogLook.h"
#include "viewer/ViewerFixture.h"
#include "viewer/ViewerWindow.h"

namespace viewer {

using namespace viewertest;
using viewer::Viewer;

// Starts a Viewer on a fresh ProgramFolder for each table row and checks how a refused start looks
// from outside: the StartResult, exactly one prompt caught by RecordedPrompts, no window, and a
// settings file with the same text and inode as before. The first test varies the settings, the
// second keeps them good and varies the browser module. Prompts are declared before the viewer
// that is given them, so they outlive it. The last test builds a ViewerWindow without a Viewer and
// measures its captions.
TEST(ViewerStart, NoHelpFileNamedShowsTheRefusalAndWritesNothing) {
    const struct {
        const char* name;
        bool fileExists;
        std::string ini;
    } rows[] = {
        {"no settings file", false, ""},
        {"HelpFile absent", true, "Title = Orvel V3.0\r\nLASTHELP = #TOP\r\nLASTTIME = 50\r\n"},
        {"HelpFile NoHelp", true, "HelpFile = NoHelp\r\nLASTTIME = 50\r\n"},
        {"HelpFile empty", true, "HelpFile = \r\nLASTTIME = 50\r\n"},
        {"HelpFile the folder above", true, "HelpFile = ..\r\nLASTTIME = 50\r\n"},
    };
    for (const auto& r : rows) {
        ProgramFolder folder;
        if (r.fileExists) folder.setIni(r.ini);
        const ino_t inode = folder.iniInode();
        RecordedPrompts prompts;
        Viewer v({folder.path, PATHLET_BROWSER_MODULE, "", 1000, "", ""}, prompts);
        EXPECT_EQ(v.start(), Viewer::StartResult::NoHelpFile) << r.name;
        ASSERT_EQ(prompts.calls.size(), 1u) << r.name;
        EXPECT_EQ(prompts.calls[0].title, "Pathlet");
        EXPECT_EQ(prompts.calls[0].text, "No Helpfile specified");
        EXPECT_EQ(prompts.calls[0].icon, viewer::PromptIcon::Error);
        EXPECT_EQ(v.window(), nullptr) << r.name;
        EXPECT_TRUE(v.ended());
        // An absent file and an empty one both read as "", so the text comparison alone would miss
        // a file created by the refusal.
        EXPECT_EQ(std::filesystem::exists(folder.path + "Pathlet.ini"), r.fileExists) << r.name;
        EXPECT_EQ(folder.ini(), r.ini) << r.name;
        // A file replaced by a new one holding the same text passes the text comparison; the inode
        // is there to show the replacement.
        EXPECT_EQ(folder.iniInode(), inode) << r.name;
    }
}

TEST(ViewerStart, BrowserViewThatCannotBeMadeShowsTheRefusalAndWritesNothing) {
    ProgramFolder modules;
    const std::string garbage = modules.path + "garbage.so";
    // The file exists but cannot be loaded, which sets this row apart from the missing module.
    ProgramFolder::write(garbage, "this is not a shared library");
    const struct {
        const char* name;
        std::string module;
    } rows[] = {
        {"module missing", modules.path + "pathlet-browser.so"},
        {"module is not a library", garbage},
        {"module without the entry", EMPTY_BROWSER_MODULE},
        {"module makes no view", FAILING_BROWSER_MODULE},
    };
    for (const auto& r : rows) {
        ProgramFolder folder;
        // These settings name a help file, so the start gets past the NoHelpFile refusal and fails
        // at the module.
        const std::string ini =
            "HelpFile = orvel3hlp.htm\r\nTitle = Orvel V3.0\r\nLASTHELP = #TOP\r\nLASTTIME = 50\r\n";
        folder.setIni(ini);
        const ino_t inode = folder.iniInode();
        RecordedPrompts prompts;
        Viewer v({folder.path, r.module, "", 1000, "", ""}, prompts);
        EXPECT_EQ(v.start(), Viewer::StartResult::NoBrowser) << r.name;
        ASSERT_EQ(prompts.calls.size(), 1u) << r.name;
        EXPECT_EQ(prompts.calls[0].title, "Error");
        EXPECT_EQ(prompts.calls[0].text, "ATL.dll not found");
        EXPECT_EQ(prompts.calls[0].icon, viewer::PromptIcon::None);
        EXPECT_EQ(v.window(), nullptr) << r.name;
        EXPECT_EQ(folder.ini(), ini) << r.name;
        EXPECT_EQ(folder.iniInode(), inode) << r.name;
        // The refusal leaves no window of the viewer on screen.
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible() && w->objectName() == "pathletWindow") << r.name;
    }
}

// The viewer's window keeps its buttons' sizes; every caption fits inside its
// button, at any window width.
TEST(ViewerWindowLook, EveryCaptionFitsItsButton) {
    for (const int width : {200, 500, 1200}) {
        viewer::ViewerWindow w("Orvel V3.0", "file:///x/orvel3hlp.htm#contact");
        w.resize(width, 300);
        w.show();
        // The resize and show must be handled before the buttons have the sizes to measure.
        QCoreApplication::processEvents();
        // Collects the cut captions of one width, so a single failure names them together.
        std::string cut;
        for (const QString& c : common::dialoglook::captionsCutOff(&w)) cut += "\n  " + c.toStdString();
        EXPECT_TRUE(cut.empty()) << width << ": captions wider than their buttons:" << cut;
    }
}

}  // namespace viewer
