// SPDX-License-Identifier: GPL-3.0-or-later
// Reading Hunspell affix files and deriving words with their prefix and suffix rules.
#include "spell/AffixRules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

#include "common/AsciiCase.h"
#include "spell/Utf8Converter.h"

namespace spell {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return lines;
}

std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

bool isDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A byte that starts no valid sequence stands for itself, moved out of the
// range of real characters, so it matches only the same byte.
constexpr char32_t strayByte(unsigned char b) { return 0xDC00u + b; }

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        const int more = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
        char32_t c = more == 3 ? b & 0x07u : more == 2 ? b & 0x0Fu : b & 0x1Fu;
        bool ok = more > 0 && i + static_cast<std::size_t>(more) < s.size();
        for (int k = 1; ok && k <= more; ++k) {
            const auto t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((t & 0xC0u) != 0x80u) ok = false;
            c = (c << 6) | (t & 0x3Fu);
        }
        if (ok) {
            out.push_back(c);
            i += static_cast<std::size_t>(more) + 1;
        } else {
            out.push_back(strayByte(b));
            ++i;
        }
    }
    return out;
}

// Condition text to character positions; false for an unclosed "[".
template <typename Unit>
bool parseCondition(std::string_view text, std::vector<Unit>& units) {
    const std::u32string chars = decodeUtf8(text);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        Unit u;
        if (chars[i] == U'.') {
            u.kind = Unit::Kind::Any;
        } else if (chars[i] == U'[') {
            const std::size_t close = chars.find(U']', i + 1);
            if (close == std::u32string::npos) return false;
            std::size_t from = i + 1;
            u.kind = Unit::Kind::In;
            if (from < close && chars[from] == U'^') {
                u.kind = Unit::Kind::NotIn;
                ++from;
            }
            u.chars = chars.substr(from, close - from);
            i = close;
        } else {
            u.kind = Unit::Kind::In;
            u.chars.assign(1, chars[i]);
        }
        units.push_back(std::move(u));
    }
    return true;
}

// An affix column: "0" is no text; "ed/XY" is the text "ed" carrying the flags XY.
void splitAffix(std::string_view field, std::string_view& text, std::string_view& flags) {
    const std::size_t slash = field.find('/');
    text = field.substr(0, slash);
    flags = slash == std::string_view::npos ? std::string_view() : field.substr(slash + 1);
    if (text == "0") text = {};
}

}  // namespace

DictionaryEntryText splitDictionaryLine(std::string_view line) {
    std::size_t end = line.size();
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\t') {
            end = i;
            break;
        }
        if (line[i] == ' ' && i + 3 < line.size() && line[i + 3] == ':' && !isBlank(line[i + 1]) &&
            !isBlank(line[i + 2])) {
            end = i;
            break;
        }
    }
    while (end > 0 && isBlank(line[end - 1])) --end;
    line = line.substr(0, end);
    const std::size_t slash = line.find('/');
    if (slash == std::string_view::npos) return {line, {}};
    return {line.substr(0, slash), line.substr(slash + 1)};
}

bool AffixRules::ConditionUnit::matches(char32_t c) const {
    switch (kind) {
    case Kind::Any:
        return true;
    case Kind::In:
        return chars.find(c) != std::u32string::npos;
    case Kind::NotIn:
        return chars.find(c) == std::u32string::npos;
    }
    return false;
}

std::optional<AffixRules> AffixRules::readFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > maxFileSize) {
        ::close(fd);
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    return parse(text);
}

AffixRules AffixRules::parse(std::string_view text) {
    AffixRules r;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const std::vector<std::string_view> lines = splitLines(text);
    std::vector<std::vector<std::string_view>> all;
    all.reserve(lines.size());
    for (std::string_view line : lines) all.push_back(fieldsOf(line));

    // The character set and the flag form decide how everything else reads,
    // wherever in the file they stand; the first of each counts.
    bool setSeen = false, flagSeen = false;
    for (const auto& f : all) {
        if (f.size() < 2) continue;
        if (f[0] == "SET" && !setSeen) {
            r.encoding_ = std::string(f[1]);
            setSeen = true;
        } else if (f[0] == "FLAG" && !flagSeen) {
            flagSeen = true;
            if (ascii::equalsIgnoringCase(f[1], "long"))
                r.flagForm_ = FlagForm::Long;
            else if (ascii::equalsIgnoringCase(f[1], "num"))
                r.flagForm_ = FlagForm::Number;
            else if (ascii::equalsIgnoringCase(f[1], "UTF-8") || ascii::equalsIgnoringCase(f[1], "UTF8"))
                r.flagForm_ = FlagForm::Utf8;
        }
    }
    const Utf8Converter converter(r.encoding_);

    const auto single = [&r](std::string_view field) -> std::optional<AffixFlag> {
        const std::vector<AffixFlag> flags = r.decodeRaw(field);
        if (flags.empty()) return std::nullopt;
        return flags.front();
    };
    // The first line of an alias table gives its length, which is not trusted.
    bool aliasCountSeen = false;
    for (const auto& f : all) {
        if (f.empty()) continue;
        if (f[0] == "FULLSTRIP") r.fullStrip_ = true;
        if (f.size() < 2) continue;
        if (f[0] == "NEEDAFFIX" || f[0] == "PSEUDOROOT")
            r.needAffix_ = single(f[1]);
        else if (f[0] == "ONLYINCOMPOUND")
            r.onlyInCompound_ = single(f[1]);
        else if (f[0] == "FORBIDDENWORD")
            r.forbidden_ = single(f[1]);
        else if (f[0] == "CIRCUMFIX")
            r.circumfix_ = single(f[1]);
        else if (f[0] == "AF") {
            if (aliasCountSeen)
                r.aliases_.push_back(r.decodeRaw(f[1]));
            else
                aliasCountSeen = true;
        }
    }

    for (const auto& f : all) {
        if (f.size() >= 4 && (f[0] == "SFX" || f[0] == "PFX")) r.readRule(f, f[0] == "SFX", converter);
    }
    return r;
}

void AffixRules::readRule(const std::vector<std::string_view>& f, bool suffix, const Utf8Converter& converter) {
    const std::vector<AffixFlag> flagOf = decodeRaw(f[1]);
    if (flagOf.empty()) return;
    const AffixFlag flag = flagOf.front();
    auto& index = suffix ? suffixes_ : prefixes_;
    const auto found = index.find(flag);
    // "SFX A Y 3" opens class A; a second opening adds to the same class.
    if (f.size() == 4 && (f[2] == "Y" || f[2] == "N") && isDigits(f[3])) {
        if (found == index.end()) {
            index.emplace(flag, classes_.size());
            classes_.push_back(AffixClass{f[2] == "Y", {}});
        }
        return;
    }
    // A rule of a class that was never opened has no cross-product setting: left out.
    if (found == index.end()) return;
    std::string_view addText, addFlags;
    splitAffix(f[3], addText, addFlags);
    const std::string_view stripText = f[2] == "0" ? std::string_view() : f[2];
    const std::string_view conditionText = f.size() > 4 ? f[4] : std::string_view(".");
    Rule rule;
    std::string condition;
    if (!converter.convert(stripText, rule.strip) || !converter.convert(addText, rule.add) ||
        !converter.convert(conditionText, condition))
        return;
    // An affix marked as needing another one, or as compound-only or
    // forbidden, makes no word here: further affixes are not applied.
    const std::vector<AffixFlag> continuation = decodeFlags(addFlags);
    rule.usable = parseCondition(condition, rule.condition) && !has(continuation, needAffix_) &&
                  !has(continuation, onlyInCompound_) && !has(continuation, forbidden_) &&
                  !has(continuation, circumfix_);
    classes_[found->second].rules.push_back(std::move(rule));
}

std::vector<AffixFlag> AffixRules::decodeRaw(std::string_view field) const {
    std::vector<AffixFlag> flags;
    switch (flagForm_) {
    case FlagForm::Char:
        for (const char c : field) flags.push_back(static_cast<unsigned char>(c));
        break;
    case FlagForm::Long:
        for (std::size_t i = 0; i + 1 < field.size(); i += 2)
            flags.push_back(static_cast<AffixFlag>(static_cast<unsigned char>(field[i])) << 8 |
                            static_cast<unsigned char>(field[i + 1]));
        break;
    case FlagForm::Number: {
        std::size_t i = 0;
        while (i <= field.size()) {
            std::size_t comma = field.find(',', i);
            if (comma == std::string_view::npos) comma = field.size();
            const std::string_view piece = field.substr(i, comma - i);
            // Numbers too long for a flag name no class.
            if (isDigits(piece) && piece.size() <= 9) {
                AffixFlag v = 0;
                for (const char c : piece) v = v * 10 + static_cast<AffixFlag>(c - '0');
                flags.push_back(v);
            }
            i = comma + 1;
        }
        break;
    }
    case FlagForm::Utf8:
        for (const char32_t c : decodeUtf8(field)) flags.push_back(static_cast<AffixFlag>(c));
        break;
    }
    return flags;
}

std::vector<AffixFlag> AffixRules::decodeFlags(std::string_view field) const {
    if (!aliases_.empty() && isDigits(field)) {
        std::size_t n = 0;
        for (const char c : field.substr(0, 9)) n = n * 10 + static_cast<std::size_t>(c - '0');
        if (field.size() <= 9 && n >= 1 && n <= aliases_.size()) return aliases_[n - 1];
        return {};
    }
    return decodeRaw(field);
}

bool AffixRules::has(const std::vector<AffixFlag>& flags, const std::optional<AffixFlag>& flag) const {
    return flag && std::find(flags.begin(), flags.end(), *flag) != flags.end();
}

bool AffixRules::forbids(const std::vector<AffixFlag>& flags) const { return has(flags, forbidden_); }

bool AffixRules::applySuffix(const Rule& r, std::string_view word, const std::u32string& chars,
                             std::string& out) const {
    if (!r.usable || word.size() < r.strip.size() || (word.size() == r.strip.size() && !fullStrip_) ||
        chars.size() < r.condition.size())
        return false;
    const std::size_t base = chars.size() - r.condition.size();
    for (std::size_t i = 0; i < r.condition.size(); ++i)
        if (!r.condition[i].matches(chars[base + i])) return false;
    if (word.compare(word.size() - r.strip.size(), r.strip.size(), r.strip) != 0) return false;
    out.assign(word.substr(0, word.size() - r.strip.size()));
    out += r.add;
    return !out.empty();
}

bool AffixRules::applyPrefix(const Rule& r, std::string_view word, const std::u32string& chars,
                             std::string& out) const {
    if (!r.usable || word.size() < r.strip.size() || (word.size() == r.strip.size() && !fullStrip_) ||
        chars.size() < r.condition.size())
        return false;
    for (std::size_t i = 0; i < r.condition.size(); ++i)
        if (!r.condition[i].matches(chars[i])) return false;
    if (word.compare(0, r.strip.size(), r.strip) != 0) return false;
    out = r.add;
    out += word.substr(r.strip.size());
    return !out.empty();
}

void AffixRules::expand(std::string_view stem, const std::vector<AffixFlag>& flags,
                        std::vector<std::string>& out) const {
    if (stem.empty() || has(flags, onlyInCompound_) || has(flags, forbidden_)) return;
    if (!has(flags, needAffix_)) out.emplace_back(stem);
    if (flags.empty() || classes_.empty()) return;

    const std::u32string chars = decodeUtf8(stem);
    std::string word;
    // The suffixed forms, and for each whether its class allows a prefix too.
    const std::size_t firstSuffixed = out.size();
    std::vector<bool> crosses;
    for (const AffixFlag flag : flags) {
        const auto it = suffixes_.find(flag);
        if (it == suffixes_.end()) continue;
        const AffixClass& c = classes_[it->second];
        for (const Rule& r : c.rules) {
            if (!applySuffix(r, stem, chars, word)) continue;
            out.push_back(word);
            crosses.push_back(c.crossProduct);
        }
    }
    const std::size_t endSuffixed = out.size();
    for (std::size_t i = firstSuffixed; i < endSuffixed; ++i) {
        if (!crosses[i - firstSuffixed]) continue;
        const std::string suffixed = out[i];
        const std::u32string suffixedChars = decodeUtf8(suffixed);
        for (const AffixFlag flag : flags) {
            const auto it = prefixes_.find(flag);
            if (it == prefixes_.end() || !classes_[it->second].crossProduct) continue;
            for (const Rule& r : classes_[it->second].rules)
                if (applyPrefix(r, suffixed, suffixedChars, word)) out.push_back(word);
        }
    }
    for (const AffixFlag flag : flags) {
        const auto it = prefixes_.find(flag);
        if (it == prefixes_.end()) continue;
        for (const Rule& r : classes_[it->second].rules)
            if (applyPrefix(r, stem, chars, word)) out.push_back(word);
    }
}

}  // namespace spell
