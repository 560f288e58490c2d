// SPDX-License-Identifier: GPL-3.0-or-later
// Joining command-line parameters into one file name.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace app {

// The first empty parameter ends the name, so {"/w/a", "", "ignored"} gives "/w/a". Two full paths
// are still one name with a blank in it.
TEST(CommandLine, ParametersJoinWithBlanksUntilAnEmptyOne) {
    const struct {
        std::vector<std::string> parameters;
        std::string expected;
    } rows[] = {
        {{}, ""},
        {{""}, ""},
        {{"/w/page.htm"}, "/w/page.htm"},
        {{"/w/my", "web", "page.htm"}, "/w/my web page.htm"},
        {{"/w/a.txt", "/w/b.txt"}, "/w/a.txt /w/b.txt"},
        {{"/w/a", "", "ignored"}, "/w/a"},
        {{"/w/größe.txt"}, "/w/größe.txt"},
    };
    for (const auto& r : rows) EXPECT_EQ(commandline::joinedFileName(r.parameters), r.expected);
}

// The name is put behind the folder with "./" and doubled slashes taken out, while a closing slash
// and blanks stay. An empty name stays empty instead of turning into the folder itself.
TEST(CommandLine, ARelativeNameIsMadeAbsoluteAgainstTheWorkingFolder) {
    const struct {
        const char* name;
        const char* expected;
    } rows[] = {
        {"page.htm", "/home/u/site/page.htm"},
        {"./page.htm", "/home/u/site/page.htm"},
        {"sub//page.htm", "/home/u/site/sub/page.htm"},
        {"../other/page.htm", "/home/u/site/../other/page.htm"},  // ".." may climb out of a link
        {"/abs/page.htm", "/abs/page.htm"},
        {"my page .htm", "/home/u/site/my page .htm"},
        {"folder/", "/home/u/site/folder/"},
        {"", ""},
    };
    for (const auto& r : rows) EXPECT_EQ(commandline::absoluteFileName(r.name, "/home/u/site"), r.expected) << r.name;
    // The root folder already ends in a slash, so a second one must not be added.
    EXPECT_EQ(commandline::absoluteFileName("a.txt", "/"), "/a.txt");
}

}  // namespace app
