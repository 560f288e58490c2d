// SPDX-License-Identifier: GPL-3.0-or-later
// Hunspell affix files: their rules, read a slice at a time, and the words a dictionary entry's flags derive from its stem.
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

private:
    // A rule's texts lie one after the other in text_, from `text`: what it
    // strips, what it adds and its condition, all UTF-8. A condition is a row of
    // characters that must match, "." for any one, or "[...]" ("[^...]") for one
    // in (not in) a set.
    struct Rule {
        std::uint32_t text = 0;
        std::uint16_t stripLength = 0;
        std::uint16_t addLength = 0;
        std::uint16_t conditionLength = 0;  // bytes
        std::uint16_t conditionUnits = 0;   // characters it matches
        bool addTooLong = false;            // the added text is not kept: it alone passes maxDerivedLength
    };
    struct AffixClass {
        bool crossProduct = false;
        std::vector<Rule> rules;
    };
    enum class Applied { No, Made, TooLong };

    std::vector<AffixFlag> decodeRaw(std::string_view field) const;
    bool has(const std::vector<AffixFlag>& flags, const std::optional<AffixFlag>& flag) const;
    std::string_view conditionOf(const Rule& r) const;
    // Applies r to word (whose characters are chars) into out.
    Applied apply(const Rule& r, bool suffix, std::string_view word, const std::u32string& chars,
                  std::string& out) const;

    std::string encoding_ = "ISO8859-1";
    FlagForm flagForm_ = FlagForm::Char;
    std::vector<AffixClass> classes_;
    std::unordered_map<AffixFlag, std::size_t> suffixes_;
    std::unordered_map<AffixFlag, std::size_t> prefixes_;
    std::string text_;
    // AF aliases as written, one after the other: alias n ends at aliasEnds_[n - 1].
    std::string aliasText_;
    std::vector<std::uint32_t> aliasEnds_;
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
    void scan(const char* p, std::size_t n);
    void endLine();
    bool wanted(std::string_view first) const;
    void directive();
    void finishDirectives();
    void rule();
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
    std::size_t class_ = 0;
    std::size_t rule_ = 0;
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
