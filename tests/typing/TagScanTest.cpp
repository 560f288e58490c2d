// SPDX-License-Identifier: GPL-3.0-or-later
// Walking from "<" to "<" through the bit map of a text, both ways, against a plain search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "typing/TagScan.h"

namespace typing {

namespace {

using typing::scan::none;
using typing::scan::TagBytes;

std::vector<std::size_t> opensBySearch(const std::string& text) {
    std::vector<std::size_t> out;
    for (std::size_t p = text.find('<'); p != std::string::npos; p = text.find('<', p + 1)) out.push_back(p);
    return out;
}

// Texts whose "<" bytes sit at the edges of the 64-byte words and the 1 KiB
// chunks of the map, and texts that end there.
std::vector<std::string> edgeTexts() {
    std::vector<std::string> texts = {"", "<", "x", "<<", std::string(64, '<')};
    for (std::size_t size : {63u, 64u, 65u, 127u, 128u, 1023u, 1024u, 1025u, 2048u, 3000u}) {
        std::string t(size, 'x');
        for (std::size_t at : {0u, 1u, 62u, 63u, 64u, 65u, 1022u, 1023u, 1024u, 1025u, 2047u, 2048u})
            if (at < size) t[at] = '<';
        t[size - 1] = '<';
        texts.push_back(t);
        texts.push_back(std::string(size, 'x'));
    }
    return texts;
}

}  // namespace

TEST(TagBytes, WalksEveryOpenBothWaysAcrossWordsAndChunks) {
    for (const std::string& text : edgeTexts()) {
        const std::vector<std::size_t> expected = opensBySearch(text);
        TagBytes forth(text);
        std::vector<std::size_t> found;
        for (std::size_t p = forth.nextOpen(0); p != none; p = forth.nextOpen(p + 1)) found.push_back(p);
        EXPECT_EQ(found, expected) << "forward, " << text.size() << " bytes";

        TagBytes back(text);
        found.clear();
        for (std::size_t p = back.previousOpen(text.size()); p != none; p = back.previousOpen(p))
            found.insert(found.begin(), p);
        EXPECT_EQ(found, expected) << "backward, " << text.size() << " bytes";
    }
}

TEST(TagBytes, AnswersFromAnyPlaceAfterAJump) {
    for (const std::string& text : edgeTexts()) {
        const std::vector<std::size_t> opens = opensBySearch(text);
        TagBytes bytes(text);
        // Questions in an order that keeps jumping: both ways from every position.
        for (std::size_t from = 0; from <= text.size(); from += (from < 70 || text.size() - from < 70) ? 1 : 61) {
            std::size_t next = none, previous = none;
            for (std::size_t p : opens) {
                if (p >= from && next == none) next = p;
                if (p < from) previous = p;
            }
            EXPECT_EQ(bytes.nextOpen(from), next) << text.size() << " bytes, from " << from;
            EXPECT_EQ(bytes.previousOpen(from), previous) << text.size() << " bytes, before " << from;
        }
    }
}

}  // namespace typing
