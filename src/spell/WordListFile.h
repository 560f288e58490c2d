// SPDX-License-Identifier: GPL-3.0-or-later
// Word-list files: the line reader, creating a missing list, appending to the user's list, and list names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "spell/AffixRules.h"
#include "spell/Utf8Converter.h"

namespace spell {

class DictionaryStore;

// The limits a load reached; each means that some words were left out.
struct LoadLimits {
    bool memory = false;      // the store reached its memory limit: the rest of the list was not read
    bool entryWords = false;  // an entry would have made more words than one entry may give
    bool wordLength = false;  // a rule would have made a word longer than a derived word may be
    bool any() const { return memory || entryWords || wordLength; }
};

// Reads a word list one line at a time. Lines end at CR LF, LF or CR. Of each
// line only the part before the first "/" counts; that part is kept up to
// maxWordLength bytes (a longer one is dropped as no word). Long lines are read
// in slices, so a single call never reads more than its byte budget.
//
// A Hunspell dictionary "name.dic" with "name.aff" beside it is read with its
// affix rules. Before its first line, the reader prepares, a slice per call:
// it reads the affix file's directives, scans the list for the flags it uses
// and the stems it forbids, and reads the rules of the classes used. Each line
// is then split into stem and flags (a description after a tab or " xx:" and
// trailing blanks are dropped), the stem is converted from the affix file's
// character set to UTF-8, and the words the rules derive with it are stored, a
// bounded number per call (AffixRules gives the limits of one entry).
//
// Every load stops adding words once the store holds memoryLimit bytes (the
// rest of the list is then left unread).
class WordListReader {
public:
    static constexpr std::size_t maxWordLength = 4096;
    // A dictionary line with affix rules: stem, flags and description.
    static constexpr std::size_t maxEntryLength = 16 * 1024;
    static constexpr std::size_t defaultBudget = 64 * 1024;
    // The work of storing words in one step, in bytes made and compared.
    static constexpr std::size_t storeBudget = 32 * 1024;
    // The store's memory for one dictionary: en_US takes about 20 MB, the
    // largest word lists of European languages a few times that.
    static constexpr std::size_t defaultMemoryLimit = 256u * 1024 * 1024;

    // Whether open looks for an affix file beside the list.
    enum class Affixes { Beside, None };

    WordListReader() = default;
    ~WordListReader();
    WordListReader(const WordListReader&) = delete;
    WordListReader& operator=(const WordListReader&) = delete;

    // Opens an existing regular file for reading, or creates it empty when it
    // does not exist. False for anything else (a folder, a device, no rights).
    // With Affixes::Beside, opens the list's affix file when there is one (one
    // that cannot be opened leaves the list plain); nothing of it is read yet.
    bool open(const std::string& path, Affixes affixes = Affixes::Beside);
    void close();
    // The affix rules of the list, taken from the reader (which then reads no
    // more of it): for a caller that lets them go a slice at a time.
    std::shared_ptr<AffixRules> takeRules();
    // True when the list was opened with the affix file beside it.
    bool hasAffixRules() const { return rules_ != nullptr || affixes_ != nullptr; }
    bool isOpen() const { return fd_ >= 0; }
    // Size of the file when it was opened.
    std::uint64_t size() const { return size_; }
    // True while the affix file and the scan ahead are still being read.
    bool preparing() const { return prepare_ != Prepare::Done; }

    // The limit on the store's memory (bytes) for the lists opened from now on.
    void setMemoryLimit(std::size_t bytes) { memoryLimit_ = bytes; }
    std::size_t memoryLimit() const { return memoryLimit_; }
    // What the list opened last had to leave out.
    const LoadLimits& limits() const { return limits_; }

    // One bounded step of loading the list into store: a slice of the
    // preparation, or the next line (at most `budget` bytes of it) and the
    // first of its words, or more words of the line in hand. The length of a
    // line this step finished reading (0 when it finished none).
    std::uint64_t loadStep(DictionaryStore& store, std::size_t budget = defaultBudget);
    // Every line is read and all its words are stored (or the memory limit ended the list).
    bool finished() { return !storing_ && atEnd(); }

    // Reads on in the current line, at most `budget` bytes. True when the line
    // ended (or the file did): `word` then holds its counted part (the stem
    // with affix rules; empty when dropped) and `lineLength` the bytes before
    // its line end. False when the budget ran out inside the line (or, while
    // preparing, after a slice of the preparation); call again to go on.
    bool readLine(std::string& word, std::uint64_t& lineLength, std::size_t budget = defaultBudget);

    // Starts storing the line readLine finished last: its word; with affix
    // rules, the stem (unless its flags say it is no word by itself) and then
    // the words the rules derive from it, in the rules' order, as many as
    // storeBudget allows. Words the dictionary marks as forbidden are left out.
    void storeLine(DictionaryStore& store);
    // True while words of that line are still to be stored; storeMore goes on.
    bool storing() const { return storing_; }
    void storeMore(DictionaryStore& store);

    // Nothing left to read (a read error counts as the end).
    bool atEnd();

private:
    enum class Prepare { Done, Directives, Scan, Rules };

    bool openFile(const std::string& path);
    void prepareStep(std::size_t budget);
    // The scan ahead: the flags the entries use (so that only their classes'
    // rules are kept) and the stems of every entry with the forbidden flag (it
    // also vetoes the same word derived from another stem, which may come
    // earlier in the list).
    std::size_t scanStep(std::size_t budget);
    bool fileAtEnd();
    void rewind();
    bool readSlice(std::string& word, std::uint64_t& lineLength, std::size_t budget);
    // False, and the rest of the list given up, when the store is full.
    bool roomFor(const DictionaryStore& store);
    bool fill();
    void finishLine(std::string& word, std::uint64_t& lineLength);
    // The rules the lines are read with: those being read while preparing.
    const AffixRules* format() const;

    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    std::uint64_t consumed_ = 0;  // bytes of the file taken so far
    bool givenUp_ = false;        // the memory limit ended the list
    // The line in hand.
    std::string word_;
    std::uint64_t length_ = 0;
    bool cut_ = false;       // a "/" was met: the rest of the line is skipped
    bool overlong_ = false;  // the counted part passed its limit
    // The line readLine finished last: its word (the stem with affix rules) and flags.
    std::string line_;
    std::vector<AffixFlag> flags_;
    std::string scratch_;
    // Affix rules, when an affix file was found: being read, then read.
    Prepare prepare_ = Prepare::Done;
    std::unique_ptr<AffixRules::Reader> affixes_;
    std::shared_ptr<AffixRules> rules_;
    Utf8Converter converter_;
    std::unordered_set<std::string> forbidden_;
    std::size_t forbiddenBytes_ = 0;
    std::unordered_set<AffixFlag> usedFlags_;
    bool tooManyFlags_ = false;
    AffixRules::Expansion expansion_;
    bool storing_ = false;
    std::size_t memoryLimit_ = defaultMemoryLimit;
    LoadLimits limits_;
};

// The text of the box that tells what a load of the list called name left
// out, memoryLimit being the limit it was loaded with.
std::string limitsMessage(const std::string& name, const LoadLimits& limits,
                          std::size_t memoryLimit = WordListReader::defaultMemoryLimit);

// The affix file that belongs to a dictionary: "name.aff" for "name.dic"
// ("name.AFF" for "name.DIC"); empty for any other name.
std::string affixFileFor(const std::string& dictionaryPath);

// Appends word, ASCII-lowered, and CR LF to the user's list, creating it when
// missing. The old lines are never rewritten; a list whose last line has no
// line end gets one first, so no line runs into the new word. A failed write is
// cut back to the old size. The word ends at its first CR or LF. False when
// nothing could be written.
bool appendUserWord(const std::string& path, std::string_view word);

// The file a "Dict" value names: an absolute name as it stands, otherwise
// inside the program folder (which ends with "/").
std::string dictionaryFilePath(const std::string& programFolder, const std::string& name);

// chosen made relative to folder (which ends with "/"): the folders are compared
// byte for byte, case counting; the common part is cut back to its last "/";
// what follows in chosen is preceded by one "../" for each "/" left in folder.
// An empty or not absolute chosen comes back unchanged.
// (Spell-local form of the authoring rule for relative paths.)
std::string spellRelativePath(const std::string& folder, const std::string& chosen);

// The "Dict" value for a chosen list: its relative form, or the chosen path
// itself when the relative form would not reach the same file from the program
// folder (a symbolic link on the way climbs elsewhere with "..").
std::string dictionaryNameFor(const std::string& programFolder, const std::string& chosen);

}  // namespace spell
