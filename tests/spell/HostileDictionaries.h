// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile Hunspell dictionaries written on the spot: rules that cross by the thousand, a huge added text, a huge affix
// file.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

namespace spell::spelltest {

// Writes base.aff, piece by piece as affix hands them to put, and base.dic
// with its count line and entries; gives the path of the .dic.
template <typename Affix>
std::string writeDictionary(const std::string& base, Affix&& affix, const std::vector<std::string>& entries) {
    {
        std::ofstream aff(base + ".aff", std::ios::binary | std::ios::trunc);
        affix([&aff](const std::string& piece) { aff << piece; });
    }
    std::ofstream dic(base + ".dic", std::ios::binary | std::ios::trunc);
    dic << entries.size() << "\n";
    for (const std::string& e : entries) dic << e << "\n";
    return base + ".dic";
}

// "stemaa", "stemba", ... (676 at most), each with "/" and flags.
inline std::vector<std::string> stemEntries(std::size_t n, const std::string& flags) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(std::string("stem") + static_cast<char>('a' + i % 26) + static_cast<char>('a' + i / 26 % 26) +
                      "/" + flags);
    return out;
}

// Suffixes "s0".."s<n-1>" (class S) crossing prefixes "p0".."p<m-1>" (class P),
// every condition met: one entry would give 1 + n + m + n * m words (nine
// million with 3,000 each).
inline std::string crossingDictionary(const std::string& base, std::size_t stems, std::size_t suffixes = 3000,
                                      std::size_t prefixes = 3000) {
    return writeDictionary(
        base,
        [&](const auto& put) {
            put("SET UTF-8\nSFX S Y " + std::to_string(suffixes) + "\n");
            for (std::size_t i = 0; i < suffixes; ++i) put("SFX S 0 s" + std::to_string(i) + " .\n");
            put("PFX P Y " + std::to_string(prefixes) + "\n");
            for (std::size_t i = 0; i < prefixes; ++i) put("PFX P 0 p" + std::to_string(i) + " .\n");
        },
        stemEntries(stems, "SP"));
}

// One suffix rule whose added text is addBytes long, over stems "w0".."w<n-1>".
inline std::string longAdditionDictionary(const std::string& base, std::size_t addBytes = 10u << 20,
                                          std::size_t stems = 20000) {
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < stems; ++i) entries.push_back("w" + std::to_string(i) + "/L");
    return writeDictionary(
        base,
        [addBytes](const auto& put) {
            put("SET UTF-8\nSFX L Y 1\nSFX L 0 ");
            put(std::string(addBytes, 'x'));
            put(" .\n");
        },
        entries);
}

// An affix file of about `bytes`: `classes` suffix classes (flags "0", "1",
// ... up to 64) of equally many rules "SFX c 0 x<i> q", a condition no stem
// here meets. "walk" carries usedFlags, "talk" the first class, "zebra" none.
inline std::string largeAffixDictionary(const std::string& base, std::size_t bytes, std::size_t classes,
                                        const std::string& usedFlags) {
    const std::size_t perClass = bytes / classes / 17;
    return writeDictionary(base,
                           [&](const auto& put) {
                               put("SET UTF-8\n");
                               for (std::size_t c = 0; c < classes; ++c) {
                                   const std::string flag(1, static_cast<char>('0' + c));
                                   put("SFX " + flag + " Y " + std::to_string(perClass) + "\n");
                                   std::string block;
                                   for (std::size_t i = 0; i < perClass; ++i)
                                       block += "SFX " + flag + " 0 x" + std::to_string(i) + " q\n";
                                   put(block);
                               }
                           },
                           {"walk/" + usedFlags, "talk/0", "zebra"});
}

}  // namespace spell::spelltest
