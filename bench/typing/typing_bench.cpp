// SPDX-License-Identifier: GPL-3.0-or-later
// Times each typing rule where a key or a caret move runs it, on the largest pages the editor is measured with.
//
//   orvel_typing_bench --page50 P50.htm --oneline P20one.htm [Google Benchmark options]
//
// P50.htm is `orvel_generate_page P50.htm 50M`; P20one.htm the 20 MiB page with
// its CR LF turned into blanks (bench/README.md). The places: the end of the
// last line of the 50 MiB page, the start of its line 10 (counted from 0, where
// the colouring benchmark types), the end of the one-line page, and the places
// where a rule reads all it may: a tag whose partner is beyond its reach, a
// paragraph near the end of the page with no SCRIPT or STYLE before it; and a
// mebibyte of nothing but <B></B>, the most tags a rule can pass.
// Each rule gets what the editor would give it: `reach` bytes either side of
// the caret (with the keys just typed) and the colouring's styles of those
// before it. The closing table sets each median against a key press at the
// end of the 50 MiB page (1.97 ms, the keystroke benchmark).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/HtmlStyler.h"
#include "typing/TypingAids.h"

namespace {

constexpr double keystrokeMs = 1.97;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "typing_bench: %s\n", what.c_str());
    std::exit(1);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text around a caret as the editor hands it to the rules, with `typed`
// just inserted before the caret.
struct Scene {
    std::string name;
    std::string before;  // up to `reach` bytes before the caret, the typed ones included
    std::string styles;  // the colouring's styles of `before`
    std::string_view after;
    typing::Position caret = 0;
    std::function<std::string(const typing::CaretText&)> rule;  // runs the rule, says what it gave

    typing::CaretText at() const { return {caret, before, after, styles}; }
};

Scene makeScene(std::string name, const std::string& page, std::size_t caret, const std::string& typed) {
    Scene s;
    s.name = std::move(name);
    const std::size_t from = caret > typing::reach ? caret - typing::reach : 0;
    s.before = page.substr(from, caret - from) + typed;
    // The state the colouring is in at `from`: styles restart at each "<" or ">".
    const std::size_t r = editor::htmlstyle::lastReset(page.data(), from);
    int state = editor::htmlstyle::Plain;
    if (r < from) state = editor::htmlstyle::runState(page.data() + r, from - r, editor::htmlstyle::Plain);
    s.styles.resize(s.before.size());
    editor::htmlstyle::styleRange(s.before.data(), s.before.size(), state,
                                  reinterpret_cast<unsigned char*>(s.styles.data()));
    s.after = std::string_view(page).substr(caret, typing::reach);
    s.caret = static_cast<typing::Position>(caret + typed.size());
    return s;
}

std::string said(const std::string& completion) { return completion.empty() ? "nothing" : "\"" + completion + "\""; }
std::string said(const std::optional<typing::TagPair>& pair) {
    if (!pair) return "nothing";
    const auto apart = std::max(pair->tag.start, pair->partner.start) - std::min(pair->tag.end, pair->partner.end);
    return "pair " + std::to_string(apart) + " bytes apart";
}
std::string said(const typing::NameOffer& offer) {
    return offer.names.empty() ? "nothing" : std::to_string(offer.names.size()) + " names from " + offer.names.front();
}

std::function<std::string(const typing::CaretText&)> closeTags() {
    return [](const typing::CaretText& at) { return said(typing::closingTag(at, false)); };
}
std::function<std::string(const typing::CaretText&)> matching() {
    return [](const typing::CaretText& at) { return said(typing::matchingTags(at)); };
}
std::function<std::string(const typing::CaretText&)> offer() {
    return [](const typing::CaretText& at) { return said(typing::offeredNames(at, false)); };
}

std::size_t find(const std::string& page, const std::string& what, bool last = false) {
    const std::size_t at = last ? page.rfind(what) : page.find(what);
    if (at == std::string::npos) fail("the page has no \"" + what + "\"; is it the generated one?");
    return at;
}

// A mebibyte of nothing but closed B elements: the most tags a rule can meet
// within its reach, every one of the name it looks for.
const std::string& denseTags() {
    static const std::string page = [] {
        std::string p = "<DIV><B>";
        while (p.size() < typing::reach + 16) p += "<B></B>";
        return p;
    }();
    return page;
}

std::vector<Scene> scenes(const std::string& p50, const std::string& one) {
    std::size_t line10 = 0;
    for (int i = 0; i < 10; ++i) line10 = p50.find('\n', line10) + 1;
    const std::size_t end50 = p50.size() - 2;  // after "</HTML>", before its CR LF
    const std::size_t endOne = one.size();
    const std::size_t htmlEnd50 = find(p50, "</HTML>", true) + 2;
    const std::size_t htmlEndOne = find(one, "</HTML>", true) + 2;
    const std::size_t bodyStart = find(p50, "<BODY") + 2;
    // The last words of the last long paragraph, and its end tag.
    const std::size_t lastWords = find(p50, "\r\n    </P>\r\n    <HR>", true);
    const std::size_t lastParagraphEnd = lastWords + 6;

    std::vector<Scene> s;
    s.push_back(makeScene("close_tags/p50_end", p50, end50, "</"));
    s.push_back(makeScene("close_tags/p50_line10", p50, line10, "</"));
    s.push_back(makeScene("close_tags/one20_end", one, endOne, "</"));
    s.push_back(makeScene("close_tags/p50_last_paragraph", p50, lastWords, "</"));
    s.push_back(makeScene("matching/p50_end", p50, end50, ""));
    s.push_back(makeScene("matching/p50_line10", p50, line10, ""));
    s.push_back(makeScene("matching/one20_end", one, endOne, ""));
    s.push_back(makeScene("matching/p50_in_html_end_tag", p50, htmlEnd50, ""));
    s.push_back(makeScene("matching/one20_in_html_end_tag", one, htmlEndOne, ""));
    s.push_back(makeScene("matching/p50_in_body_start_tag", p50, bodyStart, ""));
    s.push_back(makeScene("matching/p50_last_paragraph_end_tag", p50, lastParagraphEnd, ""));
    s.push_back(makeScene("close_tags/dense_tags", denseTags(), denseTags().size(), "</"));
    s.push_back(makeScene("matching/dense_tags_same_name", denseTags(), 6, ""));
    s.push_back(makeScene("offer_elements/p50_end", p50, end50, "<T"));
    s.push_back(makeScene("offer_elements/p50_line10", p50, line10, "<T"));
    s.push_back(makeScene("offer_elements/one20_end", one, endOne, "<T"));
    s.push_back(makeScene("offer_attributes/p50_end", p50, end50, "<TABLE "));
    s.push_back(makeScene("offer_attributes/p50_line10", p50, line10, "<TABLE "));
    s.push_back(makeScene("offer_attributes/one20_end", one, endOne, "<TABLE "));
    for (Scene& scene : s) {
        const std::string kind = scene.name.substr(0, scene.name.find('/'));
        scene.rule = kind == "close_tags" ? closeTags() : kind == "matching" ? matching() : offer();
    }
    return s;
}

class TableReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians;  // name -> microseconds
    std::map<std::string, double> fastest;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Aggregate) continue;
            if (r.aggregate_name == "median") medians[r.run_name.function_name] = r.GetAdjustedRealTime();
            if (r.aggregate_name == "min") fastest[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string page50, oneLine;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--page50" && i + 1 < argc)
            page50 = argv[++i];
        else if (a == "--oneline" && i + 1 < argc)
            oneLine = argv[++i];
        else
            rest.push_back(argv[i]);
    }
    if (page50.empty() || oneLine.empty())
        fail("usage: orvel_typing_bench --page50 P50.htm --oneline P20one.htm [benchmark options]");
    const std::string p50 = readFile(page50), one = readFile(oneLine);
    if (one.find('\n') != std::string::npos) fail(oneLine + " is not in one line");
    const std::vector<Scene> all = scenes(p50, one);

    std::map<std::string, std::string> results;
    for (const Scene& scene : all) {
        results[scene.name] = scene.rule(scene.at());
        benchmark::RegisterBenchmark(scene.name.c_str(),
                                     [&scene](benchmark::State& state) {
                                         const typing::CaretText at = scene.at();
                                         for (auto _ : state) benchmark::DoNotOptimize(scene.rule(at));
                                     })
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(9)
            ->ComputeStatistics("min",
                                [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
            ->ReportAggregatesOnly(true)
            ->MinTime(0.05);
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nEach rule where it runs: microseconds, median and fastest of the repetitions, and the\n"
                "median as a share of a key press at the end of the 50 MiB page (%.2f ms)\n",
                keystrokeMs);
    std::printf("%-40s %9s %9s %8s  %s\n", "rule/place", "median", "fastest", "of key", "result");
    for (const Scene& scene : all) {
        if (!reporter.medians.count(scene.name)) continue;
        const double us = reporter.medians[scene.name];
        std::printf("%-40s %9.2f %9.2f %7.2f%%  %s\n", scene.name.c_str(), us, reporter.fastest[scene.name],
                    us / (keystrokeMs * 10.0), results[scene.name].c_str());
    }
    return 0;
}
