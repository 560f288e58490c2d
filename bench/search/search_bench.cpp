// SPDX-License-Identifier: GPL-3.0-or-later
// Replace All on a generated 10 MB page, once with 10,000 and once with 100,000 matches of
// the same search text and the same replacement: the time of one All and the time per
// replacement, in the real editing control and in the bare text rule.
//
//   orvel_search_bench [--runs N] [--megabytes M]
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "documents/Document.h"
#include "editor/Editor.h"
#include "editor/EditorSetup.h"
#include "framework/Settings.h"
#include "search/SearchActions.h"
#include "search/SearchText.h"

namespace {

using Sci = QsciScintillaBase;
using Clock = std::chrono::steady_clock;

// Matching has to ignore letter case, since generatePage writes this word in four spellings and
// expects each one to count.
const std::string needle = "Needle";
// Two bytes longer than the needle, so each replacement changes the length of the text: 10,000 of
// them add 20,000 bytes.
const std::string replacement = "thimble!";

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Sorts its own copy, so the caller's order stays. The list must not be empty; main keeps runs at
// 1 or more. Five values give v[2], four give the mean of v[1] and v[2].
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "search_bench: %s\n", what);
    std::exit(1);
}

// A page of `size` bytes holding exactly `matches` occurrences of the needle, spread
// evenly and written in changing letter case; the filler never contains it.
std::string generatePage(std::size_t size, std::size_t matches) {
    static const char* const filler[] = {
        "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit.</p>\n",
        "<TD ALIGN=\"left\"><A HREF=\"pages/index.htm\">Home</A></TD>\n",
        "<!-- a comment about the layout of this table -->\n",
        "<H2>Section</H2><B>bold</B> and <I>italic</I> words\n",
    };
    const char* const cases[] = {"Needle", "needle", "NEEDLE", "nEEdle"};
    // The filler bytes before each match. 10,000,000 bytes with 10,000 matches give 1000 - 6 =
    // 994, with 100,000 matches 100 - 6 = 94. The subtraction is unsigned, so size / matches must
    // not fall below the needle's length.
    const std::size_t gap = size / matches - needle.size();
    std::string page;
    page.reserve(size + 256);
    std::size_t f = 0;
    for (std::size_t m = 0; m < matches; ++m) {
        const std::size_t target = page.size() + gap;
        while (page.size() < target) {
            const char* line = filler[f++ % 4];
            // The last line of a gap is cut to end exactly at target, which keeps the distance
            // between matches constant. The next gap goes on with the next filler line.
            page.append(line, std::min(std::strlen(line), target - page.size()));
        }
        page += cases[m % 4];
    }
    while (page.size() < size) page += filler[f++ % 4];
    page.resize(std::max(page.size(), size));
    // Counts with the same text rule that measure times later, so a page that breaks the promise
    // above ends the run before anything is measured.
    if (search::replaceAllAfter(page, 0, 0, needle, "").matches != matches) fail("generated page has the wrong count");
    return page;
}

struct Figures {
    double editorAll;  // seconds, median
    double textRule;   // seconds, median
};

// One All as the dialog runs it: Search selects the first match, All replaces it and
// every match after it.
Figures measure(const std::string& page, std::size_t matches, int runs, QWidget& host) {
    std::vector<double> editorTimes, ruleTimes;
    for (int run = 0; run < runs; ++run) {
        // Each run needs a new document, because the All of the run before left no match in its
        // text.
        documents::Document::Setup setup;
        setup.fileName = "page.htm";
        setup.kind = documents::DocumentKind::Html;
        auto doc = std::make_unique<documents::Document>(std::move(setup), framework::EditorSettings{}, nullptr);
        editor::EditorControl* ed = &doc->control();
        ed->setParent(&host);
        ed->setGeometry(0, 0, 800, 600);
        ed->show();
        // Loading the page is kept out of the undo history. Collection is switched on again before
        // the clock starts, so the timed All includes the cost of recording its undo steps.
        ed->send(Sci::SCI_SETUNDOCOLLECTION, 0);
        ed->send(Sci::SCI_ALLOCATE, page.size() + 1);
        ed->sendPointer(Sci::SCI_ADDTEXT, page.size(), page.data());
        ed->send(Sci::SCI_SETUNDOCOLLECTION, 1);
        // Adding the text leaves the caret behind it; the search has to start from the top to
        // select the first match.
        ed->send(Sci::SCI_GOTOPOS, 0);
        // Handles the pending show and layout events now, so that they don't fall into the timed
        // part.
        QApplication::processEvents();
        if (!search::findNextMatch(*doc, needle)) fail("no first match");

        const auto t0 = Clock::now();
        const std::size_t after = search::replaceAll(*doc, needle, replacement);
        const auto t1 = Clock::now();
        // The result leaves out the match that was already selected: 10,000 matches must give
        // 9,999 here.
        if (after + 1 != matches) fail("All replaced the wrong number of matches");
        // For 10,000 matches on 10,000,000 bytes this is 10,000,000 + 10,000 * 2 = 10,020,000.
        const std::size_t expectedLength = page.size() + matches * (replacement.size() - needle.size());
        if (static_cast<std::size_t>(ed->send(Sci::SCI_GETLENGTH)) != expectedLength) fail("wrong length after All");
        editorTimes.push_back(seconds(t0, t1));
        doc.reset();
        QApplication::processEvents();

        const auto r0 = Clock::now();
        const search::TailReplacement t = search::replaceAllAfter(page, 0, 0, needle, replacement);
        const auto r1 = Clock::now();
        if (t.matches != matches) fail("the text rule found the wrong number of matches");
        ruleTimes.push_back(seconds(r0, r1));
    }
    return {median(editorTimes), median(ruleTimes)};
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication is constructed, which reads the variable to choose its
    // platform. A value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int runs = 5;
    std::size_t megabytes = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        // atoi gives 0 for text that is no number, and max turns that into one run.
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--megabytes") == 0)
            megabytes = static_cast<std::size_t>(std::max(1, std::atoi(argv[i + 1])));
    }
    QApplication app(argc, argv);
    QWidget host;
    host.resize(800, 600);
    host.show();

    // Decimal megabytes. The smallest page, 1,000,000 bytes, still leaves 10 bytes for each of
    // 100,000 matches: 4 of filler and 6 of needle.
    const std::size_t size = megabytes * 1000 * 1000;
    const std::size_t counts[] = {10000, 100000};
    Figures f[2];
    // The page is built before measure is entered, so its cost is in neither time.
    for (int i = 0; i < 2; ++i) f[i] = measure(generatePage(size, counts[i]), counts[i], runs, host);

    std::printf("Replace All of \"%s\" by \"%s\" on a %zu MB page, median of %d runs\n\n", needle.c_str(),
                replacement.c_str(), megabytes, runs);
    std::printf("%-10s | %-16s | %-18s | %-16s | %-18s\n", "matches", "All in editor", "per replacement",
                "text rule alone", "per replacement");
    std::printf("-----------+------------------+--------------------+------------------+-------------------\n");
    for (int i = 0; i < 2; ++i)
        std::printf("%-10zu | %13.1f ms | %15.1f ns | %13.1f ms | %15.1f ns\n", counts[i], f[i].editorAll * 1e3,
                    f[i].editorAll / static_cast<double>(counts[i]) * 1e9, f[i].textRule * 1e3,
                    f[i].textRule / static_cast<double>(counts[i]) * 1e9);
    // The divisors repeat the values of counts and must change with them. 0.02 s for 10,000 is
    // 2,000 ns each, 0.25 s for 100,000 is 2,500 ns each: a ratio of 1.25. The targets are only
    // printed; the exit code doesn't depend on them.
    const double ratio = (f[1].editorAll / 100000.0) / (f[0].editorAll / 10000.0);
    std::printf("\nper-replacement time at 100,000 / at 10,000: %.2f (target at most 1.2)\n", ratio);
    std::printf("one All with 100,000 replacements: %.3f s (target under 1 s)\n", f[1].editorAll);
    return 0;
}
