// SPDX-License-Identifier: GPL-3.0-or-later
// Lookup throughput (an English text, a list aimed at one bucket) and the suggestions for 'recieve'.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "spell/DictionaryLoader.h"
#include "spell/SpellDialog.h"
#include "spell/SpellText.h"

#include <QListWidget>

namespace {

// Both paths must be final before the first benchmark runs, because store() and lines() read their
// file once and keep the result. main() sets them while it sorts the arguments.
std::string textPath = "/tmp/orvel-spell-bench-text.txt";
std::string listPath = "/usr/share/hunspell/en_US.dic";

const spell::DictionaryStore& store() {
    static spell::DictionaryStore s;
    static bool loaded = false;
    if (!loaded) {
        spell::DictionaryLoader loader(s);
        if (!loader.start(listPath, "/nonexistent/user.dic"))
            std::fprintf(stderr, "cannot open %s\n", listPath.c_str());
        while (loader.loading()) loader.step();
        loaded = true;
    }
    return s;
}

// The text's lines as the pass sees them: line end and ten blanks after each.
const std::vector<std::string>& lines() {
    static std::vector<std::string> out;
    // An empty vector stands for "not read yet", so a text without any lines is read again on each
    // call.
    if (out.empty()) {
        std::ifstream in(textPath, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            // Moves end one past the line feed, so the line keeps it; a last line without one runs
            // to the end of the text. "ab\ncd" gives "ab\n" and "cd", each followed by the ten
            // blanks.
            end = end == std::string::npos ? text.size() : end + 1;
            out.push_back(text.substr(start, end - start) + std::string(10, ' '));
            start = end;
        }
    }
    return out;
}

// Every word of every line, found with findWordEdge, lowered and looked up.
std::size_t scanAndLookUp(const spell::DictionaryStore& s, std::size_t& known) {
    std::size_t words = 0;
    std::string lower;
    for (const std::string& line : lines()) {
        std::size_t p = 0;
        for (;;) {
            // Edges are columns counted from 1, which leaves 0 free to mean that no word follows.
            // A word in columns 5 to 7 is cut out below at offset 4 with length 3.
            const std::size_t start = spell::findWordEdge(line, p, +1);
            if (start == 0) break;
            const std::size_t end = spell::findWordEdge(line, start, +1);
            // Assigning into the same string reuses its buffer, so the timed scan doesn't allocate
            // for each word.
            lower.assign(line, start - 1, end - start + 1);
            // Only A to Z change: 'R' (82) becomes 'r' (114). Other bytes, including those of
            // multi-byte characters, go to the lookup as they are.
            for (char& c : lower)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            known += s.containsWord(lower) ? 1 : 0;
            ++words;
            p = end + 1;  // the separator after the word, as the pass does
        }
    }
    return words;
}

void BM_ScanAndContainsWord(benchmark::State& state) {
    const spell::DictionaryStore& s = store();
    // Reads the text now; otherwise the first timed pass would include the file access.
    lines();
    std::size_t words = 0, known = 0;
    for (auto _ : state) {
        words += scanAndLookUp(s, known);
        // Makes the count of known words observable, so the optimizer can't drop the lookups that
        // produce it.
        benchmark::DoNotOptimize(known);
    }
    state.counters["words_per_s"] = benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
    // The total covers all passes, so dividing by the iterations gives one pass: 3000 words after
    // 3 passes are 1000 in the text.
    state.counters["words_in_text"] = static_cast<double>(words / state.iterations());
}
BENCHMARK(BM_ScanAndContainsWord)->Unit(benchmark::kMillisecond);

void BM_ContainsWordOnly(benchmark::State& state) {
    const spell::DictionaryStore& s = store();
    std::vector<std::string> words;
    for (const std::string& line : lines()) {
        std::size_t p = 0;
        while (const std::size_t start = spell::findWordEdge(line, p, +1)) {
            const std::size_t end = spell::findWordEdge(line, start, +1);
            words.push_back(common::ascii::toLower(line.substr(start - 1, end - start + 1)));
            p = end + 1;  // the separator after the word, as the pass does
        }
    }
    std::size_t known = 0;
    for (auto _ : state) {
        for (const std::string& w : words) known += s.containsWord(w) ? 1 : 0;
        benchmark::DoNotOptimize(known);
    }
    state.counters["words_per_s"] =
        benchmark::Counter(static_cast<double>(words.size() * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ContainsWordOnly)->Unit(benchmark::kMillisecond);

// Times one whole ranking per iteration, including the release of the result, which dies at the
// end of the loop body.
void BM_RankSuggestionsRecieve(benchmark::State& state) {
    const spell::DictionaryStore& s = store();
    std::size_t n = 0;
    for (auto _ : state) {
        const spell::Suggestions r = spell::rankSuggestions(s, "recieve");
        n = r.words.size();
        benchmark::DoNotOptimize(r.best);
    }
    state.counters["candidates"] = static_cast<double>(n);
}
BENCHMARK(BM_RankSuggestionsRecieve)->Unit(benchmark::kMicrosecond);

// The dialog's fillSuggestions: ranking plus filling the candidate list and the fields.
void BM_FillSuggestionsRecieve(benchmark::State& state) {
    const spell::DictionaryStore& s = store();
    spell::SpellDialog dialog(nullptr);
    // Shown before the loop, so the cost of first showing the window isn't timed.
    dialog.show();
    for (auto _ : state) {
        dialog.fillSuggestions(s, "recieve", true);
        state.PauseTiming();
        state.counters["candidates"] = dialog.suggestionList()->count();
        // Emptying the list and handling the events it leaves behind happen with the clock
        // stopped, so every iteration starts from a cleared dialog.
        dialog.clearSuggestions();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FillSuggestionsRecieve)->Unit(benchmark::kMicrosecond);

// 50,000 words that all land in the bucket of "a": "a" and three two-byte
// blocks that each leave the bucket hash (h * 63 + b, mod 512, over signed
// bytes) where it was. Such a list is easy to make on purpose.
const std::vector<std::string>& oneBucketWords() {
    static std::vector<std::string> words;
    if (!words.empty()) return words;
    std::vector<std::pair<char, char>> blocks;
    const auto capital = [](int b) { return b >= 'A' && b <= 'Z'; };
    for (int x = -128; x < 128; ++x) {
        const int wanted = ((97 - 97 * 63 * 63 - x * 63) % 512 + 512) % 512;
        const int y = wanted < 128 ? wanted : wanted - 512;
        if ((wanted < 128 || wanted >= 384) && !capital(x) && !capital(y))
            blocks.emplace_back(static_cast<char>(x), static_cast<char>(y));
    }
    for (const auto& [x1, y1] : blocks)
        for (const auto& [x2, y2] : blocks)
            for (const auto& [x3, y3] : blocks) {
                if (words.size() == 50000) return words;
                words.push_back(std::string{'a', x1, y1, x2, y2, x3, y3});
            }
    return words;
}

void BM_StoreOneBucketList(benchmark::State& state) {
    const std::vector<std::string>& words = oneBucketWords();
    for (auto _ : state) {
        spell::DictionaryStore s;
        for (const std::string& w : words) s.addWord(w);
        benchmark::DoNotOptimize(s.size());
    }
    state.counters["words_per_s"] =
        benchmark::Counter(static_cast<double>(words.size() * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StoreOneBucketList)->Unit(benchmark::kMillisecond);

void BM_ContainsWordOneBucketList(benchmark::State& state) {
    const std::vector<std::string>& words = oneBucketWords();
    spell::DictionaryStore s;
    for (const std::string& w : words) s.addWord(w);
    std::size_t known = 0;
    for (auto _ : state) {
        for (const std::string& w : words) known += s.containsWord(w) ? 1 : 0;
        benchmark::DoNotOptimize(known);
    }
    state.counters["words_per_s"] =
        benchmark::Counter(static_cast<double>(words.size() * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ContainsWordOneBucketList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // --text=FILE and --list=FILE are ours; the rest goes to the benchmark library.
    std::vector<char*> rest;
    // Starts at 0 so that the program name stays first in rest, where both libraries expect it.
    // Our two options must be taken out here, since ReportUnrecognizedArguments would end the run
    // on them.
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--text=", 7) == 0)
            textPath = argv[i] + 7;
        else if (std::strncmp(argv[i], "--list=", 7) == 0)
            listPath = argv[i] + 7;
        else
            rest.push_back(argv[i]);
    }
    int n = static_cast<int>(rest.size());
    // Has to come before QApplication, which picks its platform plugin while it is constructed. A
    // value already set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication holds n by reference and removes the options it knows, so n must outlive app,
    // and the benchmark library then sees only what is left.
    QApplication app(n, rest.data());
    benchmark::Initialize(&n, rest.data());
    if (benchmark::ReportUnrecognizedArguments(n, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
