// SPDX-License-Identifier: GPL-3.0-or-later
// Times the tag pass, the file-name pass and the style block reader on 5 and 10 MiB pages and
// prints, for each pass and page, the times and their ratio (linear time: about 2).
//
//   orvel_authoring_bench [Google Benchmark options]
//
// Pages: a realistic hand-written page with a style block; and pages made to
// defeat naive "find from here, else the lower-case form" searches: many tags
// and no double quote, many lower-case links and no upper-case one, one
// enormous line, and a style block with no rules in front of a page with no selectors.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "authoring/CaseFilter.h"
#include "styles/StyleSet.h"

namespace {

constexpr std::size_t mebibyte = 1024 * 1024;

// Pseudo-random numbers from a fixed seed. Pages built in one run draw the same sequence, so the
// 10 MiB realistic page begins with the same text as the 5 MiB one, and their times differ by size
// and not by content.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // Gives 0 to n - 1, so n must not be 0. The state moves on by a constant and a copy of it is
    // mixed; the sums and products wrap around, which unsigned arithmetic allows. The remainder is
    // taken in 64 bits, before the cast.
    unsigned below(unsigned n) {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<unsigned>((z ^ (z >> 31)) % n);
    }

private:
    std::uint64_t state_;
};

// Repeats pieces from `make` after `head` until `size` bytes, then closes the page.
template <typename Make>
std::string fill(std::string head, std::size_t size, Make make) {
    // `size` must be at least the 18 bytes of this tail, or the subtraction below wraps around to
    // a huge length.
    const std::string tail = "\r\n</BODY></HTML>\r\n";
    std::string page = std::move(head);
    // The last piece may overshoot `size` before the cut below. The spare 4096 bytes hold the
    // longest piece made here, so the page is not moved while it grows.
    page.reserve(size + 4096);
    while (page.size() + tail.size() < size) make(page);
    // Makes the page exactly `size` bytes: 5 MiB is 5242880, so the text is cut at 5242862 and the
    // tail fills the rest. The cut can fall inside a word or a tag.
    page.resize(size - tail.size());
    page += tail;
    return page;
}

// Half of the pieces are paragraphs; the rest are headings, links, pictures and commented tables.
// The style block in the head is built by the styles code itself, so the style reader meets a
// block in its own form.
std::string realisticPage(std::size_t size) {
    styles::StyleSet set;
    styles::defaultStyleSet(set);
    std::string head = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n<HTML>\r\n<HEAD>\r\n"
                       "<TITLE>Village Walks</TITLE>\r\n" +
                       styles::buildStyleBlock(set, "", styles::defaultBlockTail) + "</HEAD>\r\n<BODY>\r\n";
    static const char* const words[] = {"the", "river",  "Meadow", "walk",     "Bridge", "and",
                                        "of",  "Summer", "path",   "to",       "Castle", "mill",
                                        "a",   "lane",   "Church", "visitors", "map",    "hill"};
    Random random(5);
    // Number of headings so far. Back links draw from 0 to this number: the added 1 keeps the
    // argument of below() from being 0 before the first heading, where the link becomes #S0, which
    // no heading defines.
    unsigned section = 0;
    return fill(head, size, [&](std::string& page) {
        switch (random.below(8)) {
        case 0:
            ++section;
            page +=
                "<H2><A NAME=\"S" + std::to_string(section) + "\">Section " + std::to_string(section) + "</A></H2>\r\n";
            break;
        case 1:
            page += "<A HREF=\"Walks/Route" + std::to_string(random.below(90)) + ".HTM\">Route</A> <A HREF=\"#S" +
                    std::to_string(random.below(section + 1)) + "\">Back</A>\r\n";
            break;
        case 2:
            page += "<IMG SRC=\"Pics/Photo" + std::to_string(random.below(400)) +
                    ".GIF\" ALT=\"A photo\" WIDTH=\"120\" HEIGHT=\"90\">\r\n";
            break;
        case 3:
            page += "<!-- Updated by hand -->\r\n<TABLE BORDER=\"1\"><TR><TD>Start</TD><TD>End</TD></TR></TABLE>\r\n";
            break;
        default: {
            page += "<P>";
            // 10 to 49 words. About one in twelve is followed by a comma and a line break, so line
            // lengths vary.
            for (unsigned w = 10 + random.below(40); w > 0; --w) {
                page += words[random.below(std::size(words))];
                page += random.below(12) == 0 ? ",\r\n" : " ";
            }
            page += "<B>note</B> &AMP; more.</P>\r\n";
        }
        }
    });
}

// Each piece holds eight tags. A search for a quote started at each of them would run to the end
// of the page every time, and doubling the page would take four times as long.
std::string manyTagsNoQuotes(std::size_t size) {
    return fill("<HTML><HEAD><TITLE>T</TITLE></HEAD><BODY>\r\n", size, [](std::string& page) {
        page += "<P>Plain words and more plain words.</P>\r\n<B>Bold</B> <I>it</I> <U>u</U>\r\n";
    });
}

// Tag and attribute names are lower case up to the closing tags that fill() adds. Lines end in a
// bare line feed here, unlike on the other pages.
std::string lowerCaseLinksOnly(std::size_t size) {
    return fill("<html><head><title>t</title></head><body>\n", size, [](std::string& page) {
        page += "<a href=\"Walks/Route.HTM\">Next</a> <img src=\"Pics/A.GIF\"> <embed src=\"Song.MID\">\n";
    });
}

// Each line end character becomes one space, so the page keeps its size and differs from the
// realistic one in nothing but its line ends.
std::string oneEnormousLine(std::size_t size) {
    std::string page = realisticPage(size);
    for (char& c : page)
        if (c == '\r' || c == '\n') c = ' ';
    return page;
}

// A reader that looked past the end of the block for a rule would go through the whole page.
std::string emptyBlockNoSelectors(std::size_t size) {
    return fill(
        "<HTML><HEAD><TITLE>T</TITLE>\r\n<STYLE TYPE=\"TEXT/CSS\">\r\n</STYLE>\r\n</HEAD>\r\n", size,
        [](std::string& page) { page += "<P>Plain words and more plain words.</P>\r\n<B>Bold</B> <I>it</I>\r\n"; });
}

struct PageKind {
    const char* name;
    std::string (*make)(std::size_t);
};
// A name is part of the cache key, the benchmark name and the table lookup, so it must be unique:
// two kinds of the same name would share one page.
const PageKind pages[] = {
    {"realistic", realisticPage},
    {"manyTagsNoQuotes", manyTagsNoQuotes},
    {"lowerCaseLinksOnly", lowerCaseLinksOnly},
    {"oneEnormousLine", oneEnormousLine},
    {"emptyBlockNoSelectors", emptyBlockNoSelectors},
};

struct Pass {
    const char* name;
    void (*run)(const std::string& page);
};
// The lambdas capture nothing, which lets them be stored as plain function pointers. DoNotOptimize
// keeps the compiler from dropping work whose result nobody reads.
const Pass passes[] = {
    {"tagPass",
     [](const std::string& page) {
         benchmark::DoNotOptimize(authoring::applyCaseSettings(page, authoring::tagPassOnly, {true, false}));
     }},
    {"fileNamePass",
     [](const std::string& page) {
         benchmark::DoNotOptimize(authoring::applyCaseSettings(page, authoring::fileNamePassOnly, {false, true}));
     }},
    {"styleReader",
     [](const std::string& page) {
         // A new set for each iteration, so that no rules carry over from the one before; making
         // it is part of the time.
         styles::StyleSet set;
         benchmark::DoNotOptimize(styles::readStyleBlock(page, set));
         benchmark::DoNotOptimize(set);
     }},
};

// Builds a page at its first use and keeps it until the program ends, so all passes and
// repetitions read the same bytes. The returned reference stays good because a map does not move
// its elements when others are added.
const std::string& cachedPage(const PageKind& kind, std::size_t megabytes) {
    static std::map<std::pair<std::string, std::size_t>, std::string> cache;
    auto& page = cache[{kind.name, megabytes}];
    if (page.empty()) page = kind.make(megabytes * mebibyte);
    return page;
}

// Keeps the median and the fastest time of every benchmark for the closing
// table. Other work on the machine only ever adds time, so the fastest of the
// repetitions is the steadier figure for the ratio.
class TableReporter : public benchmark::ConsoleReporter {
public:
    // Both maps are keyed by the registered name, such as tagPass/realistic/5MiB, without what the
    // library appends for repetitions or minimum time.
    std::map<std::string, double> medians;  // name -> milliseconds
    std::map<std::string, double> fastest;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Aggregate) continue;
            // The time comes in the unit of the benchmark, which is milliseconds because main
            // registers them so. "min" below must match the name of the statistic added there.
            if (r.aggregate_name == "median") medians[r.run_name.function_name] = r.GetAdjustedRealTime();
            if (r.aggregate_name == "min") fastest[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    for (const Pass& pass : passes)
        for (const PageKind& kind : pages)
            for (const std::size_t mb : {5, 10}) {
                const std::string name = std::string(pass.name) + "/" + kind.name + "/" + std::to_string(mb) + "MiB";
                // The lambda runs long after this loop. It may hold `pass` and `kind` by reference
                // because they are elements of static tables, but `mb` must be copied.
                benchmark::RegisterBenchmark(name.c_str(),
                                             [&pass, &kind, mb](benchmark::State& state) {
                                                 // Fetched before the timed loop, so building the
                                                 // page is not counted.
                                                 const std::string& page = cachedPage(kind, mb);
                                                 for (auto _ : state) pass.run(page);
                                                 state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                                                         static_cast<std::int64_t>(page.size()));
                                             })
                    ->Unit(benchmark::kMillisecond)
                    ->Repetitions(9)
                    ->ComputeStatistics(
                        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
                    ->ReportAggregatesOnly(true)
                    ->MinTime(0.1);
            }
    // Takes the library's own options, such as a filter, out of the arguments; it has to come
    // before the run.
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nMilliseconds per pass, median and fastest of the repetitions\n"
                "(target: under 100 ms at 10 MiB; doubling the page at most doubles the time, ratio at most 2.2)\n");
    std::printf("%-14s %-22s %9s %9s %9s %9s %7s\n", "pass", "page", "5 median", "5 min", "10 median", "10 min",
                "ratio");
    for (const Pass& pass : passes)
        for (const PageKind& kind : pages) {
            const std::string five = std::string(pass.name) + "/" + kind.name + "/5MiB";
            const std::string ten = std::string(pass.name) + "/" + kind.name + "/10MiB";
            // A filter on the command line may have left out either size, and then there is no
            // ratio to show.
            if (!reporter.fastest.count(five) || !reporter.fastest.count(ten)) continue;
            // The ratio uses the fastest times: 20 ms at 5 MiB and 42 ms at 10 MiB give 2.10.
            std::printf("%-14s %-22s %9.3f %9.3f %9.3f %9.3f %7.2f\n", pass.name, kind.name, reporter.medians[five],
                        reporter.fastest[five], reporter.medians[ten], reporter.fastest[ten],
                        reporter.fastest[ten] / reporter.fastest[five]);
        }
    return 0;
}
