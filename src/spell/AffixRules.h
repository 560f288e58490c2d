// SPDX-License-Identifier: GPL-3.0-or-later
// Hunspell affix files: their rules, read once, and the words a dictionary entry's flags derive from its stem.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

    // nullopt when the file cannot be opened, is no regular file or is too large.
    static std::optional<AffixRules> readFile(const std::string& path);
    // Never fails: lines that are not understood are skipped, and a rule that
    // cannot be read is left out of its class.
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

    // Appends the words of one dictionary entry (its stem in UTF-8) to out: the
    // stem, unless a NEEDAFFIX flag says it is no word by itself; then its
    // suffixed forms; then the prefixed forms of those whose suffix and prefix
    // classes both allow cross products; then its prefixed forms. Classes come
    // in the order of the entry's flags, rules in the order of the file. A
    // forbidden or compound-only entry gives nothing.
    void expand(std::string_view stem, const std::vector<AffixFlag>& flags, std::vector<std::string>& out) const;

private:
    // One character position of a condition: any character, or one in (or not
    // in) a set. Characters are Unicode code points.
    struct ConditionUnit {
        enum class Kind : std::uint8_t { Any, In, NotIn };
        Kind kind = Kind::Any;
        std::u32string chars;
        bool matches(char32_t c) const;
    };
    struct Rule {
        std::string strip;  // UTF-8
        std::string add;    // UTF-8
        std::vector<ConditionUnit> condition;
        bool usable = true;  // false for an unreadable condition or an affix that is no ending by itself
    };
    struct AffixClass {
        bool crossProduct = false;
        std::vector<Rule> rules;
    };

    std::vector<AffixFlag> decodeRaw(std::string_view field) const;
    void readRule(const std::vector<std::string_view>& fields, bool suffix, const Utf8Converter& converter);
    bool has(const std::vector<AffixFlag>& flags, const std::optional<AffixFlag>& flag) const;
    bool applySuffix(const Rule& r, std::string_view word, const std::u32string& chars, std::string& out) const;
    bool applyPrefix(const Rule& r, std::string_view word, const std::u32string& chars, std::string& out) const;

    std::string encoding_ = "ISO8859-1";
    FlagForm flagForm_ = FlagForm::Char;
    std::vector<AffixClass> classes_;
    std::unordered_map<AffixFlag, std::size_t> suffixes_;
    std::unordered_map<AffixFlag, std::size_t> prefixes_;
    std::vector<std::vector<AffixFlag>> aliases_;
    std::optional<AffixFlag> needAffix_;
    std::optional<AffixFlag> onlyInCompound_;
    std::optional<AffixFlag> forbidden_;
    std::optional<AffixFlag> circumfix_;
    bool fullStrip_ = false;
};

}  // namespace spell
