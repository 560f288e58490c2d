// SPDX-License-Identifier: GPL-3.0-or-later
// Tags as the colouring sees them: every "<" starts one, which ends at the next ">" or where the next "<" starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/AsciiCase.h"
#include "typing/TypingAids.h"

// The colouring sets the tag state at every "<" and ends it at every ">",
// whatever came before (a quoted value, a comment), so reading tags from these
// two bytes gives exactly the tags it colours, and needs no styles.
namespace typing::scan {

inline constexpr std::size_t none = std::string_view::npos;

constexpr char lower(char c) { return common::ascii::lower(c); }
constexpr bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
constexpr bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isLowerLetter(char c) { return c >= 'a' && c <= 'z'; }
// A byte that goes on an element or attribute name begun by a letter.
constexpr bool isNameByte(char c) {
    return isLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Finds the "<" bytes of a text in either direction. The bytes are compared
// 1 KiB at a time into a bit map, 32 at once where the processor can (16
// otherwise), and the walk from tag to tag reads the map: a few instructions
// a tag instead of a library call, which matters when a rule passes tens of
// thousands of tags on its way through a mebibyte. After `tagReach` answers
// it has no more: as far as a rule is concerned, the text ends there.
class TagBytes {
public:
    explicit TagBytes(std::string_view text) : text_(text) {}
    std::string_view text() const { return text_; }
    std::size_t size() const { return text_.size(); }

    // The last "<" before `limit`, or none. Walking back from one answer to
    // the next goes on from where the last one was found.
    std::size_t previousOpen(std::size_t limit) {
        if (left_ == 0) return none;
        if (limit != back_ || back_ == none) return seekBack(limit);
        std::uint64_t m = backBits_;
        std::size_t word = backWord_;
        while (!m) {
            if (word == 0) return back_ = none;
            m = wordAt(--word);
        }
        return foundBack(word, m);
    }

    // The first "<" at or after `from`, or none. Walking on from one answer
    // (from = answer + 1) goes on from where it was found.
    std::size_t nextOpen(std::size_t from) {
        if (left_ == 0) return none;
        if (from != forth_ + 1 || forth_ == none) return seekForth(from);
        std::uint64_t m = forthBits_;
        std::size_t word = forthWord_;
        while (!m) {
            if (++word == words()) return forth_ = none;
            m = wordAt(word);
        }
        return foundForth(word, m);
    }

private:
    static constexpr std::size_t chunkBytes = 1024;
    static constexpr std::size_t wordsPerChunk = chunkBytes / 64;

    [[gnu::noinline]] void map(std::size_t chunk) {
        chunk_ = chunk;
        const std::size_t start = chunk * chunkBytes;
        const std::size_t length = text_.size() - start < chunkBytes ? text_.size() - start : chunkBytes;
        const char* bytes = text_.data() + start;
        if (length == chunkBytes) {
            mapFullChunk(bytes, bits_);
            return;
        }
        for (std::size_t w = 0; w < wordsPerChunk; ++w) bits_[w] = 0;
        for (std::size_t k = 0; k < length; ++k)
            if (bytes[k] == '<') bits_[k / 64] |= std::uint64_t{1} << (k % 64);
    }

    // The bits of the "<" bytes of a whole chunk.
#if defined(__x86_64__)
    [[gnu::target("avx2")]] static void mapWide(const char* bytes, std::uint64_t* bits) {
        const __m256i lt = _mm256_set1_epi8('<');
        for (std::size_t w = 0; w < wordsPerChunk; ++w) {
            const char* p = bytes + 64 * w;
            const auto lo = static_cast<std::uint32_t>(
                _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), lt)));
            const auto hi = static_cast<std::uint32_t>(_mm256_movemask_epi8(
                _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), lt)));
            bits[w] = lo | static_cast<std::uint64_t>(hi) << 32;
        }
    }
#endif
    static void mapNarrow(const char* bytes, std::uint64_t* bits) {
#if defined(__SSE2__)
        const __m128i lt = _mm_set1_epi8('<');
        for (std::size_t w = 0; w < wordsPerChunk; ++w) {
            const char* p = bytes + 64 * w;
            const auto part = [&](int q) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * q));
                return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lt))))
                       << (16 * q);
            };
            bits[w] = part(0) | part(1) | part(2) | part(3);
        }
#else
        for (std::size_t w = 0; w < wordsPerChunk; ++w) {
            std::uint64_t m = 0;
            for (std::size_t k = 0; k < 64; ++k) m |= static_cast<std::uint64_t>(bytes[64 * w + k] == '<') << k;
            bits[w] = m;
        }
#endif
    }
    static void mapFullChunk(const char* bytes, std::uint64_t* bits) {
#if defined(__x86_64__)
        static const bool wide = __builtin_cpu_supports("avx2");
        if (wide) return mapWide(bytes, bits);
#endif
        mapNarrow(bytes, bits);
    }

    std::size_t words() const { return (text_.size() + 63) / 64; }

    // The bits of "<" bytes in the 64 bytes from 64 * word on.
    std::uint64_t wordAt(std::size_t word) {
        if (word / wordsPerChunk != chunk_) map(word / wordsPerChunk);
        return bits_[word % wordsPerChunk];
    }

    std::size_t foundBack(std::size_t word, std::uint64_t m) {
        const unsigned bit = 63 - static_cast<unsigned>(__builtin_clzll(m));
        backBits_ = m & ~(std::uint64_t{1} << bit);
        backWord_ = word;
        --left_;
        return back_ = word * 64 + bit;
    }
    std::size_t foundForth(std::size_t word, std::uint64_t m) {
        forthBits_ = m & (m - 1);
        forthWord_ = word;
        --left_;
        return forth_ = word * 64 + static_cast<unsigned>(__builtin_ctzll(m));
    }

    [[gnu::noinline]] std::size_t seekBack(std::size_t limit) {
        if (limit == 0 || limit == none) return back_ = none;
        std::size_t word = (limit - 1) / 64;
        const unsigned used = static_cast<unsigned>(limit - word * 64);
        std::uint64_t m = wordAt(word) & (used == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << used) - 1);
        while (!m) {
            if (word == 0) return back_ = none;
            m = wordAt(--word);
        }
        return foundBack(word, m);
    }
    [[gnu::noinline]] std::size_t seekForth(std::size_t from) {
        if (from >= text_.size()) return forth_ = none;
        std::size_t word = from / 64;
        std::uint64_t m = wordAt(word) & (~std::uint64_t{0} << (from % 64));
        while (!m) {
            if (++word == words()) return forth_ = none;
            m = wordAt(word);
        }
        return foundForth(word, m);
    }

    std::string_view text_;
    std::size_t left_ = tagReach;  // answers still to give
    std::size_t chunk_ = none;
    std::uint64_t bits_[wordsPerChunk] = {};
    // Where the last walk in each direction stopped, and what is left of its word.
    std::size_t back_ = none, backWord_ = 0;
    std::uint64_t backBits_ = 0;
    std::size_t forth_ = none, forthWord_ = 0;
    std::uint64_t forthBits_ = 0;
};

enum class TagKind : unsigned char {
    Other,  // a comment or declaration ("<!"), a processing instruction, a "<" in text
    Start,  // "<" and a letter
    End,    // "</" and a letter
};

// What the first bytes of a tag say it is, and where its name lies.
struct TagHead {
    TagKind kind = TagKind::Other;
    std::size_t nameStart = 0;
    std::size_t nameEnd = 0;
    std::string_view name(std::string_view text) const { return text.substr(nameStart, nameEnd - nameStart); }
};

// The head of the tag whose "<" is text[lt].
inline TagHead readHead(std::string_view text, std::size_t lt) {
    TagHead h;
    std::size_t p = lt + 1;
    if (p < text.size() && text[p] == '/') {
        h.kind = TagKind::End;
        ++p;
    } else {
        h.kind = TagKind::Start;
    }
    if (p >= text.size() || !isLetter(text[p])) return {};
    h.nameStart = p;
    while (p < text.size() && isNameByte(text[p])) ++p;
    h.nameEnd = p;
    return h;
}

// One past the ">" that ends the tag whose "<" is text[lt]; or, when another
// tag starts first, the index of its "<" (`nextOpen`, when known); or the end
// of the text.
inline std::size_t tagEnd(std::string_view text, std::size_t lt, std::size_t nextOpen = none) {
    const char* from = text.data() + lt + 1;
    std::size_t length = (nextOpen != none ? nextOpen : text.size()) - lt - 1;
    if (nextOpen == none)
        if (const void* open = std::memchr(from, '<', length))
            length = static_cast<std::size_t>(static_cast<const char*>(open) - from);
    const void* close = std::memchr(from, '>', length);
    return lt + 1 + (close ? static_cast<std::size_t>(static_cast<const char*>(close) - from) + 1 : length);
}

// Whether the tag ending at `end` (as tagEnd gives it) ends with "/>".
inline bool closesItself(std::string_view text, std::size_t end) {
    return end >= 2 && text[end - 1] == '>' && text[end - 2] == '/';
}

// Whether the name at text[at] is `name` (any letter case) and ends there.
inline bool nameAt(std::string_view text, std::size_t at, std::string_view name) {
    if (at + name.size() > text.size()) return false;
    if (!common::ascii::equalsIgnoringCase(text.substr(at, name.size()), name)) return false;
    return at + name.size() == text.size() || !isNameByte(text[at + name.size()]);
}

// The elements whose body is text up to their own end tag, tags or not
// (flagged RawText in the element table too). Both names begin with "s".
inline constexpr std::string_view rawTextNames[] = {"script", "style"};

inline bool isRawTextName(std::string_view name) {
    if (name.empty() || lower(name[0]) != 's') return false;
    for (std::string_view raw : rawTextNames)
        if (common::ascii::equalsIgnoringCase(name, raw)) return true;
    return false;
}

// The raw-text element named at text[at], or an empty view.
inline std::string_view rawTextNameAt(std::string_view text, std::size_t at) {
    if (at >= text.size() || lower(text[at]) != 's') return {};
    for (std::string_view raw : rawTextNames)
        if (nameAt(text, at, raw)) return raw;
    return {};
}

// The "<" of the first end tag of `name` at or after `from`, or none.
inline std::size_t nextEndTag(TagBytes& bytes, std::size_t from, std::string_view name) {
    const std::string_view text = bytes.text();
    for (std::size_t lt = bytes.nextOpen(from); lt != none; lt = bytes.nextOpen(lt + 1))
        if (lt + 1 < text.size() && text[lt + 1] == '/' && nameAt(text, lt + 2, name)) return lt;
    return none;
}

// The "<" of the start tag of the SCRIPT or STYLE element (`name`) whose end
// tag is at `limit`: the first start tag of that name after the end tag
// before it, since such a body ends at its first end tag and may hold start
// tags of its own name as text. None when there is no start tag between.
inline std::size_t rawTextStart(TagBytes& bytes, std::size_t limit, std::string_view name) {
    const std::string_view text = bytes.text();
    std::size_t start = none;
    for (std::size_t lt = bytes.previousOpen(limit); lt != none; lt = bytes.previousOpen(lt)) {
        if (nameAt(text, lt + 1, name))
            start = lt;
        else if (lt + 1 < text.size() && text[lt + 1] == '/' && nameAt(text, lt + 2, name))
            break;
    }
    return start;
}

// Whether `limit` lies in the body of a SCRIPT or STYLE element: the last of
// their tags before it is a start tag (not one written "<.../>").
inline bool inRawTextBody(TagBytes& bytes, std::size_t limit) {
    const std::string_view text = bytes.text();
    for (std::size_t lt = bytes.previousOpen(limit); lt != none; lt = bytes.previousOpen(lt)) {
        // Without a branch on "<" or "</": the byte after the one after "<".
        const char c1 = lt + 1 < text.size() ? text[lt + 1] : '\0';
        const bool end = c1 == '/';
        const std::size_t at = lt + 1 + (end ? 1 : 0);
        if (at >= text.size() || lower(text[at]) != 's') continue;
        if (rawTextNameAt(text, at).empty()) continue;
        return !end && !closesItself(text, tagEnd(text, lt));
    }
    return false;
}

}  // namespace typing::scan
