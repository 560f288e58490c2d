// SPDX-License-Identifier: GPL-3.0-or-later
// Reading word lists line by line, appending to the user's list, and the names of lists.
#include "spell/WordListFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <optional>

#include "authoring/RelativePath.h"
#include "common/RegularFile.h"
#include "spell/DictionaryStore.h"

namespace spell {

namespace {

// Turns a word list on disk into entries of a DictionaryStore in budgeted steps, and appends words
// to a list file. With an affix file the list is read twice: prepareStep() reads the directives,
// scans the list for used flags and forbidden stems, rewinds and reads the rules. After that
// loadStep() reads lines through readSlice() and finishLine(), which leave line_ and flags_ for
// storeLine() to expand into the store. Memory limits can end a load early through givenUp_.
// takeRules() comes last, because it closes the list.
constexpr std::size_t bufferSize = 64 * 1024;

// A missing file is created empty; an existing one is never touched. O_EXCL
// makes sure a file that appeared meanwhile is not replaced.
int openOrCreateForReading(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting on a named pipe without a writer; the check for a
    // regular file comes afterwards.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) {
        const int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (created >= 0) ::close(created);
        // EEXIST means the file appeared between the two opens; that file is then read like any
        // other.
        if (created >= 0 || errno == EEXIST) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    }
    return common::regularfile::keepIfRegular(fd);
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        // A short write goes round again with the rest, but a write of 0 bytes counts as failure,
        // since repeating it might never end.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // The slash stays, so "/a/b.dic" gives "/a/" and "/b.dic" gives "/"; a bare name gives the
    // current folder.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

bool sameInode(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    // stat follows symbolic links, so two different paths to one file compare equal. If either
    // path cannot be reached the answer is false.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace

namespace {

// Distinct flags the scan ahead notes; a list that uses more keeps every class.
constexpr std::size_t maxUsedFlags = 100000;
// What the scan ahead counts for one line beyond its bytes.
constexpr std::size_t lineCost = 64;

}  // namespace

WordListReader::~WordListReader() { close(); }

bool WordListReader::open(const std::string& path, Affixes affixes) {
    if (!openFile(path)) return false;
    if (affixes == Affixes::Beside) {
        const std::string affixFile = affixFileFor(path);
        auto reader = std::make_unique<AffixRules::Reader>();
        // Without an affix file that opens, the reader is dropped and prepare_ stays Done: the
        // list is then read as plain words.
        if (!affixFile.empty() && reader->open(affixFile)) {
            affixes_ = std::move(reader);
            prepare_ = Prepare::Directives;
        }
    }
    return true;
}

bool WordListReader::openFile(const std::string& path) {
    // Everything from an earlier list goes before the new file is tried, so after a failed open
    // the reader has no descriptor and atEnd() is true.
    close();
    rules_.reset();
    affixes_.reset();
    prepare_ = Prepare::Done;
    converter_ = Utf8Converter();
    forbidden_.clear();
    forbiddenBytes_ = 0;
    usedFlags_.clear();
    tooManyFlags_ = false;
    storing_ = false;
    limits_ = LoadLimits();
    line_.clear();
    flags_.clear();
    const int fd = openOrCreateForReading(path);
    if (fd < 0) return false;
    struct stat st {};
    ::fstat(fd, &st);
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
    if (!buffer_) buffer_ = std::make_unique<char[]>(bufferSize);
    rewind();
    return true;
}

void WordListReader::rewind() {
    if (fd_ >= 0) ::lseek(fd_, 0, SEEK_SET);
    pos_ = end_ = 0;
    eof_ = false;
    givenUp_ = false;
    consumed_ = 0;
    word_.clear();
    length_ = 0;
    cut_ = overlong_ = false;
}

void WordListReader::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    pos_ = end_ = 0;
    eof_ = true;
    storing_ = false;
    affixes_.reset();
    prepare_ = Prepare::Done;
}

std::shared_ptr<AffixRules> WordListReader::takeRules() {
    // close() drops affixes_ but leaves rules_ alone, so finished rules survive to be handed over.
    close();
    return std::move(rules_);
}

const AffixRules* WordListReader::format() const {
    // Finished rules come first; during the scan the ones still being read serve, as their
    // directives already tell how to decode flags.
    if (rules_) return rules_.get();
    return affixes_ ? &affixes_->rules() : nullptr;
}

void WordListReader::prepareStep(std::size_t budget) {
    // Each phase takes what the one before left of the budget.
    while (budget > 0 && prepare_ != Prepare::Done) {
        switch (prepare_) {
        case Prepare::Directives:
            if (!affixes_->readDirectives(budget)) return;
            // Must be in place before the scan: finishLine() converts each stem with it, and the
            // forbidden stems have to be in the same form as the words compared with them later.
            converter_ = Utf8Converter(affixes_->rules().encoding());
            prepare_ = Prepare::Scan;
            break;
        case Prepare::Scan:
            budget -= std::min(budget, scanStep(budget));
            break;
        case Prepare::Rules:
            if (!affixes_->readRules(budget)) return;
            rules_ = std::make_shared<AffixRules>(affixes_->take());
            affixes_.reset();
            prepare_ = Prepare::Done;
            break;
        case Prepare::Done:
            break;
        }
    }
}

std::size_t WordListReader::scanStep(std::size_t budget) {
    const AffixRules& rules = *format();
    std::string word;
    std::uint64_t length = 0;
    std::size_t spent = 0;
    while (spent < budget) {
        if (fileAtEnd()) {
            // Rules for flags that no line uses need not be kept. Once the flag count has passed
            // its limit the set is incomplete, so no rule may be dropped on its word.
            if (!tooManyFlags_) affixes_->keepOnly(std::move(usedFlags_));
            usedFlags_ = {};
            rewind();
            prepare_ = Prepare::Rules;
            return spent;
        }
        // consumed_ includes line ends, unlike the line length, so even empty lines use up budget.
        const std::uint64_t before = consumed_;
        const bool ended = readSlice(word, length, budget - spent);
        spent += static_cast<std::size_t>(consumed_ - before);
        if (!ended) continue;
        // Splitting a line and noting its flags costs more than its bytes.
        spent += lineCost;
        if (word.empty()) continue;
        if (!tooManyFlags_) {
            for (const AffixFlag f : flags_) usedFlags_.insert(f);
            if (usedFlags_.size() > maxUsedFlags) {
                tooManyFlags_ = true;
                usedFlags_ = {};
            }
        }
        // Forbidden stems are gathered ahead of the load because a line further down may forbid a
        // word that an earlier entry derives. A repeated stem is counted once.
        if (rules.forbids(flags_) && forbidden_.insert(word).second) {
            forbiddenBytes_ += word.size() + 4 * sizeof(void*);
            if (forbiddenBytes_ >= memoryLimit_) {
                // Not even the forbidden stems fit: nothing of the list is loaded.
                limits_.memory = true;
                // rewind() clears givenUp_, so the flag is set after it; limits_ is not touched by
                // rewind().
                rewind();
                givenUp_ = true;
                prepare_ = Prepare::Done;
                // rules refers into affixes_, so nothing may use it after this reset; the step
                // returns at once.
                affixes_.reset();
                return spent;
            }
        }
    }
    return spent;
}

bool WordListReader::fill() {
    if (eof_ || fd_ < 0) return false;
    pos_ = end_ = 0;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_.get(), bufferSize);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            eof_ = true;
            return false;
        }
        end_ = static_cast<std::size_t>(n);
        return true;
    }
}

bool WordListReader::atEnd() {
    if (fd_ < 0 || givenUp_) return true;
    // During preparation the end of the file is just the end of the scan, not of the list.
    return prepare_ == Prepare::Done && fileAtEnd();
}

bool WordListReader::fileAtEnd() {
    if (fd_ < 0) return true;
    if (pos_ < end_) return false;
    return !fill();
}

void WordListReader::finishLine(std::string& word, std::uint64_t& lineLength) {
    line_.clear();
    flags_.clear();
    const AffixRules* rules = format();
    if (overlong_) {
        // no word
    } else if (!rules) {
        line_.swap(word_);
    } else {
        const DictionaryEntryText entry = splitDictionaryLine(word_);
        // An overlong stem, or one the character set cannot convert, becomes an empty word without
        // flags.
        if (entry.stem.size() <= maxWordLength && converter_.convert(entry.stem, line_))
            flags_ = rules->decodeFlags(entry.flags);
        else
            line_.clear();
    }
    word = line_;
    // The length covers the whole line without its line end, even when its word was dropped, so
    // "walk/S" in a plain list gives "walk" and 6.
    lineLength = length_;
    word_.clear();
    length_ = 0;
    cut_ = overlong_ = false;
}

bool WordListReader::readLine(std::string& word, std::uint64_t& lineLength, std::size_t budget) {
    if (prepare_ != Prepare::Done) {
        // A budget of 0 is raised to 1 so that every call moves forward.
        prepareStep(budget == 0 ? 1 : budget);
        word.clear();
        lineLength = 0;
        return false;
    }
    return readSlice(word, lineLength, budget);
}

bool WordListReader::readSlice(std::string& word, std::uint64_t& lineLength, std::size_t budget) {
    if (budget == 0) budget = 1;
    const bool affixed = format() != nullptr;
    std::size_t used = 0;
    for (;;) {
        // The end of the file is tested before the budget. A last line without a line end is thus
        // finished in the slice that used its last byte; otherwise fileAtEnd() would turn true
        // with the word still pending.
        if (pos_ == end_ && !fill()) {
            finishLine(word, lineLength);
            return true;
        }
        if (used >= budget) return false;
        const char* start = buffer_.get() + pos_;
        const std::size_t avail = std::min(end_ - pos_, budget - used);
        std::size_t k = 0;
        while (k < avail && start[k] != '\n' && start[k] != '\r') ++k;
        length_ += k;
        // Both marks outlast the slice: once a plain line has met its slash, or a line has grown
        // too long, its remaining bytes are counted but not kept.
        if (!cut_ && !overlong_) {
            // With affix rules the whole line is kept: flags and stem are split at its end.
            const void* slash = affixed ? nullptr : std::memchr(start, '/', k);
            const std::size_t keep = slash ? static_cast<std::size_t>(static_cast<const char*>(slash) - start) : k;
            if (word_.size() + keep > (affixed ? maxEntryLength : maxWordLength))
                overlong_ = true;
            else
                word_.append(start, keep);
            if (slash) cut_ = true;
        }
        pos_ += k;
        used += k;
        consumed_ += k;
        if (k < avail) {
            const char c = buffer_[pos_++];
            ++used;
            ++consumed_;
            // The two halves of a CR LF pair may lie in different buffers, so the next one is
            // filled to look; a missed LF would count as an extra empty line.
            if (c == '\r' && (pos_ < end_ || fill()) && buffer_[pos_] == '\n') {
                ++pos_;
                ++consumed_;
            }
            finishLine(word, lineLength);
            return true;
        }
    }
}

bool WordListReader::roomFor(const DictionaryStore& store) {
    // Counts the index's coming growth as well as the memory in use, so the store stops before a
    // growth that would pass the limit.
    if (store.memoryUsed() + store.indexGrowthAhead() + forbiddenBytes_ < memoryLimit_) return true;
    limits_.memory = true;
    givenUp_ = true;
    storing_ = false;
    return false;
}

std::uint64_t WordListReader::loadStep(DictionaryStore& store, std::size_t budget) {
    // An entry with many derived words can take several steps. It is finished before the next line
    // is read, since reading replaces line_ and flags_, and these steps report length 0.
    if (storing_) {
        storeMore(store);
        return 0;
    }
    std::uint64_t length = 0;
    if (!readLine(scratch_, length, budget)) return 0;
    storeLine(store);
    return length;
}

void WordListReader::storeLine(DictionaryStore& store) {
    if (givenUp_) return;
    if (!rules_) {
        if (!line_.empty() && roomFor(store)) store.addWord(line_);
        return;
    }
    expansion_.start(*rules_, line_, flags_);
    storing_ = true;
    storeMore(store);
}

void WordListReader::storeMore(DictionaryStore& store) {
    if (!storing_) return;
    const bool done = expansion_.run(
        [this, &store](const std::string& w, std::size_t& cost) {
            // A forbidden word is skipped, but the expansion goes on with the next one.
            if (!forbidden_.empty() && forbidden_.count(w) != 0) return true;
            if (!roomFor(store)) return false;
            const std::uint64_t before = store.work();
            store.addWord(w);
            // Adds the store's own work to the cost, so a slow insertion uses up more of the step
            // than a quick one.
            cost += static_cast<std::size_t>(store.work() - before);
            return true;
        },
        storeBudget);
    // These marks are only ever set here, so one entry over a limit is still reported after later
    // entries that fit.
    if (expansion_.tooManyWords()) limits_.entryWords = true;
    if (expansion_.tooLong()) limits_.wordLength = true;
    if (done) storing_ = false;
}

namespace {

// 10000 as "10,000".
std::string grouped(std::size_t n) {
    std::string digits = std::to_string(n);
    // Works from the right, so places still to come do not shift: "1234567" becomes "1234,567",
    // then "1,234,567".
    for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
    return digits;
}

std::string bytesText(std::size_t n) {
    constexpr std::size_t mb = 1024 * 1024;
    // Only whole megabytes are shortened: 3145728 gives "3 MB", 1536 gives "1,536 bytes".
    return n >= mb && n % mb == 0 ? grouped(n / mb) + " MB" : grouped(n) + " bytes";
}

}  // namespace

std::string limitsMessage(const std::string& name, const LoadLimits& limits, std::size_t memoryLimit) {
    std::string reasons;
    const auto add = [&reasons](const std::string& reason) {
        if (!reasons.empty()) reasons += "; ";
        reasons += reason;
    };
    if (limits.memory) add("its words need more than " + bytesText(memoryLimit) + ", so the rest was not read");
    if (limits.entryWords)
        add("its affix rules make too many words from one entry (at most " + grouped(AffixRules::maxWordsPerEntry) +
            " are kept)");
    if (limits.wordLength) add("its affix rules make words longer than " + bytesText(AffixRules::maxDerivedLength));
    return "Some words of the dictionary\n" + name + "\nwere left out: " + reasons + ".";
}

std::string affixFileFor(const std::string& dictionaryPath) {
    const std::size_t n = dictionaryPath.size();
    if (n < 4) return {};
    // Just these two spellings count, and the affix name follows their case: "en.DIC" pairs with
    // "en.AFF", while "en.Dic" has none.
    const std::string_view ext(dictionaryPath.data() + n - 4, 4);
    if (ext == ".dic") return dictionaryPath.substr(0, n - 4) + ".aff";
    if (ext == ".DIC") return dictionaryPath.substr(0, n - 4) + ".AFF";
    return {};
}

bool appendUserWord(const std::string& path, std::string_view word) {
    // Only the text before the first line break is used, so one call cannot add two lines. A word
    // that starts with a break is refused as empty.
    const std::size_t lineEnd = word.find_first_of("\r\n");
    const std::string w = toLower(word.substr(0, lineEnd));
    if (w.empty()) return false;
    // Appending only: what the file holds is never rewritten.
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::string line;
    if (st.st_size > 0) {
        char last = '\n';
        // A last line without a line end gets one first: a file holding "cat" becomes "cat", "dog"
        // on two lines rather than "catdog".
        if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n' && last != '\r') line = "\r\n";
    }
    line += w;
    line += "\r\n";
    const bool ok = writeAll(fd, line.data(), line.size());
    // A half-written word would run into the next one: take it back.
    if (!ok && ::ftruncate(fd, st.st_size) != 0) {
        // nothing more can be done; the old lines are still whole
    }
    ::close(fd);
    return ok;
}

std::string dictionaryFilePath(const std::string& programFolder, const std::string& name) {
    if (!name.empty() && name.front() == '/') return name;
    // Joined without a separator, so programFolder has to end in a slash.
    return programFolder + name;
}

std::string spellRelativePath(const std::string& folder, const std::string& chosen) {
    // The same rule as every path the editor writes into pages, seen from the folder.
    return authoring::relativePath(folder, chosen);
}

std::string dictionaryNameFor(const std::string& programFolder, const std::string& chosen) {
    const std::string relative = spellRelativePath(programFolder, chosen);
    if (relative == chosen) return chosen;
    const std::string reached = dictionaryFilePath(programFolder, relative);
    // Compare the files, or their folders when the file does not exist yet.
    if (sameInode(reached, chosen)) return relative;
    struct stat st {};
    // The chosen file exists but the relative name reaches something else, so the full path is
    // kept.
    if (::stat(chosen.c_str(), &st) == 0) return chosen;
    if (sameInode(folderOf(reached), folderOf(chosen))) return relative;
    // If the chosen folder exists, the relative name was shown to miss it and the full path stays;
    // if it does not, nothing can be compared and the relative name is used.
    return ::stat(folderOf(chosen).c_str(), &st) == 0 ? chosen : relative;
}

}  // namespace spell
