// SPDX-License-Identifier: GPL-3.0-or-later
// Check Site on a small site that plants each kind of fault, and Check Page on unsaved text.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "SiteFixture.h"
#include "site/SiteCheck.h"

using namespace site;
using sitetest::lines;
using sitetest::page;
using Lines = std::vector<std::string>;

namespace {

// Body lines start at line 5 of a page().
void plantFaults(const sitetest::SiteFolderFixture& site) {
    site.write("index.htm", page("<A NAME=\"top\"></A>\n"                                                 // 5
                                 "<P><A HREF=\"a.htm\">A</A> <A HREF=\"a.htm#there\">there</A></P>\n"     // 6
                                 "<P><A HREF=\"sub/\">sub</A> <IMG SRC=\"pics/logo.gif\" ALT=\"\"></P>\n"  // 7
                                 "<P><A HREF=\"missing.htm\">gone</A> <A HREF=\"#top\">up</A></P>\n"      // 8
                                 "<P><IMG SRC=\"Pics/Logo.GIF\" ALT=\"case\"></P>\n"                      // 9
                                 "<P><A HREF=\"a.htm#nowhere\">no target there</A></P>\n"                 // 10
                                 "<P><A HREF=\"#gone\">no target here</A></P>\n"                          // 11
                                 "<P><A HREF=\"http://example.org/\">web</A> <A\n"                        // 12
                                 "HREF=\"mailto:me@example.org\">mail</A></P>\n"                          // 13
                                 "<P><A HREF=\"../outside.htm\">out</A> <A HREF=\"empty/\">empty</A></P>\n"  // 14
                                 "<P><A HREF=\"index.htm#top\">this page</A> <A HREF=\"INDEX.HTM\">x</A></P>\n",  // 15
                                 "Home"));
    site.write("a.htm", page("<A NAME=\"there\"></A>\n"                            // 5
                             "<P><B>bold <I>both</B></I></P>\n"                    // 6
                             "<BLINKY>x</BLINKY>\n"                                // 7
                             "<P ID=\"twice\">one</P><P ID=\"twice\">two</P>\n"    // 8
                             "<P COLOUR=\"red\" data-note=\"fine\">x</P>\n"        // 9
                             "<DIV>unclosed\n"                                     // 10
                             "<P><A HREF=\"index.htm\">home</A></P>\n"));          // 11
    site.write("sub/index.html", page("<P><A HREF=\"../index.htm#top\">home</A> <A HREF=\"../a.htm#there\">a</A></P>\n"
                                      "<P><IMG SRC=\"logo.gif\" ALT=\"\"></P>\n"));
    site.write("orphan.htm", page("<P><A HREF=\"index.htm\">home</A></P>\n"));
    site.write("pics/logo.gif", "GIF89a");
    site.write("empty/readme.txt", "nothing here");
}

}  // namespace

TEST(SiteCheck, FindsEveryPlantedFaultAndNothingElse) {
    sitetest::SiteFolderFixture site;
    plantFaults(site);
    const auto before = site.snapshot();

    CheckControl control;
    const SiteReport report = checkSite(site.root(), CheckOptions{}, control);
    EXPECT_FALSE(report.cancelled);
    EXPECT_EQ(report.pagesChecked, 4u);
    EXPECT_EQ(lines(report.problems),
              (Lines{
                  // libtidy's own lines and texts; the DATA- attribute is allowed.
                  "a.htm:6: replacing unexpected b with </b>",
                  "a.htm:7: <blinky> is not recognized!",
                  "a.htm:8: <p> anchor \"twice\" already defined",
                  "a.htm:9: <p> unknown attribute \"colour\"",
                  "a.htm:10: missing </div>",
                  "index.htm:8: HREF \"missing.htm\": no such file",
                  "index.htm:9: SRC \"Pics/Logo.GIF\": only \"pics/logo.gif\" exists (letter case differs)",
                  "index.htm:10: HREF \"a.htm#nowhere\": no target \"nowhere\" in a.htm",
                  "index.htm:11: HREF \"#gone\": no target \"gone\" in this page",
                  "index.htm:14: HREF \"../outside.htm\": outside the site folder",
                  "index.htm:14: HREF \"empty/\": a folder without index.htm or index.html",
                  "index.htm:15: HREF \"INDEX.HTM\": only \"index.htm\" exists (letter case differs)",
                  // Resolved from the page's own folder.
                  "sub/index.html:6: SRC \"logo.gif\": no such file",
              }));
    const ProblemKind kinds[] = {ProblemKind::Markup,        ProblemKind::Markup,      ProblemKind::Markup,
                                 ProblemKind::Markup,        ProblemKind::Markup,      ProblemKind::MissingFile,
                                 ProblemKind::LetterCase,    ProblemKind::MissingTarget, ProblemKind::MissingTarget,
                                 ProblemKind::OutsideSite,   ProblemKind::FolderLink,  ProblemKind::LetterCase,
                                 ProblemKind::MissingFile};
    ASSERT_EQ(report.problems.size(), std::size(kinds));
    for (std::size_t i = 0; i < std::size(kinds); ++i)
        EXPECT_EQ(report.problems[i].kind, kinds[i]) << formatProblem(report.problems[i]);
    EXPECT_EQ(lines(report.notChecked), (Lines{
                                            "index.htm:12: HREF \"http://example.org/\": not checked",
                                            "index.htm:12: HREF \"mailto:me@example.org\": not checked",
                                        }));
    EXPECT_EQ(lines(report.unlinked), (Lines{"orphan.htm: no other page links here"}));
    // libtidy read every page; nothing was written anywhere.
    EXPECT_EQ(site.snapshot(), before);
    EXPECT_EQ(control.progress().stage, Progress::Stage::Done);
}
