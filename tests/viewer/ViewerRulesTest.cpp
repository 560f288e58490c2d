// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's reading of "Pathlet.ini": start values, what a poll means, the closing values and the geometry check.
#include <gtest/gtest.h>

#include "viewer/ViewerRules.h"

namespace viewer {

using common::pathletini::PathletIni;

// An empty file is the case of a viewer started without settings: each value must still come out
// usable. The file name then reads "NoHelp", the same word that counts as no help file when it is
// written out, so callers have to ask hasHelpFile and not compare with an empty name.
TEST(ViewerRules, StartValuesAndTheirDefaults) {
    const StartSettings none = readStartSettings(PathletIni::parse(""));
    EXPECT_FALSE(none.hasHelpFile);
    EXPECT_EQ(none.helpFile, "NoHelp");
    EXPECT_EQ(none.title, "Pathlet");
    EXPECT_EQ(none.topic, "");
    EXPECT_EQ(none.geometry, (WindowGeometry{100, 200, 500, 300}));

    // The topic keeps its leading "#". Numbers are read up to the first character that does not
    // belong to them, so "480px" gives 480, and a minus sign is accepted because a window may
    // start left of the screen edge.
    const StartSettings s =
        readStartSettings(PathletIni::parse("HelpFile = orvel3hlp.htm\r\nTitle = Orvel V3.0\r\nLASTHELP = #FTPACC\r\n"
                                            "WinX = -8\r\nWinY = 30\r\nWinW = 640\r\nWinH = 480px\r\n"));
    EXPECT_TRUE(s.hasHelpFile);
    EXPECT_EQ(s.helpFile, "orvel3hlp.htm");
    EXPECT_EQ(s.title, "Orvel V3.0");
    EXPECT_EQ(s.topic, "#FTPACC");
    EXPECT_EQ(s.geometry, (WindowGeometry{-8, 30, 640, 480}));
}

TEST(ViewerRules, NoHelpFileNamed) {
    // Values that leave no file name after the last "/" count as none: "docs/" leaves nothing, and
    // "a/.." leaves "..", which is a folder. The key under "[G]" is not found, since only keys
    // before the first section are read here.
    for (const char* text : {"", "HelpFile = NoHelp\r\n", "HelpFile = \r\n", "[G]\r\nHelpFile = a.htm\r\n",
                             "HelpFile = ..\r\n", "HelpFile = .\r\n", "HelpFile = docs/\r\n", "HelpFile = a/..\r\n"})
        EXPECT_FALSE(readStartSettings(PathletIni::parse(text)).hasHelpFile) << text;
}

// Only the part after the last "/" survives, so "../../../../etc/passwd" becomes "passwd" and is
// looked for in the program folder. Three dots are an ordinary name, unlike "." and "..", and
// still count as a help file.
TEST(ViewerRules, HelpFileIsAlwaysANameInsideTheProgramFolder) {
    const struct {
        const char* value;
        const char* helpFile;
    } rows[] = {
        {"orvel3hlp.htm", "orvel3hlp.htm"},
        {"../../../../etc/passwd", "passwd"},
        {"/etc/passwd", "passwd"},
        {"docs/orvel3hlp.htm", "orvel3hlp.htm"},
        {"..\\..\\x.htm", "..\\..\\x.htm"},  // no folder separator here: one odd name in the folder
        {"...", "..."},
    };
    for (const auto& r : rows) {
        const StartSettings s = readStartSettings(PathletIni::parse(std::string("HelpFile = ") + r.value + "\r\n"));
        EXPECT_TRUE(s.hasHelpFile) << r.value;
        EXPECT_EQ(s.helpFile, r.helpFile) << r.value;
    }
}

TEST(ViewerRules, WhatAPollMeans) {
    // The rows pin both sides of each limit: 110 is still a request and 111 is not, while 666
    // alone means quit, with 665 and 6660 as its neighbours. The number is compared, not the text,
    // so "666x" quits and "000" equals 0.
    const struct {
        const char* file;
        PollAction action;
    } rows[] = {
        {"LASTTIME = 50\r\n", PollAction::Request},
        {"LASTTIME = 0\r\n", PollAction::Request},
        {"LASTTIME = 110\r\n", PollAction::Request},
        {"LASTTIME = -3\r\n", PollAction::Request},
        {"LASTTIME = abc\r\n", PollAction::Request},  // not a number: 0
        {"", PollAction::Request},                    // absent: 0
        {"LASTTIME = 111\r\n", PollAction::Nothing},
        {"LASTTIME = 999\r\n", PollAction::Nothing},
        {"LASTTIME = 000\r\n", PollAction::Request},
        {"LASTTIME = 665\r\n", PollAction::Nothing},
        {"LASTTIME = 666\r\n", PollAction::Quit},
        {"LASTTIME = 666x\r\n", PollAction::Quit},
        {"LASTTIME = 6660\r\n", PollAction::Nothing},
    };
    for (const auto& r : rows) EXPECT_EQ(pollAction(PathletIni::parse(r.file)), r.action) << r.file;
}

TEST(ViewerRules, StartedAndClosingValues) {
    PathletIni ini = PathletIni::parse("HelpFile = orvel3hlp.htm\r\nLASTHELP = #Table\r\nLASTTIME = 50\r\n");
    // Known keys are replaced where they stand and new ones are added at the end, so the other
    // lines keep their order. The 999 written here reads as nothing waiting in pollAction, which
    // stops the start request from being taken a second time.
    ini.set(startedValues(2097179));
    EXPECT_EQ(ini.serialize(),
              "HelpFile = orvel3hlp.htm\r\nLASTHELP = #Table\r\nLASTTIME = 999\r\nHANDLE = 2097179\r\n");
    // Closing clears the topic and sets the handle to 0, so neither outlives the window. The four
    // geometry keys were absent and therefore follow HANDLE.
    ini.set(closingValues({12, -4, 640, 480}));
    EXPECT_EQ(ini.serialize(), "HelpFile = orvel3hlp.htm\r\nLASTHELP = \r\nLASTTIME = 000\r\nHANDLE = 0\r\n"
                               "WinX = 12\r\nWinY = -4\r\nWinW = 640\r\nWinH = 480\r\n");
}

namespace {

// Two stamps made here are equal exactly when their inode numbers are, which lets a row say "same
// file version" or "replaced file" with one number. A default FileStamp stands for a missing file
// instead.
common::pathletini::FileStamp version(std::uint64_t inode) { return {true, 1, inode, 40, 1000}; }

}  // namespace

TEST(ViewerRules, APollTakesEachRequestOnceEvenWhenItsMarkCannotBeStored) {
    using KV = std::vector<common::ini::KeyValue>;
    const std::string request = "LASTHELP = #b\r\nLASTTIME = 50\r\n";
    // Writes that failed while the file was at version 1. They are owed until stored, and the
    // version tells whether a request found later is the one already taken.
    const UnstoredWrite takenOnV1{version(1), {{"LASTTIME", "999"}}};
    const UnstoredWrite startedOnV1{version(1), {{"LASTTIME", "999"}, {"HANDLE", "77"}}};
    // If seen equals the unstored version, the text is old news: no action, and the whole write is
    // repeated. Otherwise the text is judged afresh and an owed LASTTIME is dropped, because it
    // would wipe out a newer request; an owed HANDLE stays. With version 2 and startedOnV1, a
    // request thus gives HANDLE 77 first, then a new LASTTIME 999. An empty stamp on either side
    // never matches.
    const struct {
        const char* name;
        std::string file;
        std::optional<common::pathletini::FileStamp> seen;
        std::optional<UnstoredWrite> unstored;
        PollAction action;
        KV writes;
    } rows[] = {
        {"a request is taken", request, version(1), std::nullopt, PollAction::Request, {{"LASTTIME", "999"}}},
        {"nothing waiting, nothing owed", "LASTTIME = 999\r\n", version(1), std::nullopt, PollAction::Nothing, {}},
        {"the same version again: only the write is tried again",
         request,
         version(1),
         takenOnV1,
         PollAction::Nothing,
         {{"LASTTIME", "999"}}},
        {"the same version holding the quit mark it overwrote at start",
         "LASTTIME = 666\r\n",
         version(1),
         startedOnV1,
         PollAction::Nothing,
         {{"LASTTIME", "999"}, {"HANDLE", "77"}}},
        {"a missing file that stays missing",
         "",
         common::pathletini::FileStamp{},
         UnstoredWrite{common::pathletini::FileStamp{}, {{"LASTTIME", "999"}}},
         PollAction::Nothing,
         {{"LASTTIME", "999"}}},
        {"a new version with a request is taken, with the handle still owed",
         request,
         version(2),
         startedOnV1,
         PollAction::Request,
         {{"HANDLE", "77"}, {"LASTTIME", "999"}}},
        {"a new version without a request gets the handle only",
         "LASTTIME = 999\r\n",
         version(2),
         startedOnV1,
         PollAction::Nothing,
         {{"HANDLE", "77"}}},
        {"a new version with the quit mark ends", "LASTTIME = 666\r\n", version(2), takenOnV1, PollAction::Quit, {}},
        {"a version read while it changed is read afresh",
         request,
         std::nullopt,
         takenOnV1,
         PollAction::Request,
         {{"LASTTIME", "999"}}},
        {"an unstored write without a version is never matched",
         request,
         version(1),
         UnstoredWrite{std::nullopt, {{"LASTTIME", "999"}}},
         PollAction::Request,
         {{"LASTTIME", "999"}}},
    };
    for (const auto& r : rows) {
        // Both the action and the writes are compared, the writes in their order too.
        const PollPlan plan = planPoll(PathletIni::parse(r.file), r.seen, r.unstored);
        EXPECT_EQ(plan.action, r.action) << r.name;
        EXPECT_EQ(plan.writes, r.writes) << r.name;
    }
}

TEST(ViewerRules, StartMarksItsOwnRequestTakenButNotOneWrittenWhileItStarted) {
    using KV = std::vector<common::ini::KeyValue>;
    const KV started = {{"LASTTIME", "999"}, {"HANDLE", "42"}};
    // Without LASTTIME in the writes, the waiting request or quit mark stays in the file for the
    // next poll to find.
    const KV handleOnly = {{"HANDLE", "42"}};
    // Equal stamps mean the file still holds what the viewer started from, so even a 666 is stale
    // and gets overwritten. With differing stamps, or no start stamp to compare, a waiting 50 or
    // 666 is left alone; a 999 may be overwritten, as nothing is lost.
    const struct {
        const char* name;
        std::string now;
        std::optional<common::pathletini::FileStamp> nowStamp, startStamp;
        KV writes;
    } rows[] = {
        {"unchanged request", "LASTTIME = 50\r\n", version(1), version(1), started},
        {"unchanged quit mark of an editor gone", "LASTTIME = 666\r\n", version(1), version(1), started},
        {"a new request meanwhile", "LASTTIME = 50\r\n", version(2), version(1), handleOnly},
        {"the quit mark meanwhile", "LASTTIME = 666\r\n", version(2), version(1), handleOnly},
        {"changed, nothing waiting", "LASTTIME = 999\r\n", version(2), version(1), started},
        {"start read while the file changed", "LASTTIME = 50\r\n", version(1), std::nullopt, handleOnly},
    };
    for (const auto& r : rows)
        EXPECT_EQ(startWrites(42, PathletIni::parse(r.now), r.nowStamp, r.startStamp), r.writes) << r.name;
}

TEST(ViewerRules, UnusableStoredGeometryOpensANormalVisibleWindow) {
    const std::vector<ScreenArea> one = {{0, 0, 1280, 1024}};
    // The second screen begins at x 1280, where the first ends, so a window at x 1500 is off the
    // first screen but fully on the second.
    const std::vector<ScreenArea> two = {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
    const WindowGeometry fallback{100, 200, 500, 300};
    // Enough of the window's top strip must be on a screen to take hold of it. At x 1100 with
    // width 500, 180 columns show on a 1280 screen and it stays; at x -450 only 50 show and it
    // does not. At y -200 the lower 100 rows are visible, yet the top is not, so the default is
    // used. That default would itself start at y 200, below a screen 180 high, so the last row
    // shrinks it to the screen.
    const struct {
        const char* name;
        WindowGeometry stored;
        std::vector<ScreenArea> screens;
        WindowGeometry opened;
    } rows[] = {
        {"usable stays", {50, 60, 400, 250}, one, {50, 60, 400, 250}},
        {"on the second screen stays", {1500, 100, 600, 400}, two, {1500, 100, 600, 400}},
        {"partly off the right edge but reachable", {1100, 10, 500, 300}, one, {1100, 10, 500, 300}},
        {"minimised far away", {-32000, -32000, 160, 28}, one, fallback},
        {"off every screen", {5000, 5000, 500, 300}, two, fallback},
        {"title strip above the screen", {100, -200, 500, 300}, one, fallback},
        {"only a sliver on screen", {-450, 100, 500, 300}, one, fallback},
        {"collapsed", {100, 200, 0, 0}, one, fallback},
        {"negative size", {100, 200, -500, 300}, one, fallback},
        {"absurdly large", {0, 0, 100000, 100000}, one, fallback},
        {"maximised on a large screen stays usable", {0, 0, 1280, 1000}, one, {0, 0, 1280, 1000}},
        {"a small screen that the default misses", {5000, 5000, 500, 300}, {{0, 0, 400, 180}}, {0, 0, 400, 180}},
    };
    for (const auto& r : rows) EXPECT_EQ(usableGeometry(r.stored, r.screens), r.opened) << r.name;
}

}  // namespace viewer
