// SPDX-License-Identifier: GPL-3.0-or-later
// Check Site on a small site that plants each kind of fault, and Check Page on unsaved text.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <iterator>
#include <string>
#include <vector>

#include "SiteFixture.h"
#include "site/SiteCheck.h"
#include "support/ChildProcesses.h"

namespace site {

using sitetest::lines;
using sitetest::page;
using Lines = std::vector<std::string>;

namespace {

// Body lines start at line 5 of a page().
void plantFaults(const sitetest::SiteFolderFixture& site) {
    site.write("index.htm", page("<A NAME=\"top\"></A>\n"                                                         // 5
                                 "<P><A HREF=\"a.htm\">A</A> <A HREF=\"a.htm#there\">there</A></P>\n"             // 6
                                 "<P><A HREF=\"sub/\">sub</A> <IMG SRC=\"pics/logo.gif\" ALT=\"\"></P>\n"         // 7
                                 "<P><A HREF=\"missing.htm\">gone</A> <A HREF=\"#top\">up</A></P>\n"              // 8
                                 "<P><IMG SRC=\"Pics/Logo.GIF\" ALT=\"case\"></P>\n"                              // 9
                                 "<P><A HREF=\"a.htm#nowhere\">no target there</A></P>\n"                         // 10
                                 "<P><A HREF=\"#gone\">no target here</A></P>\n"                                  // 11
                                 "<P><A HREF=\"http://example.org/\">web</A> <A\n"                                // 12
                                 "HREF=\"mailto:me@example.org\">mail</A></P>\n"                                  // 13
                                 "<P><A HREF=\"../outside.htm\">out</A> <A HREF=\"empty/\">empty</A></P>\n"       // 14
                                 "<P><A HREF=\"index.htm#top\">this page</A> <A HREF=\"INDEX.HTM\">x</A></P>\n",  // 15
                                 "Home"));
    site.write("a.htm", page("<A NAME=\"there\"></A>\n"                          // 5
                             "<P><B>bold <I>both</B></I></P>\n"                  // 6
                             "<BLINKY>x</BLINKY>\n"                              // 7
                             "<P ID=\"twice\">one</P><P ID=\"twice\">two</P>\n"  // 8
                             "<P COLOUR=\"red\" data-note=\"fine\">x</P>\n"      // 9
                             "<DIV>unclosed\n"                                   // 10
                             "<P><A HREF=\"index.htm\">home</A></P>\n"));        // 11
    // The links climb out of the folder with ".." and are good. The picture is not: from this page
    // it means sub/logo.gif, although a logo.gif exists in pics.
    site.write("sub/index.html", page("<P><A HREF=\"../index.htm#top\">home</A> <A HREF=\"../a.htm#there\">a</A></P>\n"
                                      "<P><IMG SRC=\"logo.gif\" ALT=\"\"></P>\n"));
    // Links out to index.htm, but no page links to it, which is what puts it on the unlinked list.
    site.write("orphan.htm", page("<P><A HREF=\"index.htm\">home</A></P>\n"));
    site.write("pics/logo.gif", "GIF89a");
    // The file makes the folder exist without an index page, so the link to "empty/" is reported
    // as a folder link and not as a missing file.
    site.write("empty/readme.txt", "nothing here");
}

}  // namespace

TEST(SiteCheck, FindsEveryPlantedFaultAndNothingElse) {
    sitetest::SiteFolderFixture site;
    plantFaults(site);
    // Compared again after the check, which must leave the site folder as it found it.
    const auto before = site.snapshot();

    CheckControl control;
    const SiteReport report = checkSite(site.root(), CheckOptions{}, control);
    EXPECT_FALSE(report.cancelled);
    // index.htm, a.htm, sub/index.html and orphan.htm; the picture and the text file do not count
    // as pages.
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
    // Runs parallel to the lines above: entry i is the kind of problem i. Index 9, OutsideSite,
    // belongs to ../outside.htm, and index 10, FolderLink, to empty/. A new line above needs its
    // kind at the same place here.
    const ProblemKind kinds[] = {ProblemKind::Markup,      ProblemKind::Markup,        ProblemKind::Markup,
                                 ProblemKind::Markup,      ProblemKind::Markup,        ProblemKind::MissingFile,
                                 ProblemKind::LetterCase,  ProblemKind::MissingTarget, ProblemKind::MissingTarget,
                                 ProblemKind::OutsideSite, ProblemKind::FolderLink,    ProblemKind::LetterCase,
                                 ProblemKind::MissingFile};
    // Has to stop the test when the sizes differ, because the loop below indexes both lists with
    // one counter.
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

TEST(SiteCheck, HostileFilesEachGetALineAndNeverStopTheCheck) {
    sitetest::SiteFolderFixture site;
    // The body below creates its files in this folder as another user, so the folder is handed
    // over before the switch.
    testsupport::handOver(site.root());
    // As an unprivileged user, so that the files it may not read stay unread.
    testsupport::runUnprivileged([&] {
        // The three links lead to things that cannot be read, and only the one to loop1.htm counts
        // as broken: a link to a locked page or into a closed folder is no fault of this page. No
        // page here links back to index.htm, yet it is not on the unlinked list below.
        site.write("index.htm", page("<P><A HREF=\"locked.htm\">a</A> <A HREF=\"closed/page.htm\">b</A> "
                                     "<A HREF=\"loop1.htm\">c</A></P>\n"));
        site.write("locked.htm", page("<P>secret</P>\n"));
        ASSERT_EQ(::chmod(site.path("locked.htm").c_str(), 0), 0);
        site.write("closed/page.htm", page("<P>inside</P>\n"));
        // Must come after the page inside has been written, since nothing can be created in a
        // folder without permissions. The mode is set back before the test ends.
        ASSERT_EQ(::chmod(site.path("closed").c_str(), 0), 0);
        // Each link names the other, so resolving either one never reaches a file. Both are
        // reported as loops, and the link to loop1.htm in index.htm as a missing file.
        site.symlink("loop1.htm", "loop2.htm");
        site.symlink("loop2.htm", "loop1.htm");
        site.symlink("self", ".");  // followed, it would lead round for ever
        site.symlink("dangling.htm", "nowhere.htm");
        {
            // 50 MB that take no room: never read.
            const int fd = ::open(site.path("big.htm").c_str(), O_CREAT | O_WRONLY, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::ftruncate(fd, 50 * 1024 * 1024), 0);
            ::close(fd);
        }
        // The length is given because the literal holds NUL bytes. Without it the string would end
        // after the first 8 bytes and hold no NUL at all, and the file would no longer be a binary
        // one for this test. The valid page that follows must not change the verdict.
        site.write("binary.htm", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + page("<P>x</P>\n"));
        ASSERT_EQ(::mkfifo(site.path("pipe.htm").c_str(), 0644), 0);  // opened for reading, it would wait
        // Nested deeper than a thread's stack holds for libtidy, and nested so
        // that libtidy would take many seconds.
        std::string deep = "<HTML><BODY>", slow = "<HTML><BODY>";
        for (int i = 0; i < 300000; ++i) deep += "<DIV>";
        for (int i = 0; i < 40000; ++i) slow += "<DIV>";
        for (int i = 0; i < 40000; ++i) slow += "</DIV>";
        site.write("deep.htm", deep + "</BODY></HTML>");
        site.write("slow.htm", slow + "</BODY></HTML>");

        CheckOptions options;
        // Short enough to keep the test quick; it appears in the expected text for slow.htm as 0.2
        // s.
        options.markup.timeLimit = std::chrono::milliseconds(200);
        CheckControl control;
        const SiteReport report = checkSite(site.root(), options, control);
        // One line for each bad entry, in order of name, with the links of index.htm in their
        // place among them. Problems with a whole file or folder carry no line number, while a
        // stopped markup check names the line it had reached.
        EXPECT_EQ(lines(report.problems),
                  (Lines{
                      "big.htm: 50 MB, larger than 16 MB: not checked",
                      "binary.htm: binary file (it holds NUL bytes), not checked",
                      "closed: folder cannot be read: Permission denied",
                      "dangling.htm: symbolic link to nothing",
                      "deep.htm:1: markup check stopped at line 1: nested too deeply; links not checked",
                      "index.htm:5: HREF \"loop1.htm\": no such file",
                      "locked.htm: cannot be read: Permission denied",
                      "loop1.htm: symbolic link loop",
                      "loop2.htm: symbolic link loop",
                      "pipe.htm: not a regular file, not checked",
                      "self: symbolic link to a folder, not followed",
                      "slow.htm:1: markup check stopped at line 1 after 0.2 s; links not checked",
                  }));
        // Pages that exist but could not be read may still be linked to; the rest is listed.
        EXPECT_EQ(lines(report.unlinked), (Lines{
                                              "big.htm: no other page links here",
                                              "binary.htm: no other page links here",
                                              "deep.htm: no other page links here",
                                              "slow.htm: no other page links here",
                                          }));
        EXPECT_EQ(report.pagesChecked, 3u);  // index, deep and slow
        ::chmod(site.path("closed").c_str(), 0755);

        // A site folder that does not exist gives a report with one problem instead of a failure;
        // "." stands for the site folder itself.
        EXPECT_EQ(lines(checkSite(site.path("nothing"), options, control).problems),
                  (Lines{".: folder cannot be read: No such file or directory"}));
        // Check Page holds the same limit for the text it is given.
        EXPECT_EQ(
            lines(checkPage(site.root(), site.path("index.htm"), std::string(17 * 1024 * 1024, 'x'), options, control)
                      .problems),
            (Lines{"index.htm: 17 MB, larger than 16 MB: not checked"}));
    });
}

TEST(SiteCheck, CheckPageReadsTheGivenTextAndTheFolderOnDisk) {
    sitetest::SiteFolderFixture site;
    // The faults planted in a.htm and the other files are still on disk, but none of them may
    // appear in a report on a single page.
    plantFaults(site);
    // On disk index.htm is as planted; the editor holds other, unsaved text:
    // the target "top" is gone, "new" is there, one link more is broken.
    const std::string unsaved =
        page("<A NAME=\"new\"></A>\n"                                                  // 5
             "<P><A HREF=\"#top\">up</A> <A HREF=\"index.htm#new\">new</A></P>\n"      // 6
             "<P><A HREF=\"a.htm#there\">a</A> <A HREF=\"a.htm#nowhere\">b</A></P>\n"  // 7
             "<P><IMG SRC=\"pics/gone.gif\" ALT=\"\"> <A HREF=\"ftp://example.org/\">f</A></P>\n"
             "<P><B>open\n");  // 9
    const auto before = site.snapshot();
    // One control serves the three checks of this test in turn.
    CheckControl control;
    const SiteReport report = checkPage(site.root(), site.path("index.htm"), unsaved, CheckOptions{}, control);
    EXPECT_FALSE(report.cancelled);
    // The page's own targets come from the text given: "#top" fails although index.htm on disk
    // defines it, and "index.htm#new" passes although the file on disk lacks it. Targets in other
    // pages come from disk, so a.htm#there is found and a.htm#nowhere is not.
    EXPECT_EQ(lines(report.problems), (Lines{
                                          "index.htm:6: HREF \"#top\": no target \"top\" in this page",
                                          "index.htm:7: HREF \"a.htm#nowhere\": no target \"nowhere\" in a.htm",
                                          "index.htm:8: SRC \"pics/gone.gif\": no such file",
                                          "index.htm:9: missing </b> before </body>",
                                      }));
    EXPECT_EQ(lines(report.notChecked), (Lines{"index.htm:8: HREF \"ftp://example.org/\": not checked"}));
    // Checking one page says nothing about who links to the others, so orphan.htm is not listed
    // here although it is on disk.
    EXPECT_TRUE(report.unlinked.empty());
    EXPECT_EQ(site.snapshot(), before);

    // A page in a folder, not saved yet: its links count from its folder,
    // "/" from the site folder, and a link to itself by name uses the given text.
    const SiteReport fresh = checkPage(
        site.root(), site.path("sub/new.htm"),
        page("<A NAME=\"here\"></A><A HREF=\"new.htm#here\">a</A> <A HREF=\"/pics/logo.gif\">b</A> "
             "<A HREF=\"../pics/logo.gif\">c</A> <A HREF=\"index.html\">d</A> <A HREF=\"/nothing.htm\">e</A>\n"),
        CheckOptions{}, control);
    // Only the last of the five links is broken. new.htm#here is found in the text although
    // sub/new.htm is not on disk, "/pics/logo.gif" and "../pics/logo.gif" lead to the same
    // picture, and index.html is the one in sub.
    EXPECT_EQ(lines(fresh.problems), (Lines{"sub/new.htm:5: HREF \"/nothing.htm\": no such file"}));

    // A page outside the folder given counts from its own folder.
    const SiteReport outside =
        checkPage(site.path("sub"), site.path("a.htm"),
                  page("<A HREF=\"index.htm\">a</A> <A HREF=\"../a.htm\">b</A>\n"), CheckOptions{}, control);
    // The folder given is sub, but the page lies above it. index.htm is found beside the page;
    // counted from sub it would be missing, as that folder has only index.html. "../a.htm" then
    // leads out of the page's own folder and is reported as outside.
    EXPECT_EQ(lines(outside.problems), (Lines{"a.htm:5: HREF \"../a.htm\": outside the site folder"}));
}

}  // namespace site
