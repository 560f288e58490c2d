// SPDX-License-Identifier: GPL-3.0-or-later
// The background runner: progress, cancel inside a page, and one report whatever the threads' timing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SiteFixture.h"
#include "site/SiteCheckRunner.h"

namespace site {

using sitetest::lines;
using sitetest::page;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

namespace {

// What the listeners saw, from the checking threads.
struct Seen {
    // Guards progress and finished: the listeners write them under it while the test's own thread
    // waits in waitFor().
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Progress> progress;
    // Counts the calls of the second listener and is never reset. A Seen used for two checks
    // therefore has to wait for a count above 1 the second time.
    int finished = 0;

    // Both lambdas hold this object's address, so a Seen has to outlive the runner it is given to.
    // The tests get that by declaring it before the runner, since locals are destroyed in reverse
    // order.
    SiteCheckRunner::Listeners listeners() {
        return {[this](const Progress& p) {
                    std::lock_guard lock(mutex);
                    progress.push_back(p);
                    changed.notify_all();
                },
                [this] {
                    std::lock_guard lock(mutex);
                    ++finished;
                    changed.notify_all();
                }};
    }
    ::testing::AssertionResult waitFor(const std::function<bool()>& done, std::chrono::seconds deadline,
                                       const char* what) {
        // The condition runs with the mutex held, so it may read progress and finished directly
        // but must not lock the mutex itself. It is also tested before the first sleep, so an
        // event that came earlier is not missed.
        std::unique_lock lock(mutex);
        if (changed.wait_for(lock, deadline, done)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "waited " << deadline.count() << " s for " << what;
    }
};

// A site whose pages link to each other through folders, with faults of
// every kind spread over them by a fixed rule.
void writeMixedSite(const sitetest::SiteFolderFixture& site, int pages) {
    // The pages form a ring: with 120 pages, page 0 is part0/p0.htm and links to ../part1/p1.htm,
    // and page 119 in part3 links back to ../part0/p0.htm. The count has to be a multiple of 4.
    // With 121, the last page would look for p0.htm in part1, where it is not.
    for (int i = 0; i < pages; ++i) {
        const std::string folder = "part" + std::to_string(i % 4) + "/";
        const std::string next =
            "../part" + std::to_string((i + 1) % 4) + "/p" + std::to_string((i + 1) % pages) + ".htm";
        std::string body = "<A NAME=\"t" + std::to_string(i) + "\"></A>\n<P><A HREF=\"" + next + "#t" +
                           std::to_string((i + 1) % pages) + "\">next</A></P>\n";
        // The divisors differ so that faults fall together on some pages and not on others. Page 0
        // meets this rule and the next two, which puts it at the head of the report; page 1 meets
        // only the markup rule for i % 4 == 1.
        if (i % 3 == 0) body += "<P><IMG SRC=\"../pics/missing" + std::to_string(i) + ".gif\" ALT=\"\"></P>\n";
        if (i % 5 == 0) body += "<P><A HREF=\"" + next + "#none\">x</A> <A HREF=\"#gone\">y</A></P>\n";
        if (i % 7 == 0) body += "<P><IMG SRC=\"../PICS/Logo.gif\" ALT=\"\"></P>\n";
        if (i % 4 == 1) body += "<P><B>x</I></P><WIDGET>y</WIDGET>\n";
        // With 120 pages this hits 2, 8, 14 and so on up to 116, which makes the 20 links the test
        // expects under notChecked.
        if (i % 6 == 2) body += "<P><A HREF=\"http://example.org/" + std::to_string(i) + "\">w</A></P>\n";
        if (i % 9 == 4) body += "<DIV>open\n";
        site.write(folder + "p" + std::to_string(i) + ".htm", page(body));
    }
    site.write("pics/Logo.gif", "GIF89a");
    // Page 121 of the site when 120 are asked for. It stands outside the ring, so it is the one
    // page without a link to it.
    site.write("lonely.htm", page("<P>nobody links here</P>\n"));
}

// Keeps the report's order, so that two reports can be compared by kind as well as by their text.
std::vector<ProblemKind> kinds(const std::vector<SiteProblem>& problems) {
    std::vector<ProblemKind> out;
    for (const SiteProblem& p : problems) out.push_back(p.kind);
    return out;
}

// Needs a Seen that has not counted a finished check yet, or the first wait returns at once. The
// report is taken only after wait() has returned. A missing report is recorded as a failure and an
// empty one handed back, because the ASSERT macros cannot be used in a function that returns a
// value.
SiteReport runToEnd(SiteCheckRunner& runner, Seen& seen) {
    EXPECT_TRUE(seen.waitFor([&] { return seen.finished > 0; }, 60s, "the check to finish"));
    runner.wait();
    std::optional<SiteReport> report = runner.takeReport();
    EXPECT_TRUE(report.has_value());
    return report ? *report : SiteReport{};
}

}  // namespace

TEST(SiteCheckRunner, GivesTheSameReportWhateverTheNumberAndTimingOfThreads) {
    sitetest::SiteFolderFixture site;
    writeMixedSite(site, 120);

    std::vector<SiteReport> reports;
    // One thread gives the reference report. Eight run twice, so that two runs with equal settings
    // but different timing are compared too, and 32 adds more contention.
    for (unsigned threads : {1u, 8u, 8u, 32u}) {
        Seen seen;
        CheckOptions options;
        options.threads = threads;
        SiteCheckRunner runner(options, seen.listeners());
        ASSERT_TRUE(runner.startSite(site.root()));
        reports.push_back(runToEnd(runner, seen));
        EXPECT_EQ(seen.finished, 1);
        EXPECT_FALSE(runner.takeReport().has_value()) << "a report is taken once";

        // The stages in order; the checking stage counts every page once.
        std::lock_guard lock(seen.mutex);
        ASSERT_FALSE(seen.progress.empty());
        Progress::Stage stage = Progress::Stage::Searching;
        std::size_t checked = 0;
        for (const Progress& p : seen.progress) {
            // Equal stages are allowed, since one stage may report many times; only a step back to
            // an earlier stage fails.
            EXPECT_GE(p.stage, stage);
            stage = p.stage;
            if (p.stage == Progress::Stage::Checking) {
                EXPECT_EQ(p.total, 121u);
                // The highest count is kept, so the test does not depend on the order in which the
                // threads' reports arrive.
                checked = std::max(checked, p.done);
            }
        }
        EXPECT_EQ(stage, Progress::Stage::Done);
        EXPECT_EQ(checked, 121u);
    }
    const SiteReport& first = reports.front();
    EXPECT_EQ(first.pagesChecked, 121u);
    // Every kind planted is there, in page order: part0/p0.htm first.
    EXPECT_EQ(first.problems.front().file, "part0/p0.htm");
    for (ProblemKind k :
         {ProblemKind::MissingFile, ProblemKind::LetterCase, ProblemKind::MissingTarget, ProblemKind::Markup})
        EXPECT_NE(std::find(kinds(first.problems).begin(), kinds(first.problems).end(), k),
                  kinds(first.problems).end());
    EXPECT_EQ(lines(first.unlinked), (Lines{"lonely.htm: no other page links here"}));
    EXPECT_EQ(first.notChecked.size(), 20u);
    for (const SiteReport& r : reports) {
        EXPECT_EQ(lines(r.problems), lines(first.problems));
        EXPECT_EQ(kinds(r.problems), kinds(first.problems));
        EXPECT_EQ(lines(r.notChecked), lines(first.notChecked));
        EXPECT_EQ(lines(r.unlinked), lines(first.unlinked));
    }

    // Check Page through the runner.
    Seen seen;
    SiteCheckRunner runner({}, seen.listeners());
    ASSERT_TRUE(runner.startPage(site.root(), site.path("part0/p0.htm"), page("<IMG SRC=\"x.gif\" ALT=\"\">\n")));
    EXPECT_EQ(lines(runToEnd(runner, seen).problems), (Lines{"part0/p0.htm:5: SRC \"x.gif\": no such file"}));
}

TEST(SiteCheckRunner, CancelEndsTheCheckWhileLibtidyIsInsidePages) {
    // Pages libtidy needs seconds each for: without cancel the check would take
    // many times the deadline below, on any number of cores.
    sitetest::SiteFolderFixture site;
    std::string slow = "<HTML><BODY>";
    for (int i = 0; i < 60000; ++i) slow += "<DIV>";
    for (int i = 0; i < 60000; ++i) slow += "</DIV>";
    slow += "</BODY></HTML>";
    for (int i = 0; i < 60; ++i) site.write("slow" + std::to_string(i) + ".htm", slow);

    Seen seen;
    CheckOptions options;
    // Far longer than the test's own deadlines, so that the time limit on a page cannot end the
    // check in place of cancel().
    options.markup.timeLimit = 10min;
    SiteCheckRunner runner(options, seen.listeners());
    ASSERT_TRUE(runner.startSite(site.root()));
    // Cancelling during the search for pages would not exercise libtidy, so the test first waits
    // until the latest progress report is from the checking stage.
    ASSERT_TRUE(
        seen.waitFor([&] { return !seen.progress.empty() && seen.progress.back().stage == Progress::Stage::Checking; },
                     60s, "the pages to be checked"));
    std::this_thread::sleep_for(200ms);  // well inside the first pages
    EXPECT_TRUE(runner.running());
    EXPECT_FALSE(runner.startSite(site.root())) << "one check at a time";
    EXPECT_FALSE(runner.finished());
    EXPECT_FALSE(runner.takeReport().has_value());

    runner.cancel();
    // A cancelled check calls the finished listener like a complete one, and its report can be
    // taken. That report is marked as cancelled and carries no problems.
    ASSERT_TRUE(seen.waitFor([&] { return seen.finished > 0; }, 10s, "the cancelled check to end"));
    runner.wait();
    const std::optional<SiteReport> report = runner.takeReport();
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(report->cancelled);
    EXPECT_TRUE(report->problems.empty());
    EXPECT_EQ(seen.finished, 1);

    // The runner takes the next check.
    site.write("slow0.htm", page("<P>now quick</P>\n"));
    // With slow0.htm rewritten and the other 59 pages removed, one quick page is left, which is
    // the count the second report must give.
    for (int i = 1; i < 60; ++i) ::unlink(site.path("slow" + std::to_string(i) + ".htm").c_str());
    ASSERT_TRUE(runner.startSite(site.root()));
    // The same Seen already counted the cancelled check, so the second one is over only when the
    // count passes 1.
    ASSERT_TRUE(seen.waitFor([&] { return seen.finished > 1; }, 60s, "the second check"));
    runner.wait();
    const std::optional<SiteReport> second = runner.takeReport();
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(second->cancelled);
    EXPECT_EQ(second->pagesChecked, 1u);
}

TEST(SiteCheckRunner, DestroyingARunningRunnerCancelsAndWaits) {
    sitetest::SiteFolderFixture site;
    std::string slow = "<HTML><BODY>";
    for (int i = 0; i < 60000; ++i) slow += "<B>";
    for (int i = 0; i < 20; ++i) site.write("slow" + std::to_string(i) + ".htm", slow);
    // Declared outside the block because the runner's destructor may still call the listeners
    // while it waits for the check to end.
    Seen seen;
    {
        CheckOptions options;
        options.markup.timeLimit = 10min;
        SiteCheckRunner runner(options, seen.listeners());
        ASSERT_TRUE(runner.startSite(site.root()));
        ASSERT_TRUE(seen.waitFor(
            [&] { return !seen.progress.empty() && seen.progress.back().stage == Progress::Stage::Checking; }, 60s,
            "the pages to be checked"));
    }
    std::lock_guard lock(seen.mutex);
    // There is no call to cancel() or wait() in this test, so a count of 1 here shows that leaving
    // the block alone brought the check to its end, listener included.
    EXPECT_EQ(seen.finished, 1) << "the check ended before the runner went";
}

}  // namespace site
