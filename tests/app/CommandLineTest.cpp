// Joining command-line parameters into one file name.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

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
