// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the distinct words a spell pass over a text stops at, for each word list given, as the pass meets them.
// Usage: orvel_spell_pass_bench TEXT LIST... (a list's affix file beside it is used, as in the program)
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "common/AsciiCase.h"
#include "spell/DictionaryLoader.h"
#include "spell/SpellText.h"

namespace {

// The lines as the pass takes them: line end included, ten blanks after it.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        else if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            end += 2;
        else
            end += 1;
        out.push_back(text.substr(start, end - start) + std::string(10, ' '));
        start = end;
    }
    return out;
}

// The pass with every unknown word ignored: from the start of each line, word
// after word; a word of a single letter (or none left) ends the line.
std::vector<std::string> stops(const std::vector<std::string>& lines, const spell::DictionaryStore& store) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const std::string& line : lines) {
        std::size_t col = 0;
        for (;;) {
            const std::size_t start = spell::findWordEdge(line, col, +1);
            if (start == 0) break;
            const std::size_t end = spell::findWordEdge(line, start, +1);
            if (end <= start) break;
            const std::string word = line.substr(start - 1, end - start + 1);
            if (!spell::isAllUpperCase(word) && !store.containsWord(common::ascii::toLower(word)) &&
                seen.insert(word).second)
                out.push_back(word);
            col = end + 1;  // the caret goes one past the word, onto the separator
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TEXT LIST...\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<std::string> lines =
        linesOf(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    for (int i = 2; i < argc; ++i) {
        spell::DictionaryStore store;
        spell::DictionaryLoader loader(store);
        const auto t0 = std::chrono::steady_clock::now();
        if (!loader.start(argv[i], "/nonexistent/user.dic")) {
            std::printf("%s: cannot be opened\n", argv[i]);
            continue;
        }
        while (loader.loading()) loader.step();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        const std::vector<std::string> words = stops(lines, store);
        std::printf("%s: %zu words stored (loaded in %.1f ms); the pass stops at %zu distinct words:\n", argv[i],
                    store.size(), ms, words.size());
        std::string row = " ";
        for (const std::string& w : words) {
            if (row.size() + w.size() > 100) {
                std::printf("%s\n", row.c_str());
                row = " ";
            }
            row += " " + w;
        }
        if (row.size() > 1) std::printf("%s\n", row.c_str());
    }
    return 0;
}
