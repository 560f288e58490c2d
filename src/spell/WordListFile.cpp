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

constexpr std::size_t bufferSize = 64 * 1024;

// A missing file is created empty; an existing one is never touched. O_EXCL
// makes sure a file that appeared meanwhile is not replaced.
int openOrCreateForReading(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) {
        const int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (created >= 0) ::close(created);
        if (created >= 0 || errno == EEXIST) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    }
    return regularfile::keepIfRegular(fd);
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

bool sameInode(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace

WordListReader::~WordListReader() { close(); }

bool WordListReader::open(const std::string& path, Affixes affixes) {
    if (!openFile(path)) return false;
    if (affixes == Affixes::Beside) {
        const std::string affixFile = affixFileFor(path);
        if (!affixFile.empty())
            if (std::optional<AffixRules> rules = AffixRules::readFile(affixFile))
                useRules(std::make_shared<const AffixRules>(std::move(*rules)));
        if (rules_ && rules_->hasForbiddenFlag()) collectForbiddenWords(path);
    }
    return true;
}

void WordListReader::useRules(std::shared_ptr<const AffixRules> rules) {
    converter_ = Utf8Converter(rules->encoding());
    rules_ = std::move(rules);
}

void WordListReader::collectForbiddenWords(const std::string& path) {
    // A forbidden entry also vetoes the same word derived from another stem,
    // which may come earlier in the list: so they are all known before the load.
    WordListReader scan;
    if (!scan.openFile(path)) return;
    scan.useRules(rules_);
    std::string word;
    std::uint64_t length = 0;
    while (!scan.atEnd()) {
        if (scan.readLine(word, length) && !word.empty() && rules_->forbids(scan.flags_)) forbidden_.insert(word);
    }
}

bool WordListReader::openFile(const std::string& path) {
    close();
    rules_.reset();
    converter_ = Utf8Converter();
    forbidden_.clear();
    line_.clear();
    flags_.clear();
    const int fd = openOrCreateForReading(path);
    if (fd < 0) return false;
    struct stat st {};
    ::fstat(fd, &st);
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
    if (!buffer_) buffer_ = std::make_unique<char[]>(bufferSize);
    pos_ = end_ = 0;
    eof_ = false;
    word_.clear();
    length_ = 0;
    cut_ = overlong_ = false;
    return true;
}

void WordListReader::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    pos_ = end_ = 0;
    eof_ = true;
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
    if (fd_ < 0) return true;
    if (pos_ < end_) return false;
    return !fill();
}

void WordListReader::finishLine(std::string& word, std::uint64_t& lineLength) {
    line_.clear();
    flags_.clear();
    if (overlong_) {
        // no word
    } else if (!rules_) {
        line_.swap(word_);
    } else {
        const DictionaryEntryText entry = splitDictionaryLine(word_);
        if (entry.stem.size() <= maxWordLength && converter_.convert(entry.stem, line_))
            flags_ = rules_->decodeFlags(entry.flags);
        else
            line_.clear();
    }
    word = line_;
    lineLength = length_;
    word_.clear();
    length_ = 0;
    cut_ = overlong_ = false;
}

bool WordListReader::readLine(std::string& word, std::uint64_t& lineLength, std::size_t budget) {
    if (budget == 0) budget = 1;
    std::size_t used = 0;
    for (;;) {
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
        if (!cut_ && !overlong_) {
            // With affix rules the whole line is kept: flags and stem are split at its end.
            const void* slash = rules_ ? nullptr : std::memchr(start, '/', k);
            const std::size_t keep = slash ? static_cast<std::size_t>(static_cast<const char*>(slash) - start) : k;
            if (word_.size() + keep > (rules_ ? maxEntryLength : maxWordLength))
                overlong_ = true;
            else
                word_.append(start, keep);
            if (slash) cut_ = true;
        }
        pos_ += k;
        used += k;
        if (k < avail) {
            const char c = buffer_[pos_++];
            ++used;
            if (c == '\r' && (pos_ < end_ || fill()) && buffer_[pos_] == '\n') ++pos_;
            finishLine(word, lineLength);
            return true;
        }
    }
}

void WordListReader::storeLine(DictionaryStore& store) {
    if (!rules_) {
        store.addWord(line_);
        return;
    }
    derived_.clear();
    rules_->expand(line_, flags_, derived_);
    for (const std::string& w : derived_)
        if (forbidden_.empty() || forbidden_.count(w) == 0) store.addWord(w);
}

std::string affixFileFor(const std::string& dictionaryPath) {
    const std::size_t n = dictionaryPath.size();
    if (n < 4) return {};
    const std::string_view ext(dictionaryPath.data() + n - 4, 4);
    if (ext == ".dic") return dictionaryPath.substr(0, n - 4) + ".aff";
    if (ext == ".DIC") return dictionaryPath.substr(0, n - 4) + ".AFF";
    return {};
}

bool appendUserWord(const std::string& path, std::string_view word) {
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
    if (::stat(chosen.c_str(), &st) == 0) return chosen;
    if (sameInode(folderOf(reached), folderOf(chosen))) return relative;
    return ::stat(folderOf(chosen).c_str(), &st) == 0 ? chosen : relative;
}

}  // namespace spell
