// SPDX-License-Identifier: GPL-3.0-or-later
// Reading Hunspell affix files in slices and deriving words with their prefix and suffix rules.
#include "spell/AffixRules.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/AsciiCase.h"
#include "spell/Utf8Converter.h"

namespace spell {

namespace {

// Reads a Hunspell affix file and derives words from stems by its prefix and suffix rules. Reader
// goes through the text twice: the first pass collects the directives, which decide how flags and
// characters are read, the second stores the rules. The rules' texts lie in fixed blocks, and a
// class lists its rules as runs of indexes. Expansion then takes a stem through phases and hands
// the words to a callback. Reading and expanding both draw on a work budget, stop when it is used
// up, and go on from the same place at the next call.
constexpr std::size_t bufferSize = 64 * 1024;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// An empty field is not a number, though all_of alone would say so.
bool isDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A byte that starts no valid sequence stands for itself, moved out of the
// range of real characters, so it matches only the same byte.
constexpr char32_t strayByte(unsigned char b) { return 0xDC00u + b; }

// The character at s[i], moving i past it.
char32_t decodeNext(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    // How many bytes follow the first: 0xC3 gives 1, 0xE2 gives 2, 0xF0 gives 3. Bytes that cannot
    // begin a sequence, such as 0x80 or 0xFF, give -1.
    const int more = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
    char32_t c = more == 3 ? b & 0x07u : more == 2 ? b & 0x0Fu : b & 0x1Fu;
    // The whole sequence has to lie within s. For C3 A9 at the start of two bytes, 0 + 1 < 2
    // holds; with the second byte missing, 1 < 1 does not.
    bool ok = more > 0 && i + static_cast<std::size_t>(more) < s.size();
    for (int k = 1; ok && k <= more; ++k) {
        const auto t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((t & 0xC0u) != 0x80u) ok = false;
        // For C3 A9 the first byte leaves 0x03, and (0x03 << 6) | 0x29 is 0xE9.
        c = (c << 6) | (t & 0x3Fu);
    }
    if (!ok) {
        // Only the first byte is passed, and what follows is decoded afresh: C3 41 gives 0xDCC3
        // and then "A". As i moves on in either case, loops over a string come to an end.
        ++i;
        return strayByte(b);
    }
    i += static_cast<std::size_t>(more) + 1;
    return c;
}

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    // A character takes at least one byte, so this is enough room.
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) out.push_back(decodeNext(s, i));
    return out;
}

// The characters a condition matches, or -1 when a "[" is not closed.
long conditionUnits(std::string_view condition) {
    // A set in brackets counts as one unit, whatever it holds: "[^aeiou]y" has two.
    long units = 0;
    std::size_t i = 0;
    while (i < condition.size()) {
        if (decodeNext(condition, i) == U'[') {
            for (;;) {
                if (i >= condition.size()) return -1;
                if (decodeNext(condition, i) == U']') break;
            }
        }
        ++units;
    }
    return units;
}

// True when the condition holds for the characters from chars on (as many as it has units).
bool conditionHolds(std::string_view condition, const char32_t* chars) {
    // chars must hold at least conditionUnits() characters, as no length is checked here; apply()
    // sees to that before it calls.
    std::size_t i = 0;
    while (i < condition.size()) {
        const char32_t c = decodeNext(condition, i);
        // One unit of the condition uses up one character.
        const char32_t at = *chars++;
        if (c == U'.') continue;
        if (c != U'[') {
            if (at != c) return false;
            continue;
        }
        // "[...]" or "[^...]", closed: rules whose sets are not were left out.
        bool negate = false, found = false, first = true;
        for (;;) {
            const char32_t s = decodeNext(condition, i);
            if (s == U']') break;
            // "^" negates only as the first member; later in the set it is a character like
            // others. A hyphen makes no range: "[a-c]" matches "a", "-" and "c", not "b".
            if (first && s == U'^')
                negate = true;
            else if (s == at)
                found = true;
            first = false;
        }
        // The set fails when both are true or both false. With "[^aeiou]", "e" is found and
        // negated and fails; "r" is not found and passes.
        if (found == negate) return false;
    }
    return true;
}

// An affix column: "0" is no text; "ed/XY" is the text "ed" carrying the flags XY.
void splitAffix(std::string_view field, std::string_view& text, std::string_view& flags) {
    const std::size_t slash = field.find('/');
    text = field.substr(0, slash);
    flags = slash == std::string_view::npos ? std::string_view() : field.substr(slash + 1);
    // The flags are kept even when there is no text: "0/XY" adds nothing but carries XY.
    if (text == "0") text = {};
}

}  // namespace

// Cuts a dictionary line into the word and its flags. The entry ends at a tab or before a field
// such as " po:noun", so "ice cream/S po:noun" gives "ice cream" and "S", while the space inside
// the entry stays.
DictionaryEntryText splitDictionaryLine(std::string_view line) {
    std::size_t end = line.size();
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\t') {
            end = i;
            break;
        }
        // A space ends the entry only when two characters that are not blank and a colon follow
        // it.
        if (line[i] == ' ' && i + 3 < line.size() && line[i + 3] == ':' && !isBlank(line[i + 1]) &&
            !isBlank(line[i + 2])) {
            end = i;
            break;
        }
    }
    while (end > 0 && isBlank(line[end - 1])) --end;
    line = line.substr(0, end);
    // The first slash divides the two; without one the flags are empty.
    const std::size_t slash = line.find('/');
    if (slash == std::string_view::npos) return {line, {}};
    return {line.substr(0, slash), line.substr(slash + 1)};
}

// ---- the rules ----

AffixRules AffixRules::parse(std::string_view text) {
    Reader reader;
    reader.openText(text);
    // The largest budget there is, so that the pass ends in one call. It is set anew for the
    // second pass because the first has drawn on it.
    std::size_t budget = static_cast<std::size_t>(-1);
    reader.readDirectives(budget);
    budget = static_cast<std::size_t>(-1);
    reader.readRules(budget);
    return reader.take();
}

std::vector<AffixFlag> AffixRules::decodeRaw(std::string_view field) const {
    std::vector<AffixFlag> flags;
    switch (flagForm_) {
    case FlagForm::Char:
        // Unsigned, so that a byte from 0x80 up gives the same flag number whether char is signed
        // or not.
        for (const char c : field) flags.push_back(static_cast<unsigned char>(c));
        break;
    case FlagForm::Long:
        // Two bytes make one flag: "Aa" is 0x41 << 8 | 0x61, or 0x4161. A single byte left at the
        // end is dropped.
        for (std::size_t i = 0; i + 1 < field.size(); i += 2)
            flags.push_back(static_cast<AffixFlag>(static_cast<unsigned char>(field[i])) << 8 |
                            static_cast<unsigned char>(field[i + 1]));
        break;
    case FlagForm::Number: {
        std::size_t i = 0;
        // The last piece has no comma after it; i then becomes size + 1 and ends the loop. Empty
        // pieces are passed over, so "12,,7" gives 12 and 7.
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
    case FlagForm::Utf8: {
        std::size_t i = 0;
        while (i < field.size()) flags.push_back(static_cast<AffixFlag>(decodeNext(field, i)));
        break;
    }
    }
    return flags;
}

// Once the file has aliases, a field of digits is a number in that table, counted from 1, and is
// not read as flags itself: "3" stands for aliases_[2]. A number outside the table gives no flags.
std::vector<AffixFlag> AffixRules::decodeFlags(std::string_view field) const {
    if (aliases_.size() > 0 && isDigits(field)) {
        std::size_t n = 0;
        // At most nine digits are added up, which cannot overflow; a longer field is turned away
        // in the next line.
        for (const char c : field.substr(0, 9)) n = n * 10 + static_cast<std::size_t>(c - '0');
        if (field.size() > 9 || n < 1 || n > aliases_.size()) return {};
        const Alias& a = aliases_[n - 1];
        // decodeRaw and not decodeFlags, so an alias made of digits is not looked up as another
        // alias.
        return decodeRaw(std::string_view(texts_.at(a.text), a.length));
    }
    return decodeRaw(field);
}

bool AffixRules::has(const std::vector<AffixFlag>& flags, const std::optional<AffixFlag>& flag) const {
    // A marking flag that the file did not define matches nothing.
    return flag && std::find(flags.begin(), flags.end(), *flag) != flags.end();
}

bool AffixRules::forbids(const std::vector<AffixFlag>& flags) const { return has(flags, forbidden_); }

std::string_view AffixRules::conditionOf(const Rule& r) const {
    // A rule's strip text, added text and condition lie back to back from r.text, so the condition
    // begins after the lengths of the first two.
    return {texts_.at(r.text) + r.stripLength + r.addLength, r.conditionLength};
}

void AffixRules::addRule(AffixClass& c, const Rule& r) {
    const auto index = static_cast<std::uint32_t>(rules_.size());
    // A rule that could not be stored leaves the class's runs and size as they were.
    if (!rules_.push_back(r)) return;
    // Rules that follow one another share a run: 10, 11 and 12 are {10, 3}. If the next rule
    // belongs to another class, a later one of this class begins a new run.
    if (!c.runs.empty() && c.runs.back().first + c.runs.back().count == index)
        ++c.runs.back().count;
    else
        c.runs.push_back(Run{index, 1});
    ++c.size;
}

AffixRules::Block::Block() {
    // A mapping of its own can be given back to the system as soon as the block is dropped.
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // A failed mapping leaves a null pointer, which Texts::add checks before it uses the block.
    data_ = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
}

AffixRules::Block::~Block() {
    if (data_) ::munmap(data_, size);
}

// Stores the three pieces one after another and returns where they begin, or nothing when there is
// no memory for a new block. Together they must be no longer than a block.
std::optional<std::uint32_t> AffixRules::Texts::add(std::string_view a, std::string_view b, std::string_view c) {
    const std::size_t n = a.size() + b.size() + c.size();
    // A text is not divided between blocks, so what is left of a block too short for it stays
    // unused.
    if (blocks_.empty() || used_ + n > Block::size) {
        auto block = std::make_unique<Block>();
        if (!block->data()) return std::nullopt;
        blocks_.push_back(std::move(block));
        used_ = 0;
    }
    char* to = blocks_.back()->data() + used_;
    // The block's number is in the upper bits and the place within it in the lower blockBits bits:
    // place 5 of the second block is (1 << blockBits) | 5.
    const auto offset = static_cast<std::uint32_t>(((blocks_.size() - 1) << blockBits) | used_);
    for (const std::string_view piece : {a, b, c}) {
        // An empty view may have a null pointer, which memcpy must not be given even for no bytes.
        if (!piece.empty()) std::memcpy(to, piece.data(), piece.size());
        to += piece.size();
    }
    used_ += n;
    return offset;
}

// Makes the word that one rule forms, or tells why there is none. chars must be word decoded,
// since conditions count characters while strip and added text are handled as bytes. Stripping "y"
// and adding "ies" under "[^aeiou]y" turns "berry" into "berries": "r" and "y" meet the condition,
// and "berr" is left to add to.
AffixRules::Applied AffixRules::apply(const Rule& r, bool suffix, std::string_view word, const std::u32string& chars,
                                      std::string& out) const {
    const std::size_t strip = r.stripLength;
    // A word may be stripped down to nothing only when the file says FULLSTRIP. A word with fewer
    // characters than the condition has units cannot meet it, and conditionHolds() would read past
    // its end.
    if (word.size() < strip || (word.size() == strip && !fullStrip_) || chars.size() < r.conditionUnits)
        return Applied::No;
    const char* stripText = texts_.at(r.text);
    const std::string_view add(stripText + strip, r.addLength);
    if (suffix) {
        // A suffix's condition is held against the last conditionUnits characters; a prefix's,
        // below, against the first.
        if (!conditionHolds(conditionOf(r), chars.data() + chars.size() - r.conditionUnits) ||
            word.compare(word.size() - strip, strip, stripText, strip) != 0)
            return Applied::No;
    } else {
        if (!conditionHolds(conditionOf(r), chars.data()) || word.compare(0, strip, stripText, strip) != 0)
            return Applied::No;
    }
    // Asked only once the rule is known to fit, so TooLong tells of a word that would really have
    // been formed. It must come before the word is built, as a rule with addTooLong has no added
    // text stored.
    if (r.addTooLong || word.size() - strip + add.size() > maxDerivedLength) return Applied::TooLong;
    if (suffix) {
        out.assign(word.substr(0, word.size() - strip));
        out += add;
    } else {
        out.assign(add);
        out += word.substr(strip);
    }
    // Full stripping without added text leaves nothing, which is no word.
    return out.empty() ? Applied::No : Applied::Made;
}

void AffixRules::expand(std::string_view stem, const std::vector<AffixFlag>& flags,
                        std::vector<std::string>& out) const {
    Expansion e;
    e.start(*this, stem, flags);
    e.run(
        [&out](const std::string& w, std::size_t&) {
            // The words arrive in the order of Expansion's phases, and a word formed in two ways
            // is added twice.
            out.push_back(w);
            return true;
        },
        static_cast<std::size_t>(-1));
}

std::size_t AffixRules::memoryUsed() const {
    // A map node holds its pair and a link; the table one pointer per bucket.
    const auto mapBytes = [](const std::unordered_map<AffixFlag, std::size_t>& m) {
        return m.size() * (sizeof(std::pair<AffixFlag, std::size_t>) + 2 * sizeof(void*)) +
               m.bucket_count() * sizeof(void*);
    };
    std::size_t n = sizeof(*this) + rules_.memoryUsed() + texts_.memoryUsed() + aliases_.memoryUsed() +
                    classes_.capacity() * sizeof(AffixClass) + mapBytes(suffixes_) + mapBytes(prefixes_);
    for (const AffixClass& c : classes_) n += c.runs.capacity() * sizeof(Run);
    return n;
}

// Frees the storage in portions, so that dropping a large set of rules can be spread over several
// calls. It returns true when nothing is left and false when another call is needed. From the
// first call on the rules can no longer be used, as the classes still name rules whose blocks may
// be gone.
bool AffixRules::release(std::size_t bytes) {
    std::size_t freed = 0;
    while (freed < bytes) {
        // Takes one block at a time, first from the rules, then the texts, then the aliases, and
        // stops when all three are empty.
        if (!rules_.dropBlock() && !texts_.dropBlock() && !aliases_.dropBlock()) break;
        freed += Block::size;
    }
    // The amount asked for has been freed; whether blocks remain is found out at the next call,
    // even if this one took the last.
    if (freed >= bytes) return false;
    classes_ = {};
    suffixes_ = {};
    prefixes_ = {};
    return true;
}

// ---- reading a file ----

AffixRules::Reader::Reader() = default;

AffixRules::Reader::~Reader() {
    // Needed when reading was given up early; after a full reading readRules() has closed the file
    // and set fd_ to -1.
    if (fd_ >= 0) ::close(fd_);
}

bool AffixRules::Reader::open(const std::string& path) {
    // O_NONBLOCK keeps a named pipe from holding up the open until someone writes to it, and
    // O_NOCTTY keeps a terminal from becoming the controlling one. The check below then turns both
    // away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    // The open descriptor is examined, not the path, so the file that was checked is the one that
    // is read. A file of exactly maxFileSize is still accepted.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > maxFileSize) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    // What the file holds when it is opened is read, even if it grows meanwhile.
    size_ = static_cast<std::uint64_t>(st.st_size);
    buffer_ = std::make_unique<char[]>(bufferSize);
    restart();
    return true;
}

void AffixRules::Reader::openText(std::string_view text) {
    // The text has to stay in place until both passes are done, as the passes read it where it
    // lies.
    memory_ = text;
    fromMemory_ = true;
    size_ = text.size();
    restart();
}

void AffixRules::Reader::restart() {
    offset_ = 0;
    // Equal positions make readPass() fetch a first piece from the beginning of the file.
    pos_ = end_ = 0;
    fields_.count = 0;
    fields_.inField = fields_.skip = false;
}

// Returns false when the budget ran out before the end of the file; calling again with a new
// budget goes on from the same byte. Once the pass is done further calls return true at once.
bool AffixRules::Reader::readDirectives(std::size_t& budget) {
    if (pass_ != Pass::Directives) return true;
    if (!readPass(budget)) return false;
    // Only now is it certain which form the flags have, since FLAG may stand below the lines that
    // use it. It has to happen before the first rule is read.
    finishDirectives();
    pass_ = Pass::Rules;
    restart();
    return true;
}

// Limits the second pass to the given flags; rules of other classes are left out. It has to be
// called before readRules(), or rules read by then are kept whatever their class.
void AffixRules::Reader::keepOnly(std::unordered_set<AffixFlag> classes) {
    // At most these classes: the tables never grow again while the rules are read.
    rules_.suffixes_.reserve(classes.size());
    rules_.prefixes_.reserve(classes.size());
    // Twice as many, because one flag may name both a suffix class and a prefix class.
    rules_.classes_.reserve(2 * classes.size());
    keep_ = std::move(classes);
}

bool AffixRules::Reader::readRules(std::size_t& budget) {
    if (pass_ == Pass::Directives && !readDirectives(budget)) return false;
    if (pass_ == Pass::Done) return true;
    if (!readPass(budget)) return false;
    pass_ = Pass::Done;
    // The file and its buffer are not needed after the second pass, so they go now rather than
    // with the reader.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.reset();
    return true;
}

bool AffixRules::Reader::readPass(std::size_t& budget) {
    for (;;) {
        if (pos_ == end_) {
            if (offset_ >= size_) {
                // The last line may have no line end of its own and would be lost without this.
                endLine();
                return true;
            }
            // Asked before the read, so that a call without budget does not touch the file.
            if (budget == 0) return false;
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(bufferSize, size_ - offset_));
            std::size_t got = 0;
            if (fromMemory_) {
                // Read in place: no copy of the text.
                got = want;
            } else {
                const ssize_t n = ::pread(fd_, buffer_.get(), want, static_cast<off_t>(offset_));
                if (n < 0 && errno == EINTR) continue;
                // A read error counts as nothing read and so as the end of the file.
                got = n > 0 ? static_cast<std::size_t>(n) : 0;
            }
            if (got == 0) {
                // Shorter than it was: the end is here.
                size_ = offset_;
                continue;
            }
            const char* chunk = fromMemory_ ? memory_.data() + offset_ : buffer_.get();
            // A UTF-8 byte order mark is passed over at the start of the file; it would otherwise
            // stick to the first field and hide a directive there.
            pos_ = offset_ == 0 && got >= 3 && std::memcmp(chunk, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
            end_ = got;
            offset_ += got;
        }
        if (budget == 0) return false;
        // Worked out again on every turn, as the call may have resumed in the middle of a piece.
        // offset_ is where the piece ends: in a text of 100000 bytes the second piece has end_
        // 34464 and begins at 100000 - 34464 = 65536.
        const char* chunk = fromMemory_ ? memory_.data() + (offset_ - end_) : buffer_.get();
        pos_ += scan(chunk + pos_, end_ - pos_, budget);
    }
}

// Splits bytes into fields and lines and returns how many it used, which is fewer than n when the
// budget runs out. What it knows of the current line is in fields_, so a line or field may go on
// in the next piece.
std::size_t AffixRules::Reader::scan(const char* const from, std::size_t n, std::size_t& budget) {
    Fields& f = fields_;
    const char* p = from;
    const char* const end = from + n;
    // Stops at 0, since an unsigned budget would wrap round to a huge one.
    const auto spend = [&budget](std::size_t cost) { budget -= std::min(budget, cost); };
    while (p < end && budget > 0) {
        const char c = *p;
        // Both bytes end a line. In "\r\n" the second ends an empty line, which endLine() passes
        // over.
        if (c == '\n' || c == '\r') {
            spend(1 + endLine());
            ++p;
            continue;
        }
        const char* run = p;
        if (f.skip) {
            while (p < end && *p != '\n' && *p != '\r') ++p;
            spend(static_cast<std::size_t>(p - run));
            continue;
        }
        if (isBlank(c)) {
            // The first field is complete here, and if the pass has no use for it the rest of the
            // line is skipped without being stored.
            if (f.inField && f.count == 1 && !wanted(f.text[0])) f.skip = true;
            f.inField = false;
            spend(1);
            ++p;
            continue;
        }
        while (p < end && *p != '\n' && *p != '\r' && !isBlank(*p)) ++p;
        const auto len = static_cast<std::size_t>(p - run);
        spend(len);
        // inField stays true across the end of a piece, so "SF" and "X" from two reads join into
        // one field.
        if (!f.inField) {
            f.inField = true;
            if (f.count < Fields::kept) {
                f.text[f.count].clear();
                f.length[f.count] = 0;
            }
            // Fields beyond the kept ones are counted too, though their text is not stored.
            ++f.count;
        }
        if (f.count <= Fields::kept) {
            std::string& t = f.text[f.count - 1];
            // The length goes on counting after the text has reached maxFieldLength. A length
            // greater than the text's size is how rule() and endLine() recognise a field cut
            // short.
            f.length[f.count - 1] += len;
            if (t.size() < maxFieldLength) t.append(run, std::min(len, maxFieldLength - t.size()));
        }
    }
    return static_cast<std::size_t>(p - from);
}

bool AffixRules::Reader::wanted(std::string_view first) const {
    // The second pass looks at rule lines alone; the directives were dealt with in the first.
    if (pass_ == Pass::Rules) return first == "SFX" || first == "PFX";
    return first == "SET" || first == "FLAG" || first == "FULLSTRIP" || first == "NEEDAFFIX" || first == "PSEUDOROOT" ||
           first == "ONLYINCOMPOUND" || first == "FORBIDDENWORD" || first == "CIRCUMFIX" || first == "AF";
}

std::size_t AffixRules::Reader::endLine() {
    Fields& f = fields_;
    // A line that is read costs more than its bytes: a rule is converted,
    // checked and stored, a directive kept.
    std::size_t cost = 0;
    // The first field is tested again because a line of one field, such as FULLSTRIP, has no blank
    // after it at which scan() would have tested it. A name cut short is not compared.
    if (f.count > 0 && !f.skip && f.length[0] == f.text[0].size() && wanted(f.text[0])) {
        if (pass_ == Pass::Rules) {
            // A line left out costs less than one that opened a class or gave a rule.
            cost = rule() ? 256 : 16;
        } else {
            directive();
            cost = 32;
        }
    }
    f.count = 0;
    f.inField = f.skip = false;
    return cost;
}

void AffixRules::Reader::directive() {
    const Fields& f = fields_;
    const std::string& name = f.text[0];
    // Stands before the count is checked, because this directive has no value.
    if (name == "FULLSTRIP") rules_.fullStrip_ = true;
    if (f.count < 2) return;
    const std::string& value = f.text[1];
    // The character set and the flag form decide how everything else reads,
    // wherever in the file they stand; the first of each counts. Of the flags
    // that mark stems the last counts.
    if (name == "SET") {
        if (!setSeen_) rules_.encoding_ = value;
        setSeen_ = true;
    } else if (name == "FLAG") {
        // A value that is none of the known names leaves the form unchanged, yet still counts as
        // the first FLAG line.
        if (!flagSeen_) {
            if (common::ascii::equalsIgnoringCase(value, "long"))
                rules_.flagForm_ = FlagForm::Long;
            else if (common::ascii::equalsIgnoringCase(value, "num"))
                rules_.flagForm_ = FlagForm::Number;
            else if (common::ascii::equalsIgnoringCase(value, "UTF-8") ||
                     common::ascii::equalsIgnoringCase(value, "UTF8"))
                rules_.flagForm_ = FlagForm::Utf8;
        }
        flagSeen_ = true;
    } else if (name == "NEEDAFFIX" || name == "PSEUDOROOT") {
        // Kept as text for now; finishDirectives() decodes it when the flag form is settled.
        needAffix_ = value;
    } else if (name == "ONLYINCOMPOUND") {
        onlyInCompound_ = value;
    } else if (name == "FORBIDDENWORD") {
        forbidden_ = value;
    } else if (name == "CIRCUMFIX") {
        circumfix_ = value;
    } else if (name == "AF") {
        // The first line of an alias table gives its length, which is not trusted.
        if (aliasCountSeen_) {
            // An alias that finds no memory names no flags, but keeps the numbers of those after it.
            const std::optional<std::uint32_t> text = rules_.texts_.add(value);
            rules_.aliases_.push_back(Alias{text.value_or(0), text ? static_cast<std::uint32_t>(value.size()) : 0});
        }
        // After "AF 2", "AF AB" and "AF C", AB is alias 1 and C is alias 2; the first line gives
        // no alias.
        aliasCountSeen_ = true;
    }
}

std::optional<AffixFlag> AffixRules::Reader::single(const std::optional<std::string>& field) const {
    if (!field) return std::nullopt;
    // Read as a flag even if it is all digits, not as an alias number. If the field holds several
    // flags the first counts, and if it holds none the mark stays undefined.
    const std::vector<AffixFlag> flags = rules_.decodeRaw(*field);
    if (flags.empty()) return std::nullopt;
    return flags.front();
}

void AffixRules::Reader::finishDirectives() {
    rules_.needAffix_ = single(needAffix_);
    rules_.onlyInCompound_ = single(onlyInCompound_);
    rules_.forbidden_ = single(forbidden_);
    rules_.circumfix_ = single(circumfix_);
    // Made after the whole first pass, so a SET line anywhere in the file is heeded. rule() needs
    // it for its texts.
    converter_ = std::make_unique<Utf8Converter>(rules_.encoding_);
}

// Reads one SFX or PFX line, either opening a class or adding a rule to it. "SFX A y ies
// [^aeiou]y" stores strip "y", added text "ies" and a condition of nine bytes and two units. The
// result tells endLine() how much work to charge: false means that the line was left out.
bool AffixRules::Reader::rule() {
    const Fields& f = fields_;
    if (f.count < 4) return false;
    const bool suffix = f.text[0] == "SFX";
    const std::vector<AffixFlag> flagOf = rules_.decodeRaw(f.text[1]);
    if (flagOf.empty()) return false;
    // Only the first flag of the field names the class.
    const AffixFlag flag = flagOf.front();
    if (keep_ && keep_->count(flag) == 0) return false;
    auto& index = suffix ? rules_.suffixes_ : rules_.prefixes_;
    const auto found = index.find(flag);
    // "SFX A Y 3" opens class A; a second opening adds to the same class.
    if (f.count == 4 && (f.text[2] == "Y" || f.text[2] == "N") && isDigits(f.text[3])) {
        if (found == index.end()) {
            // The index is taken before the class is appended, so it is the place the class is
            // about to get.
            index.emplace(flag, rules_.classes_.size());
            rules_.classes_.push_back(AffixClass{f.text[2] == "Y", 0, {}});
        }
        return true;
    }
    // A rule of a class that was never opened has no cross-product setting: left out.
    if (found == index.end()) return false;
    AffixClass& c = rules_.classes_[found->second];
    // No entry tries rules this far into a class.
    if (c.size >= maxTriesPerEntry) return false;
    // A strip or a condition longer than any word applies to none.
    if (f.length[2] > f.text[2].size() || (f.count > 4 && f.length[4] > f.text[4].size())) return false;
    std::string_view addText, addFlags;
    splitAffix(f.text[3], addText, addFlags);
    // A field cut short without its "/" is all added text, too long for a word.
    const bool addCut = f.length[3] > f.text[3].size() && f.text[3].find('/') == std::string::npos;
    const std::string_view stripText = f.text[2] == "0" ? std::string_view() : std::string_view(f.text[2]);
    // A missing condition reads as ".", which any one character meets.
    const std::string_view conditionText = f.count > 4 ? std::string_view(f.text[4]) : std::string_view(".");
    std::string& strip = scratch_[0];
    std::string& add = scratch_[1];
    std::string& condition = scratch_[2];
    // A character takes at most four bytes in any character set and at least
    // one in UTF-8: added text longer than this makes only words too long.
    const bool addTooLong = addCut || addText.size() > 4 * maxDerivedLength;
    // The strings are reused from rule to rule. Text that is too long is not converted, so without
    // this the previous rule's text would remain here.
    add.clear();
    if (!converter_->convert(stripText, strip) || !converter_->convert(conditionText, condition) ||
        (!addTooLong && !converter_->convert(addText, add)))
        return false;
    // Measured again because conversion to UTF-8 may have made the texts longer.
    if (strip.size() > maxFieldLength || condition.size() > maxFieldLength) return false;
    const long units = conditionUnits(condition);
    // A set without its closing bracket drops the rule, as conditionHolds() counts on finding one.
    if (units < 0) return false;
    // An affix marked as needing another one, or as compound-only or
    // forbidden, makes no word here: further affixes are not applied.
    const std::vector<AffixFlag> continuation = rules_.decodeFlags(addFlags);
    if (rules_.has(continuation, rules_.needAffix_) || rules_.has(continuation, rules_.onlyInCompound_) ||
        rules_.has(continuation, rules_.forbidden_) || rules_.has(continuation, rules_.circumfix_))
        return false;
    Rule r;
    r.stripLength = static_cast<std::uint16_t>(strip.size());
    r.addTooLong = addTooLong || add.size() > maxDerivedLength;
    // The rule is kept without its added text, so that apply() can still report a word as too long
    // where the rule fits.
    r.addLength = r.addTooLong ? 0 : static_cast<std::uint16_t>(add.size());
    r.conditionLength = static_cast<std::uint16_t>(condition.size());
    r.conditionUnits = static_cast<std::uint16_t>(units);
    const std::optional<std::uint32_t> text =
        rules_.texts_.add(strip, r.addTooLong ? std::string_view() : std::string_view(add), condition);
    // There was no room for the texts, so the rule is missing, but the work of reading it was done
    // and is charged.
    if (!text) return true;
    r.text = *text;
    rules_.addRule(c, r);
    return true;
}

// ---- the words of one entry ----

void AffixRules::Expansion::start(const AffixRules& rules, std::string_view stem, const std::vector<AffixFlag>& flags) {
    // Only the address is kept, so the rules have to outlive the expansion.
    rules_ = &rules;
    stem_.assign(stem);
    suffixClasses_.clear();
    prefixClasses_.clear();
    crossing_.clear();
    prefixed_.clear();
    class_ = run_ = inRun_ = crossWord_ = prefixedOut_ = made_ = tries_ = 0;
    crossCharsReady_ = false;
    tooMany_ = tooLong_ = crossingPrefixes_ = false;
    // Stays so for an empty, compound-only or forbidden stem, and run() then gives no words.
    phase_ = Phase::Done;
    if (stem.empty() || rules.has(flags, rules.onlyInCompound_) || rules.has(flags, rules.forbidden_)) return;
    needsAffix_ = rules.has(flags, rules.needAffix_);
    phase_ = Phase::Stem;
    // A flag given twice names its class once: the same words again would add nothing.
    std::unordered_set<AffixFlag> seen;
    for (const AffixFlag flag : flags) {
        if (!seen.insert(flag).second) continue;
        // The same flag may name a suffix class and a prefix class, so both tables are asked.
        if (const auto it = rules.suffixes_.find(flag); it != rules.suffixes_.end())
            suffixClasses_.push_back(it->second);
        if (const auto it = rules.prefixes_.find(flag); it != rules.prefixes_.end()) {
            prefixClasses_.push_back(it->second);
            // Without such a class the suffixed words need not be kept for the Cross phase.
            if (rules.classes_[it->second].crossProduct) crossingPrefixes_ = true;
        }
    }
    // Decoded once for all rules that are tried on the stem, and not at all when there are none to
    // try.
    if (!suffixClasses_.empty() || !prefixClasses_.empty()) chars_ = decodeUtf8(stem_);
}

bool AffixRules::Expansion::give(const std::string& word, const Take& take, std::size_t& work) {
    // Making and handing on a word costs about as much as comparing a few dozen bytes.
    std::size_t cost = word.size() + 64;
    // The callback gets the cost by reference and can add the work it did itself.
    const bool goOn = take(word, cost);
    ++made_;
    work -= std::min(work, cost);
    // A callback that returns false ends the entry for good, not just this call.
    if (!goOn) phase_ = Phase::Done;
    return goOn;
}

const AffixRules::Rule* AffixRules::Expansion::nextRule(const AffixClass& c) {
    while (run_ < c.runs.size()) {
        // The position is moved on before the rule is returned, so the next call gives the next
        // rule, also when run() was left in between.
        if (inRun_ < c.runs[run_].count) return &rules_->rules_[c.runs[run_].first + inRun_++];
        ++run_;
        inRun_ = 0;
    }
    return nullptr;
}

void AffixRules::Expansion::nextClass() {
    ++class_;
    run_ = inRun_ = 0;
}

bool AffixRules::Expansion::tryOne(const Rule& r, std::size_t& work) {
    work -= std::min<std::size_t>(work, 8 + r.conditionUnits + r.stripLength);
    // Rules that do not fit count as well, so the limit bounds the work and not just the words.
    if (++tries_ <= maxTriesPerEntry) return true;
    tooMany_ = true;
    // Goes to this phase rather than to Done so that prefixed words already formed are still
    // handed out.
    phase_ = Phase::PrefixedOut;
    return false;
}

// Hands out the words of the entry until the work is used up and returns true once the entry is
// done. After false it is called again and goes on with the next rule. The words come as the stem,
// the suffixed forms, those with prefix and suffix, and last the forms with a prefix alone.
bool AffixRules::Expansion::run(const Take& take, std::size_t work) {
    const AffixRules& rules = *rules_;
    // Reaching the words limit ends the phase at hand; the prefixed forms are kept room for.
    const auto full = [this](std::size_t reserved) {
        // Words formed but still waiting count as made: with three of them in prefixed_, the Cross
        // phase stops three words before the limit.
        if (made_ + reserved < maxWordsPerEntry) return false;
        tooMany_ = true;
        return true;
    };
    while (phase_ != Phase::Done && work > 0) {
        switch (phase_) {
        case Phase::Stem:
            // Set before give(), which may set Done; the other way round would undo that.
            phase_ = Phase::Suffixes;
            // A stem that needs an affix is not a word itself, but its derived forms are.
            if (!needsAffix_ && !give(stem_, take, work)) return true;
            break;
        case Phase::Suffixes: {
            if (class_ == suffixClasses_.size()) {
                phase_ = Phase::Prefixes;
                class_ = run_ = inRun_ = 0;
                break;
            }
            const AffixClass& c = rules.classes_[suffixClasses_[class_]];
            const Rule* r = nextRule(c);
            if (!r) {
                nextClass();
                break;
            }
            // When the tries are used up, this leaves the switch and the loop goes on in the phase
            // that tryOne() set.
            if (!tryOne(*r, work)) break;
            const Applied a = rules.apply(*r, true, stem_, chars_, word_);
            if (a == Applied::TooLong) tooLong_ = true;
            if (a != Applied::Made) break;
            // No prefixed words are waiting yet, so there is nothing to keep room for and the
            // entry ends here.
            if (full(0)) {
                phase_ = Phase::Done;
                break;
            }
            if (!give(word_, take, work)) return true;
            // Kept for the Cross phase only if this suffix class and at least one of the prefix
            // classes allow combining.
            if (c.crossProduct && crossingPrefixes_) crossing_.push_back(word_);
            break;
        }
        case Phase::Prefixes: {
            if (class_ == prefixClasses_.size()) {
                phase_ = Phase::Cross;
                class_ = run_ = inRun_ = 0;
                break;
            }
            const AffixClass& c = rules.classes_[prefixClasses_[class_]];
            const Rule* r = nextRule(c);
            if (!r) {
                nextClass();
                break;
            }
            if (!tryOne(*r, work)) break;
            const Applied a = rules.apply(*r, false, stem_, chars_, word_);
            if (a == Applied::TooLong) tooLong_ = true;
            if (a != Applied::Made) break;
            if (full(prefixed_.size())) {
                phase_ = Phase::PrefixedOut;
                break;
            }
            work -= std::min(work, word_.size());
            // Held back until the combined forms are out; full() keeps room for it meanwhile.
            prefixed_.push_back(word_);
            break;
        }
        case Phase::Cross: {
            if (crossWord_ == crossing_.size()) {
                phase_ = Phase::PrefixedOut;
                break;
            }
            if (class_ == prefixClasses_.size()) {
                ++crossWord_;
                // The next suffixed word goes through the prefix classes from the first one, and
                // its characters have to be decoded anew.
                class_ = run_ = inRun_ = 0;
                crossCharsReady_ = false;
                break;
            }
            const AffixClass& c = rules.classes_[prefixClasses_[class_]];
            // A prefix class that does not combine is passed over as if it had no rules.
            const Rule* r = c.crossProduct ? nextRule(c) : nullptr;
            if (!r) {
                nextClass();
                break;
            }
            const std::string& suffixed = crossing_[crossWord_];
            if (!crossCharsReady_) {
                crossChars_ = decodeUtf8(suffixed);
                crossCharsReady_ = true;
                work -= std::min(work, suffixed.size());
            }
            if (!tryOne(*r, work)) break;
            // The prefix's strip text and condition are held against the suffixed word, not the
            // stem: "un" is added to "happier" and gives "unhappier".
            const Applied a = rules.apply(*r, false, suffixed, crossChars_, word_);
            if (a == Applied::TooLong) tooLong_ = true;
            if (a != Applied::Made) break;
            if (full(prefixed_.size())) {
                phase_ = Phase::PrefixedOut;
                break;
            }
            if (!give(word_, take, work)) return true;
            break;
        }
        case Phase::PrefixedOut:
            if (prefixedOut_ == prefixed_.size()) {
                phase_ = Phase::Done;
                break;
            }
            // The index moves on before the word is handed out, so a later call does not give it
            // again.
            if (!give(prefixed_[prefixedOut_++], take, work)) return true;
            break;
        case Phase::Done:
            break;
        }
    }
    return phase_ == Phase::Done;
}

}  // namespace spell
