// SPDX-License-Identifier: GPL-3.0-or-later
// Times the link and target scan, the target search of Jump to Target and the
// forgetting of a window's names, on generated pages, and prints each figure
// with the ratio of a doubled page (linear time: about 2).
//
//   orvel_links_bench --page25 PAGE_25M --page50 PAGE_50M [--runs N] [--save DIR]
//
// With --save, the name-heavy pages are also written to DIR (names10M.htm,
// names20M.htm) for the opening benchmark.
// PAGE_25M and PAGE_50M come from orvel_generate_page (run_links_bench.sh makes
// them). The name-heavy pages are built here: 10 MiB holding 100,000 targets
// and 100,000 links, and 20 MiB holding twice as many.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/LinkText.h"
#include "authoring/PageNames.h"

namespace {

constexpr std::size_t mebibyte = 1024 * 1024;

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(1);
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// `pairs` sections, each with a target and a link to it, filled with prose up to `size` bytes.
std::string nameHeavyPage(std::size_t size, int pairs) {
    std::string page = "<HTML>\r\n<HEAD>\r\n<TITLE>Index</TITLE>\r\n</HEAD>\r\n<BODY>\r\n";
    const std::string tail = "</BODY></HTML>\r\n";
    const std::size_t per = (size - page.size() - tail.size()) / static_cast<std::size_t>(pairs);
    std::string section;
    for (int k = 0; k < pairs; ++k) {
        const std::string n = std::to_string(k);
        section =
            "<H2><A NAME=\"t" + n + "\">Part " + n + "</A></H2>\r\n<P>See <A HREF=\"#t" + n + "\">part " + n + "</A>";
        const std::size_t room = per > section.size() + 6 ? per - section.size() - 6 : 0;
        section.append(room, ' ');
        section += "</P>\r\n";
        page += section;
    }
    page.resize(size - tail.size(), ' ');
    page += tail;
    return page;
}

double medianMs(int runs, const std::function<void()>& work, const std::function<void()>& prepare = {}) {
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        if (prepare) prepare();
        const auto t0 = std::chrono::steady_clock::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

struct Scan {
    double ms;
    std::size_t targets;
    std::size_t links;
};

Scan scan(const std::string& page, int runs) {
    authoring::PageNames names;
    const double ms = medianMs(
        runs, [&] { authoring::collectLinksAndTargets(names, 13, page); },
        [&] { authoring::forgetPageNames(names, 13); });
    return {ms, names.targets.size(), names.links.size()};
}

void printPair(const char* what, const Scan& small, const Scan& large, std::size_t smallSize, std::size_t largeSize) {
    std::printf("%-38s %5zu MiB %9.1f ms  %7zu targets %7zu links\n", what, smallSize / mebibyte, small.ms,
                small.targets, small.links);
    std::printf("%-38s %5zu MiB %9.1f ms  %7zu targets %7zu links   doubled: %.2fx (target <= 2.2x)\n", what,
                largeSize / mebibyte, large.ms, large.targets, large.links, large.ms / small.ms);
}

}  // namespace

int main(int argc, char** argv) {
    const char* page25 = nullptr;
    const char* page50 = nullptr;
    const char* saveFolder = nullptr;
    int runs = 7;
    for (int k = 1; k + 1 < argc; k += 2) {
        if (!std::strcmp(argv[k], "--page25"))
            page25 = argv[k + 1];
        else if (!std::strcmp(argv[k], "--page50"))
            page50 = argv[k + 1];
        else if (!std::strcmp(argv[k], "--runs"))
            runs = std::max(1, std::atoi(argv[k + 1]));
        else if (!std::strcmp(argv[k], "--save"))
            saveFolder = argv[k + 1];
    }
    if (!page25 || !page50) {
        std::fprintf(stderr, "usage: %s --page25 PAGE_25M --page50 PAGE_50M [--runs N]\n", argv[0]);
        return 2;
    }

    std::printf("Median of %d runs\n\n", runs);
    const std::string p25 = readFile(page25);
    const std::string p50 = readFile(page50);
    printPair("collectLinksAndTargets, generated", scan(p25, runs), scan(p50, runs), p25.size(), p50.size());

    const std::string h10 = nameHeavyPage(10 * mebibyte, 100000);
    const std::string h20 = nameHeavyPage(20 * mebibyte, 200000);
    if (saveFolder) {
        std::ofstream(std::string(saveFolder) + "/names10M.htm", std::ios::binary) << h10;
        std::ofstream(std::string(saveFolder) + "/names20M.htm", std::ios::binary) << h20;
    }
    printPair("collectLinksAndTargets, name-heavy", scan(h10, runs), scan(h20, runs), h10.size(), h20.size());

    // Jump to Target from the last line: a link to a target that is not there
    // walks every line holding a target; one to the last target of the page
    // finds it at the end.
    for (const std::string* page : {&p25, &p50}) {
        const double missing = medianMs(runs, [&] {
            volatile bool found = authoring::findTargetLine(*page, "nowhere").has_value();
            (void)found;
        });
        authoring::PageNames names;
        authoring::collectLinksAndTargets(names, 13, *page);
        const std::string last = names.targets.entriesOf(13).back().name;
        const double atEnd = medianMs(runs, [&] {
            volatile bool found = authoring::findTargetLine(*page, last).has_value();
            (void)found;
        });
        std::printf("%-38s %5zu MiB %9.1f ms (missing target), %.1f ms (last target \"%s\")\n", "findTargetLine",
                    page->size() / mebibyte, missing, atEnd, last.c_str());
    }

    // Closing a window of the name-heavy 20 MiB page.
    {
        authoring::PageNames names;
        const double ms = medianMs(
            runs, [&] { authoring::forgetPageNames(names, 13); },
            [&] {
                authoring::collectLinksAndTargets(names, 13, h20);
                authoring::collectLinksAndTargets(names, 14, h10);
            });
        std::printf("%-38s %5s     %9.1f ms  (200,000 targets and links of one window beside another's)\n",
                    "forgetPageNames", "", ms);
    }
    return 0;
}
