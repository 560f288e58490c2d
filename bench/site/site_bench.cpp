// SPDX-License-Identifier: GPL-3.0-or-later
// Check Site on generated sites with planted faults: every fault found, nothing else, time and its growth with size.
//
//   orvel_site_bench [--runs N] [--keep] [--folder DIR]
//
// Writes a site of 1,000 pages (50 MiB) and one of 2,000 pages (100 MiB) under
// DIR (a scratch folder in /tmp by default, removed at the end unless --keep),
// each with 20 sections of text, links between pages to their targets, links
// inside the page, images, and per 1,000 pages 50 planted faults of each kind:
// a missing file, a file in another letter case, a missing target, five
// markup faults (an unclosed element, crossed end tags, an unknown element, an
// unknown attribute, a repeated id), a page no other page links to, and a
// remote link. Then it checks each site N times (default 5) on all cores and
// once on one thread, compares the report with what was planted, and measures
// how long a cancel takes to end a check of the large site.
#include <sys/resource.h>
#include <sys/stat.h>
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "site/SiteCheck.h"
#include "site/SiteCheckRunner.h"

namespace fs = std::filesystem;
using site::ProblemKind;

namespace {

constexpr int sections = 20;
// The images are named img000.gif to img199.gif. Links drawn below this count, and the letter-case
// faults taken modulo it, refer to a file that generate wrote.
constexpr int imageCount = 200;
// Integer division gives 52,428 bytes, the mean around which generate varies the size of each
// page. Two thousand such pages come to about 100 MiB.
constexpr std::uint64_t bytesPerPage = 100ull * 1024 * 1024 / 2000;

// A fixed-seed generator of its own, so that every machine writes the same bytes.
struct Random {
    // The arithmetic relies on unsigned overflow wrapping modulo 2 to the 64th, which the language
    // defines, so a seed gives the same sequence everywhere.
    std::uint64_t state;
    explicit Random(std::uint64_t seed) : state(seed * 6364136223846793005ull + 1442695040888963407ull) {}
    std::uint32_t next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top 31 bits are returned because the low bits of a generator of this form repeat
        // with short periods. The result therefore lies below 2 to the 31st.
        return static_cast<std::uint32_t>(state >> 33);
    }
    // Requires n greater than zero and returns 0 to n - 1. With n = 40, a raw value of 83 gives 3.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

// There are 24 entries, and generate draws them with below(24). If the list changes length, those
// calls must change with it.
const char* const words[] = {"lorem", "ipsum", "dolor",  "sit",     "amet",   "garden", "river",   "stone",
                             "light", "paper", "window", "morning", "letter", "north",  "harbour", "green",
                             "table", "music", "orange", "village", "winter", "bridge", "summer",  "quiet"};

// The numeric values matter: generate counts through them from 0 and derives the page and section
// of each fault from the number. Reordering the kinds moves the faults to other pages.
enum class Fault {
    MissingFile,
    LetterCase,
    MissingTarget,
    Unclosed,
    Crossed,
    UnknownElement,
    UnknownAttribute,
    RepeatedId,
    Remote,
    // Not a fault but the number of kinds before it, so it has to stay last.
    count
};
const char* const faultNames[] = {"missing file",      "letter case",      "missing target",
                                  "unclosed element",  "crossed end tags", "unknown element",
                                  "unknown attribute", "repeated id",      "remote link"};

struct Planted {
    std::string file;
    // Counted from 1, since PageWriter records it after the line has been added.
    int line;
    Fault fault;
};

struct Site {
    std::string root;
    int pages = 0;
    // Sum of the page sizes alone. The images and index.htm are not added, so the MiB figures and
    // the throughput describe page text.
    std::uint64_t bytes = 0;
    std::vector<Planted> planted;
    // Names relative to root in the form pageName gives. verify compares them as they stand with
    // the file names in the report, so both sides need the same form.
    std::set<std::string> orphans;
};

// Page 123 becomes sec01/page0123.htm, a path relative to the site root with a hundred pages to a
// folder. generate takes the first five characters as the folder name, which holds while the
// section number has two digits, that is below page 10,000.
std::string pageName(int p) {
    char name[64];
    std::snprintf(name, sizeof name, "sec%02d/page%04d.htm", p / 100, p);
    return name;
}

// Pages lie one folder below the root, so a link from one page to another climbs a level first.
// index.htm lies in the root and uses pageName directly.
std::string fromPage(int p) { return "../" + pageName(p); }

std::string imageName(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "img%03d.gif", n);
    return name;
}

// Pages that nobody links to: one in every twenty.
bool isOrphan(int p) { return p % 20 == 13; }

// Writes a page line by line, counting lines, and notes where each fault was planted.
class PageWriter {
public:
    // Keeps a reference to the Site and adds to its planted list while the page is being built, so
    // the Site has to outlive the writer.
    PageWriter(Site& site, int page) : site_(site), page_(page), file_(pageName(page)) {}
    // The text must hold no line break of its own. Each call adds one to the count, and a hidden
    // break would shift the line number of every later fault in the page.
    void line(const std::string& text) {
        out_ += text;
        out_ += '\n';
        ++lines_;
    }
    void plant(Fault f, const std::string& text) {
        line(text);
        site_.planted.push_back({file_, lines_, f});
    }
    std::size_t size() const { return out_.size(); }
    const std::string& text() const { return out_; }
    const std::string& file() const { return file_; }

private:
    Site& site_;
    int page_;
    std::string file_;
    std::string out_;
    int lines_ = 0;
};

// The page every ordinary page links to among its neighbours: never an orphan.
int linkable(int q, int pages) {
    // Adding pages between the two remainders brings a negative q into range as well. Page 1000 of
    // 1000 wraps to 0, and page 13, an orphan, moves on to 14.
    q = ((q % pages) + pages) % pages;
    while (isOrphan(q)) q = (q + 1) % pages;
    return q;
}

// Builds the site on disk and returns the list of what was planted, which verify later holds
// against the report. Anything already in root is deleted first, so no page of an earlier run can
// add problems. The text between the faults must itself be correct markup with working links,
// since verify counts any other finding as an error.
Site generate(const std::string& root, int pages) {
    Site site;
    site.root = root;
    site.pages = pages;
    fs::remove_all(root);
    // One folder per hundred pages: 1,000 pages give sec00 to sec09. They must exist before the
    // pages are written, because opening an output stream does not create folders.
    for (int f = 0; f * 100 < pages; ++f) fs::create_directories(root + "/" + pageName(f * 100).substr(0, 5));
    fs::create_directories(root + "/images");
    // Six bytes of GIF signature stand for a picture. The links need the file to exist under this
    // exact name, and the pages do not depend on its content.
    for (int n = 0; n < imageCount; ++n) std::ofstream(root + "/images/" + imageName(n), std::ios::binary) << "GIF89a";

    // Which page and section holds each planted fault: spread by a fixed rule,
    // at most one fault of a kind in a page.
    const int perKind = pages / 20;
    std::map<std::pair<int, int>, std::vector<Fault>> faultsAt;  // (page, section) -> faults
    for (int k = 0; k < static_cast<int>(Fault::count); ++k)
        for (int n = 0; n < perKind; ++n) {
            // Kind k lands on the pages whose remainder by 20 is 2k + 1, so with nine kinds and a
            // page count divisible by 20 no page gets two faults. For k = 4 and n = 3 this is page
            // 69, section 7. Kind 6 falls on remainder 13, the orphans, which shows that unlinked
            // pages are checked too. An eleventh kind would meet the pages of kind 0.
            const int p = (n * 20 + k * 2 + 1) % pages;
            faultsAt[{p, (n + k) % sections}].push_back(static_cast<Fault>(k));
        }

    for (int p = 0; p < pages; ++p) {
        // Each page starts its own sequence from its number, so its random draws do not depend on
        // how many were used for the pages before it.
        Random r(static_cast<std::uint64_t>(p) + 1);
        PageWriter w(site, p);
        // The factor runs from 60 to 140 percent, so pages aim at about 31,456 to 73,399 bytes and
        // average close to bytesPerPage.
        const std::uint64_t budget = bytesPerPage * (60 + static_cast<std::uint64_t>(r.below(81))) / 100;
        w.line("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
        w.line("<HTML>");
        w.line("<HEAD>");
        w.line("<TITLE>Page " + std::to_string(p) + "</TITLE>");
        w.line("</HEAD>");
        w.line("<BODY BGCOLOR=\"#FFFFFF\">");
        // Lives for the whole page, not a single section, because an unclosed DIV stays open until
        // the end of the body. A second one in the same page would be neither written nor
        // recorded.
        bool unclosed = false;
        for (int s = 0; s < sections; ++s) {
            // These names, s0 to s19, are the targets of the fragment links in the site. A link
            // may draw any section number because every page writes all twenty.
            w.line("<A NAME=\"s" + std::to_string(s) + "\"></A>");
            w.line("<H2>Section " + std::to_string(s) + " of page " + std::to_string(p) + "</H2>");
            if (s == 0)  // the chain that links every ordinary page from the one before
                w.line("<P><A HREF=\"" + fromPage(linkable(p + 1, pages)) + "#s0\">Next page</A></P>");
            const auto planted = faultsAt.find({p, s});
            if (planted != faultsAt.end()) {
                for (Fault f : planted->second) {
                    const int n = r.below(100000);
                    // The target page exists and is no orphan. The link with a missing target
                    // therefore has a single thing wrong with it, and it does not make an unlinked
                    // page linked.
                    const std::string other = fromPage(linkable(p + 7, pages));
                    switch (f) {
                    case Fault::MissingFile:
                        // An odd number plants a missing image and an even one a missing page, so
                        // both sorts of reference are covered. The names gone and nopage are never
                        // generated, so no number can hit a real file.
                        if (n % 2)
                            w.plant(f, "<P><IMG SRC=\"../images/gone" + std::to_string(n) + ".gif\" ALT=\"gone\"></P>");
                        else
                            w.plant(f, "<P><A HREF=\"../sec00/nopage" + std::to_string(n) + ".htm\">gone</A></P>");
                        break;
                    case Fault::LetterCase: {
                        // Number 1207 gives 1207 % 200 = 7, so the link asks for IMG007.GIF while
                        // the file on disk is img007.gif.
                        std::string image = imageName(n % imageCount);
                        std::transform(image.begin(), image.end(), image.begin(), ::toupper);
                        w.plant(f, "<P><IMG SRC=\"../images/" + image + "\" ALT=\"case\"></P>");
                        break;
                    }
                    case Fault::MissingTarget:
                        // Real targets are an s followed by a number, so nosuch with any number
                        // stays missing although the file itself is found.
                        w.plant(f, "<P><A HREF=\"" + other + "#nosuch" + std::to_string(n) + "\">there</A></P>");
                        break;
                    case Fault::Unclosed:
                        if (!unclosed) w.plant(f, "<DIV CLASS=\"box\">");
                        unclosed = true;
                        break;
                    case Fault::Crossed:
                        // Both crossed end tags stand on the same line, so the expected line is
                        // the same whichever of them a report points at.
                        w.plant(f, "<P><B>bold <I>both</B></I> tail</P>");
                        break;
                    case Fault::UnknownElement:
                        w.plant(f, "<BLINKY>x</BLINKY>");
                        break;
                    case Fault::UnknownAttribute:
                        w.plant(f, "<P COLOUR=\"red\">x</P>");
                        break;
                    case Fault::RepeatedId:
                        // The first use of the id is correct and goes in through line, not plant.
                        // The fault is expected at the second use, one line below.
                        w.line("<P ID=\"twice\">a</P>");
                        w.plant(f, "<P ID=\"twice\">b</P>");
                        break;
                    case Fault::Remote:
                        // Expected in the report's list of things not checked, which verify merges
                        // with the problems before comparing.
                        w.plant(f, "<P><A HREF=\"http://www.example.org/" + std::to_string(n) + "\">web</A></P>");
                        break;
                    case Fault::count:
                        break;
                    }
                }
            }
            // Text up to this section's share of the page: wrapped lines with
            // inline markup, links to other pages' targets, links inside the
            // page, images, and now and then a list or a table.
            const std::uint64_t until = budget * static_cast<std::uint64_t>(s + 1) / sections;
            while (w.size() < until) {
                std::string para = "<P>";
                std::string lineText;
                for (int i = 0; i < 60; ++i) {
                    // Values 0 to 4 each choose one kind of markup and the other 35 give a plain
                    // word, so about one piece in eight carries a tag. Page links go through
                    // linkable, as a random link to an orphan would remove it from the unlinked
                    // pages.
                    const int pick = r.below(40);
                    std::string piece;
                    if (pick == 0)
                        piece = "<A HREF=\"" + fromPage(linkable(r.below(pages), pages)) + "#s" +
                                std::to_string(r.below(sections)) + "\">" + words[r.below(24)] + "</A>";
                    else if (pick == 1)
                        piece =
                            "<A HREF=\"#s" + std::to_string(r.below(sections)) + "\">" + words[r.below(24)] + "</A>";
                    else if (pick == 2)
                        piece = "<IMG SRC=\"../images/" + imageName(r.below(imageCount)) +
                                "\" ALT=\"picture\" WIDTH=\"32\" HEIGHT=\"32\">";
                    else if (pick == 3)
                        piece = std::string("<B>") + words[r.below(24)] + "</B>";
                    else if (pick == 4)
                        piece = std::string("<I>") + words[r.below(24)] + "</I>";
                    else
                        piece = words[r.below(24)];
                    // Lines break between pieces and never inside a tag. The opening P tag is held
                    // in para and cleared after the first line, so it is written once per
                    // paragraph.
                    if (lineText.size() + piece.size() > 100) {
                        w.line(para + lineText);
                        para.clear();
                        lineText.clear();
                    }
                    lineText += (lineText.empty() ? "" : " ") + piece;
                }
                // lineText is never empty here, since the last piece was added after any wrap. In
                // a paragraph that has already wrapped, para is empty and this writes the
                // remainder with the end tag.
                w.line(para + lineText + "</P>");
                // One paragraph in six is followed by a list. The table is drawn only when there
                // was no list, so it follows 5/6 times 1/8, about one in ten.
                if (r.below(6) == 0) {
                    w.line("<UL>");
                    for (int i = 0; i < 4; ++i) w.line(std::string("<LI>") + words[r.below(24)] + "</LI>");
                    w.line("</UL>");
                } else if (r.below(8) == 0) {
                    w.line("<TABLE BORDER=\"1\" CELLPADDING=\"2\" SUMMARY=\"figures\">");
                    for (int i = 0; i < 3; ++i)
                        w.line(std::string("<TR><TD>") + words[r.below(24)] + "</TD><TD>" +
                               std::to_string(r.below(1000)) + "</TD></TR>");
                    w.line("</TABLE>");
                }
            }
        }
        w.line("</BODY>");
        w.line("</HTML>");
        // The stream is a temporary that closes at the end of the statement, so the page is on
        // disk before the next one starts. Binary mode keeps the byte count equal to the size
        // added below.
        std::ofstream(root + "/" + w.file(), std::ios::binary) << w.text();
        site.bytes += w.size();
        if (isOrphan(p)) site.orphans.insert(w.file());
    }
    // The entry to the chain of next-page links. It points at page 0, and page 999 of 1,000 wraps
    // back there, so the ordinary pages are reachable from here. Nothing links to index.htm
    // itself, yet verify accepts just the orphans as unlinked, so the check has to leave this page
    // off that list.
    std::ofstream(root + "/index.htm", std::ios::binary)
        << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<HTML>\n<HEAD>\n<TITLE>Home</TITLE>\n"
           "</HEAD>\n<BODY>\n<P><A HREF=\"" +
               pageName(linkable(0, pages)) + "\">Start</A></P>\n</BODY>\n</HTML>\n";
    return site;
}

ProblemKind kindOf(Fault f) {
    switch (f) {
    case Fault::MissingFile:
        return ProblemKind::MissingFile;
    case Fault::LetterCase:
        return ProblemKind::LetterCase;
    case Fault::MissingTarget:
        return ProblemKind::MissingTarget;
    case Fault::Remote:
        return ProblemKind::Remote;
    // The five markup faults share one kind, so verify tells them apart by file and line alone. A
    // new fault of another kind needs its own case, or it would be expected as markup.
    default:
        return ProblemKind::Markup;
    }
}

// Every planted fault reported at its file and line with its kind, and nothing else.
bool verify(const Site& site, const site::SiteReport& report, std::string& why) {
    // Multisets, so that a fault reported twice is noticed: one copy matches the planted entry and
    // the other is left over as extra. They also keep the entries sorted, which set_difference
    // requires.
    std::multiset<std::tuple<std::string, int, int>> wanted, found;
    std::map<Fault, int> missed;
    for (const Planted& p : site.planted) wanted.insert({p.file, p.line, static_cast<int>(kindOf(p.fault))});
    for (const site::SiteProblem& p : report.problems) found.insert({p.file, p.line, static_cast<int>(p.kind)});
    // Remote links arrive in this list while the other kinds are problems. Merging the two lets
    // one comparison cover every planted fault.
    for (const site::SiteProblem& p : report.notChecked) found.insert({p.file, p.line, static_cast<int>(p.kind)});
    std::vector<std::tuple<std::string, int, int>> notFound, extra;
    std::set_difference(wanted.begin(), wanted.end(), found.begin(), found.end(), std::back_inserter(notFound));
    std::set_difference(found.begin(), found.end(), wanted.begin(), wanted.end(), std::back_inserter(extra));
    std::set<std::string> unlinked;
    for (const site::SiteProblem& p : report.unlinked) unlinked.insert(p.file);
    why.clear();
    for (const auto& [file, line, kind] : notFound) why += "  not found: " + file + ":" + std::to_string(line) + "\n";
    for (const site::SiteProblem& p : report.problems)
        if (std::find(extra.begin(), extra.end(), std::make_tuple(p.file, p.line, static_cast<int>(p.kind))) !=
            extra.end())
            why += "  not planted: " + site::formatProblem(p) + "\n";
    if (unlinked != site.orphans)
        why += "  unlinked pages: " + std::to_string(unlinked.size()) + " listed, " +
               std::to_string(site.orphans.size()) + " planted\n";
    // Shortens the explanation alone. The verdict below comes from the full lists, so a long text
    // cannot change it.
    if (why.size() > 4000) why.resize(4000);
    return notFound.empty() && extra.empty() && unlinked == site.orphans;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// main passes 0 threads for the runs on all cores and 1 for the single-thread figure. The measured
// time includes replacing the previous content of report.
double timeCheck(const Site& site, unsigned threads, site::SiteReport& report) {
    site::CheckOptions options;
    options.threads = threads;
    site::CheckControl control;
    const auto start = std::chrono::steady_clock::now();
    report = site::checkSite(site.root, options, control);
    return seconds(std::chrono::steady_clock::now() - start);
}

// User and system time of the whole process, summed over its threads. The difference across a
// parallel run can therefore exceed its wall time.
double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double loadAverage() {
    double load[1] = {0};
    // getloadavg returns how many samples it filled in. Anything but the one asked for gives -1,
    // which no real load can be.
    return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

}  // namespace

// Exits with 0 when every run matched what was planted, 1 when one did not or the scratch folder
// could not be made, and 2 for wrong arguments.
int main(int argc, char** argv) {
    int runs = 5;
    bool keep = false;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--keep")
            keep = true;
        else if (a == "--folder" && i + 1 < argc)
            folder = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--keep] [--folder DIR]\n", argv[0]);
            return 2;
        }
    }
    if (folder.empty()) {
        // An array and not a pointer to the literal, because mkdtemp replaces the six X characters
        // in place.
        char scratch[] = "/tmp/orvel-site-bench-XXXXXX";
        if (!::mkdtemp(scratch)) {
            std::perror("mkdtemp");
            return 1;
        }
        folder = scratch;
    }
    std::printf("cores: %u, load average before: %.1f\n", std::thread::hardware_concurrency(), loadAverage());

    bool allFound = true;
    std::map<int, double> medians;
    // Kept after the loop because the cancel measurement needs the large site. That site is the
    // last element, so 2,000 has to stay last in the list of sizes below.
    std::vector<Site> sites;
    for (int pages : {1000, 2000}) {
        const auto start = std::chrono::steady_clock::now();
        sites.push_back(generate(folder + "/site" + std::to_string(pages), pages));
        // Valid for this pass of the loop; the next push_back may move the elements.
        const Site& site = sites.back();
        std::printf("\n%d pages: %.1f MiB, %zu faults planted (%d of each of %d kinds) and %zu unlinked pages, "
                    "written in %.1f s\n",
                    pages, static_cast<double>(site.bytes) / (1024.0 * 1024.0), site.planted.size(), pages / 20,
                    static_cast<int>(Fault::count), site.orphans.size(),
                    seconds(std::chrono::steady_clock::now() - start));

        std::vector<double> times;
        site::SiteReport report;
        for (int run = 0; run < runs; ++run) {
            const double cpu = cpuSeconds();
            times.push_back(timeCheck(site, 0, report));
            std::string why;
            // Each run is verified, not just the last, so a result that varies with thread timing
            // has several chances to show itself.
            const bool ok = verify(site, report, why);
            allFound = allFound && ok;
            std::printf("  run %d: %.3f s (CPU %.2f s), %zu problems, %zu remote, %zu unlinked: %s\n", run + 1,
                        times.back(), cpuSeconds() - cpu, report.problems.size(), report.notChecked.size(),
                        report.unlinked.size(), ok ? "every planted fault found, nothing else" : "WRONG");
            if (!ok) std::printf("%s", why.c_str());
        }
        std::sort(times.begin(), times.end());
        // With five runs this is the third fastest. With an even number it is the upper of the two
        // middle ones, so four runs also give the third. At least one run is guaranteed by the
        // argument handling, so times is never empty.
        medians[pages] = times[times.size() / 2];
        std::printf("  median %.3f s, best %.3f s, load average now %.1f\n", medians[pages], times.front(),
                    loadAverage());
        const double one = timeCheck(site, 1, report);
        std::printf("  on one thread: %.3f s (%.1f MiB/s)\n", one,
                    static_cast<double>(site.bytes) / (1024.0 * 1024.0) / one);
    }

    // Cancel in the middle of the large site: from cancel() to the runner's end.
    {
        // Declared before the runner, whose callback holds a reference to it, so that it is
        // destroyed after the runner. It is atomic because this thread polls it while the callback
        // may run on another.
        std::atomic<bool> finished{false};
        site::SiteCheckRunner runner({}, {nullptr, [&] { finished = true; }});
        runner.startSite(sites.back().root);
        while (runner.progress().stage != site::Progress::Stage::Checking || runner.progress().done < 500)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // The clock starts just before the cancel and stops when the callback has been seen.
        // Polling every 100 microseconds adds at least that much uncertainty to the figure.
        const auto start = std::chrono::steady_clock::now();
        runner.cancel();
        while (!finished) std::this_thread::sleep_for(std::chrono::microseconds(100));
        const double ended = seconds(std::chrono::steady_clock::now() - start);
        // Called after the time was taken, so whatever it waits for is not part of the figure.
        runner.wait();
        std::printf("\ncancel after 500 of 2000 pages: ended in %.1f ms\n", ended * 1000);
    }

    // Time that grows in step with size gives 2. Medians of 0.40 s and 0.90 s give 2.25 and pass,
    // while 0.40 s and 0.96 s give 2.4 and miss the limit of 2.3.
    const double ratio = medians[2000] / medians[1000];
    std::printf("\n%-46s %10s %12s %s\n", "figure", "value", "target", "");
    std::printf("%-46s %10s %12s %s\n", "planted faults found, nothing else", allFound ? "yes" : "no", "yes",
                allFound ? "PASS" : "MISS");
    std::printf("%-46s %9.3fs %11s %s\n", "Check Site, 2,000 pages (100 MiB), median", medians[2000], "<= 1 s",
                medians[2000] <= 1.0 ? "PASS" : "MISS");
    std::printf("%-46s %9.3fs %12s %s\n", "Check Site, 1,000 pages (50 MiB), median", medians[1000], "", "info");
    std::printf("%-46s %10.2f %12s %s\n", "2,000 / 1,000 pages", ratio, "about 2", ratio <= 2.3 ? "PASS" : "MISS");

    if (!keep)
        fs::remove_all(folder);
    else
        std::printf("\nsites kept in %s\n", folder.c_str());
    // The time targets print PASS or MISS but do not affect the exit status, so a slow or busy
    // machine does not count as a failure.
    return allFound ? 0 : 1;
}
