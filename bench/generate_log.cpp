// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a server log of 80-byte lines (LF line ends) of exactly the size asked for.
//
//   orvel_generate_log OUT.log SIZE        SIZE in bytes, or with K, M or G (powers of 1024) or k, m, g (of 1000)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Builds the log in blocks of up to 100000 lines, 8,000,000 bytes, so memory use stays the same
// whatever the size. The line number n runs on from block to block.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUT.log SIZE\n", argv[0]);
        return 2;
    }
    std::string s = argv[2];
    unsigned long long unit = 1;
    switch (s.empty() ? ' ' : s.back()) {
    case 'K':
        unit = 1ull << 10;
        break;
    case 'M':
        unit = 1ull << 20;
        break;
    case 'G':
        unit = 1ull << 30;
        break;
    case 'k':
        unit = 1000ull;
        break;
    case 'm':
        unit = 1000ull * 1000;
        break;
    case 'g':
        unit = 1000ull * 1000 * 1000;
        break;
    default:
        break;
    }
    // A unit other than 1 means a suffix was found, and it has to go before the number is read:
    // "10K" becomes 10 * 1024 = 10240, "10k" becomes 10000.
    if (unit != 1) s.pop_back();
    const unsigned long long size = std::strtoull(s.c_str(), nullptr, 10) * unit;
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<char> block;
    block.reserve(80 * 100000);
    unsigned long long written = 0, n = 0;
    while (written < size) {
        block.clear();
        for (int i = 0; i < 100000 && written + block.size() < size; ++i, ++n) {
            char line[96];
            std::snprintf(line, sizeof line,
                          "%010llu 2024-05-01 12:%02llu:%02llu GET /pages/%06llu.html HTTP/1.1 200 %5llu host", n,
                          n / 60 % 60, n % 60, n % 1000000, 100 + n % 90000);
            // The formatted text is 77 characters, so two dots and the LF bring it to 80.
            std::string l(line);
            l.resize(79, '.');
            l += '\n';
            block.insert(block.end(), l.begin(), l.end());
        }
        // The last line is cut where the size runs out: for 100 bytes the block holds 160, and the
        // second line keeps 20 bytes and no LF.
        const unsigned long long take = std::min<unsigned long long>(block.size(), size - written);
        if (std::fwrite(block.data(), 1, take, f) != take) {
            std::perror(argv[1]);
            return 1;
        }
        written += take;
    }
    return std::fclose(f) == 0 ? 0 : 1;
}
