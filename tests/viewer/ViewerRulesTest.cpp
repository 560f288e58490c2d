// The viewer's reading of "Pathlet.ini": start values, what a poll means, the closing values and the geometry check.
#include <gtest/gtest.h>

#include "viewer/ViewerRules.h"

using namespace viewer;
using pathletini::PathletIni;

TEST(ViewerRules, StartValuesAndTheirDefaults) {
    const StartSettings none = readStartSettings(PathletIni::parse(""));
    EXPECT_FALSE(none.hasHelpFile);
    EXPECT_EQ(none.helpFile, "NoHelp");
    EXPECT_EQ(none.title, "Pathlet");
    EXPECT_EQ(none.topic, "");
    EXPECT_EQ(none.geometry, (WindowGeometry{100, 200, 500, 300}));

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
    for (const char* text : {"", "HelpFile = NoHelp\r\n", "HelpFile = \r\n", "[G]\r\nHelpFile = a.htm\r\n"})
        EXPECT_FALSE(readStartSettings(PathletIni::parse(text)).hasHelpFile) << text;
}

TEST(ViewerRules, WhatAPollMeans) {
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
    ini.set(startedValues(2097179));
    EXPECT_EQ(ini.serialize(),
              "HelpFile = orvel3hlp.htm\r\nLASTHELP = #Table\r\nLASTTIME = 999\r\nHANDLE = 2097179\r\n");
    ini.set(closingValues({12, -4, 640, 480}));
    EXPECT_EQ(ini.serialize(),
              "HelpFile = orvel3hlp.htm\r\nLASTHELP = \r\nLASTTIME = 000\r\nHANDLE = 0\r\n"
              "WinX = 12\r\nWinY = -4\r\nWinW = 640\r\nWinH = 480\r\n");
}

TEST(ViewerRules, UnusableStoredGeometryOpensANormalVisibleWindow) {
    const std::vector<ScreenArea> one = {{0, 0, 1280, 1024}};
    const std::vector<ScreenArea> two = {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
    const WindowGeometry fallback{100, 200, 500, 300};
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
