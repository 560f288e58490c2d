// SPDX-License-Identifier: GPL-3.0-or-later
// Hunspell affix files: their rules, read a slice at a time, and the words a dictionary entry's flags derive from its
// stem.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace spell {

class Utf8Converter;

using AffixFlag = std::uint32_t;

// How an affix file and its dictionary write flags: one byte each (the
// default), two bytes each ("long"), decimal numbers between commas ("num"), or
// one UTF-8 character each ("UTF-8").
enum class FlagForm { Char, Long, Number, Utf8 };

// A dictionary line of a list that has affix rules: "stem/flags", possibly
// followed by a description (after a tab, or after a blank that starts a field
// such as " po:noun") that is ignored. A line without "/" is all stem.
struct DictionaryEntryText {
    std::string_view stem;
    std::string_view flags;
};
DictionaryEntryText splitDictionaryLine(std::string_view line);

class AffixRules {
public:
    // Larger affix files are not read.
    static constexpr std::uint64_t maxFileSize = 64ull * 1024 * 1024;
    // One entry gives at most this many words, its stem included. A real
    // dictionary's entry gives a few dozen (en_US at most 50 or so); crossing
    // thousands of prefixes with thousands of suffixes would give millions.
    static constexpr std::size_t maxWordsPerEntry = 10000;
    // And it tries at most this many rules on the way, whether they make a word
    // or not, so that rules whose conditions never hold cost no more than a
    // bounded amount either. A class's rules past this many can never be
    // reached and are not kept.
    static constexpr std::size_t maxTriesPerEntry = 1000000;
    // A word made by the rules has at most this many bytes (UTF-8). Hunspell
    // itself accepts no word of 300 bytes; none of a real language comes near.
    static constexpr std::size_t maxDerivedLength = 256;
    // Fields of an affix file are kept up to this many bytes. A rule whose
    // strip or condition is longer applies to no word and is left out; one
    // whose added text is longer makes only words past maxDerivedLength.
    static constexpr std::size_t maxFieldLength = 65535;

    class Reader;
    class Expansion;

    // The rules of a whole affix file in memory. Never fails: lines that are not
    // understood are skipped, and a rule that cannot be read is left out of its class.
    static AffixRules parse(std::string_view text);

    // The character set the files are written in: the SET value, or
    // ISO8859-1 when the file names none. Rules are kept in UTF-8.
    const std::string& encoding() const { return encoding_; }

    // The flags of a flag field: the part of a dictionary line after "/", or
    // the flags an affix carries. With AF aliases a number names an alias.
    std::vector<AffixFlag> decodeFlags(std::string_view field) const;

    // True when FORBIDDENWORD names a flag.
    bool hasForbiddenFlag() const { return forbidden_.has_value(); }
    // True when flags hold the FORBIDDENWORD flag.
    bool forbids(const std::vector<AffixFlag>& flags) const;

    // Appends the words of one dictionary entry (its stem in UTF-8) to out, all
    // at once (Expansion gives them a few at a time): the stem, unless a
    // NEEDAFFIX flag says it is no word by itself; then its suffixed forms; then
    // the prefixed forms of those whose suffix and prefix classes both allow
    // cross products; then its prefixed forms. Classes come in the order of the
    // entry's flags, rules in the order of the file. A forbidden or
    // compound-only entry gives nothing. The limits above hold.
    void expand(std::string_view stem, const std::vector<AffixFlag>& flags, std::vector<std::string>& out) const;

    // Bytes the rules hold.
    std::size_t memoryUsed() const;
    // Frees about `bytes` of what the rules hold, so that a large set of rules
    // is let go over several steps; true once nothing is left. The rules are
    // of no use afterwards.
    bool release(std::size_t bytes);

private:
    // What a file's rules hold is kept in blocks that never move once filled, so
    // that reading a large file never copies again what it has read so far.
    // Each block is a mapping of its own: letting the rules go a block at a time
    // then costs a bounded amount each, where freeing them to the heap would
    // hand a large heap back to the system in one go.
    class Block {
    public:
        static constexpr std::size_t size = 256 * 1024;
        Block();
        ~Block();
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;
        // Null when no memory could be had.
        char* data() const { return data_; }

    private:
        char* data_;
    };
    template <typename T>
    class Blocks {
    public:
        static constexpr std::size_t perBlock = Block::size / sizeof(T);
        // False when no memory could be had for it.
        bool push_back(const T& v) {
            if (size_ % perBlock == 0) {
                auto b = std::make_unique<Block>();
                if (!b->data()) return false;
                blocks_.push_back(std::move(b));
            }
            reinterpret_cast<T*>(blocks_.back()->data())[size_ % perBlock] = v;
            ++size_;
            return true;
        }
        const T& operator[](std::size_t i) const {
            return reinterpret_cast<const T*>(blocks_[i / perBlock]->data())[i % perBlock];
        }
        std::size_t size() const { return size_; }
        std::size_t memoryUsed() const { return blocks_.size() * Block::size + blocks_.capacity() * sizeof(void*); }
        // Frees the last block; false when there was none.
        bool dropBlock() {
            if (blocks_.empty()) return false;
            blocks_.pop_back();
            size_ = blocks_.size() * perBlock;
            return true;
        }

    private:
        std::vector<std::unique_ptr<Block>> blocks_;
        std::size_t size_ = 0;
    };
    // Texts, each within one block (a rule's texts take at most half of one);
    // an offset names block and place.
    class Texts {
    public:
        static constexpr unsigned blockBits = 18;
        static_assert(std::size_t{1} << blockBits == Block::size);
        // Appends the pieces one after the other (together at most a block);
        // where they start, or nullopt when no memory could be had.
        std::optional<std::uint32_t> add(std::string_view a, std::string_view b = {}, std::string_view c = {});
        const char* at(std::uint32_t offset) const {
            return blocks_[offset >> blockBits]->data() + (offset & ((1u << blockBits) - 1));
        }
        std::size_t memoryUsed() const { return blocks_.size() * Block::size + blocks_.capacity() * sizeof(void*); }
        bool dropBlock() {
            if (blocks_.empty()) return false;
            blocks_.pop_back();
            used_ = Block::size;
            return true;
        }

    private:
        std::vector<std::unique_ptr<Block>> blocks_;
        std::size_t used_ = 0;  // in the last block
    };
    // A rule's texts lie one after the other from `text`: what it strips, what
    // it adds and its condition, all UTF-8. A condition is a row of characters
    // that must match, "." for any one, or "[...]" ("[^...]") for one in (not in) a set.
    struct Rule {
        std::uint32_t text = 0;
        std::uint16_t stripLength = 0;
        std::uint16_t addLength = 0;
        std::uint16_t conditionLength = 0;  // bytes
        std::uint16_t conditionUnits = 0;   // characters it matches
        bool addTooLong = false;            // the added text is not kept: it alone passes maxDerivedLength
    };
    // A class's rules, in the order of the file, are runs of rules_: one run
    // unless its lines are mixed with another class's.
    struct Run {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };
    struct AffixClass {
        bool crossProduct = false;
        std::size_t size = 0;
        std::vector<Run> runs;
    };
    struct Alias {
        std::uint32_t text = 0;
        std::uint32_t length = 0;
    };
    enum class Applied { No, Made, TooLong };

    std::vector<AffixFlag> decodeRaw(std::string_view field) const;
    bool has(const std::vector<AffixFlag>& flags, const std::optional<AffixFlag>& flag) const;
    std::string_view conditionOf(const Rule& r) const;
    void addRule(AffixClass& c, const Rule& r);
    // Applies r to word (whose characters are chars) into out.
    Applied apply(const Rule& r, bool suffix, std::string_view word, const std::u32string& chars,
                  std::string& out) const;

    std::string encoding_ = "ISO8859-1";
    FlagForm flagForm_ = FlagForm::Char;
    std::vector<AffixClass> classes_;
    std::unordered_map<AffixFlag, std::size_t> suffixes_;
    std::unordered_map<AffixFlag, std::size_t> prefixes_;
    Blocks<Rule> rules_;
    Texts texts_;
    // AF aliases as written; alias n is aliases_[n - 1].
    Blocks<Alias> aliases_;
    std::optional<AffixFlag> needAffix_;
    std::optional<AffixFlag> onlyInCompound_;
    std::optional<AffixFlag> forbidden_;
    std::optional<AffixFlag> circumfix_;
    bool fullStrip_ = false;
};

// Reads an affix file a slice at a time, so that a large one never holds up the
// caller for long: first its directives (character set, flag form, the flags
// that mark stems, the alias table), then its rules. Only the rules are kept,
// not the file's text; the caller may say first which classes its dictionary
// uses, and the rules of the others are skipped.
class AffixRules::Reader {
public:
    Reader();
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // False when the file cannot be opened, is no regular file or is larger than maxFileSize.
    bool open(const std::string& path);
    // Reads text instead of a file; text must outlive the reading.
    void openText(std::string_view text);
    // Size of what is read.
    std::uint64_t size() const { return size_; }

    // Reads on in the directives, taking budget down by the bytes read; true
    // once they are all read. Afterwards rules() decodes flags.
    bool readDirectives(std::size_t& budget);
    // Only these classes are needed.
    void keepOnly(std::unordered_set<AffixFlag> classes);
    // Reads on in the rules, taking budget down; true once all are read (the
    // file is then closed).
    bool readRules(std::size_t& budget);

    const AffixRules& rules() const { return rules_; }
    AffixRules take() { return std::move(rules_); }

private:
    // The first fields of the line in hand, each up to maxFieldLength bytes.
    struct Fields {
        static constexpr std::size_t kept = 6;
        std::string text[kept];
        std::size_t length[kept] = {};  // as long as in the file
        std::size_t count = 0;          // fields begun, kept or not
        bool inField = false;
        bool skip = false;  // the line is of no interest to this pass
    };
    enum class Pass { Directives, Rules, Done };

    bool readPass(std::size_t& budget);
    void restart();
    // Takes bytes of one read, as many as budget allows; how many it took.
    std::size_t scan(const char* from, std::size_t n, std::size_t& budget);
    // Handles the line in hand; what that cost beyond its bytes.
    std::size_t endLine();
    bool wanted(std::string_view first) const;
    void directive();
    void finishDirectives();
    // True when the line was converted and kept (the costly case).
    bool rule();
    std::optional<AffixFlag> single(const std::optional<std::string>& field) const;

    int fd_ = -1;
    std::string_view memory_;
    bool fromMemory_ = false;
    std::uint64_t size_ = 0;
    std::uint64_t offset_ = 0;
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    Pass pass_ = Pass::Directives;
    Fields fields_;
    AffixRules rules_;
    std::unique_ptr<Utf8Converter> converter_;
    std::optional<std::unordered_set<AffixFlag>> keep_;
    // Directives as written, decoded once the flag form is known.
    bool setSeen_ = false, flagSeen_ = false, aliasCountSeen_ = false;
    std::optional<std::string> needAffix_, onlyInCompound_, forbidden_, circumfix_;
    std::string scratch_[3];
};

// The words of one entry, made a few at a time (AffixRules::expand gives the
// order and the limits).
class AffixRules::Expansion {
public:
    // Receives each word and adds to cost what taking it cost; false stops the entry.
    using Take = std::function<bool(const std::string& word, std::size_t& cost)>;

    // rules must outlive the expansion.
    void start(const AffixRules& rules, std::string_view stem, const std::vector<AffixFlag>& flags);
    // Makes words until the entry is done or about `work` units of work (bytes
    // compared and made, and what take reports) are spent. True when done.
    bool run(const Take& take, std::size_t work);
    bool done() const { return phase_ == Phase::Done; }
    // The entry had more words, or needed more tries, than it may.
    bool tooManyWords() const { return tooMany_; }
    // A word was longer than maxDerivedLength.
    bool tooLong() const { return tooLong_; }

private:
    enum class Phase { Stem, Suffixes, Prefixes, Cross, PrefixedOut, Done };
    bool give(const std::string& word, const Take& take, std::size_t& work);
    // The next rule of the class c, or none at its end.
    const Rule* nextRule(const AffixClass& c);
    void nextClass();
    // Counts one try of a rule; false once the entry may try no more.
    bool tryOne(const Rule& r, std::size_t& work);

    const AffixRules* rules_ = nullptr;
    Phase phase_ = Phase::Done;
    std::string stem_;
    std::u32string chars_;
    bool needsAffix_ = false;
    std::vector<std::size_t> suffixClasses_;
    std::vector<std::size_t> prefixClasses_;
    bool crossingPrefixes_ = false;  // a prefix class of the entry allows cross products
    // The rule the phase at hand tries next: class, run and place in the run.
    std::size_t class_ = 0;
    std::size_t run_ = 0;
    std::size_t inRun_ = 0;
    // Suffixed words whose class allows prefixes too.
    std::vector<std::string> crossing_;
    std::size_t crossWord_ = 0;
    std::u32string crossChars_;
    bool crossCharsReady_ = false;
    // The prefixed forms of the stem, made before the cross products (so that
    // room is kept for them) and given after them.
    std::vector<std::string> prefixed_;
    std::size_t prefixedOut_ = 0;
    std::size_t made_ = 0;
    std::size_t tries_ = 0;
    bool tooMany_ = false;
    bool tooLong_ = false;
    std::string word_;
};

}  // namespace spell
