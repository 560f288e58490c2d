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

// Reads a word list one line at a time. Lines end at CR LF, LF or CR. Of each
// line only the part before the first "/" counts; that part is kept up to
// maxWordLength bytes (a longer one is dropped as no word). Long lines are read
// in slices, so a single call never reads more than its byte budget.
//
// A Hunspell dictionary "name.dic" with "name.aff" beside it is read with its
// affix rules: the affix file is read when the list is opened; each line is
// split into stem and flags (a description after a tab or " xx:" and trailing
// blanks are dropped), the stem is converted from the affix file's character
// set to UTF-8, and storeLine stores the words the rules derive with it.
class WordListReader {
public:
    static constexpr std::size_t maxWordLength = 4096;
    // A dictionary line with affix rules: stem, flags and description.
    static constexpr std::size_t maxEntryLength = 16 * 1024;
    static constexpr std::size_t defaultBudget = 64 * 1024;

    // Whether open looks for an affix file beside the list.
    enum class Affixes { Beside, None };

    WordListReader() = default;
    ~WordListReader();
    WordListReader(const WordListReader&) = delete;
    WordListReader& operator=(const WordListReader&) = delete;

    // Opens an existing regular file for reading, or creates it empty when it
    // does not exist. False for anything else (a folder, a device, no rights).
    // With Affixes::Beside, reads the list's affix file when there is one (one
    // that cannot be read leaves the list plain).
    bool open(const std::string& path, Affixes affixes = Affixes::Beside);
    void close();
    // True when the list was opened with the affix file beside it.
    bool hasAffixRules() const { return rules_ != nullptr; }
    bool isOpen() const { return fd_ >= 0; }
    // Size of the file when it was opened.
    std::uint64_t size() const { return size_; }

    // Reads on in the current line, at most `budget` bytes. True when the line
    // ended (or the file did): `word` then holds its counted part (the stem
    // with affix rules; empty when dropped) and `lineLength` the bytes before its line end. False when the
    // budget ran out inside the line; call again to go on.
    bool readLine(std::string& word, std::uint64_t& lineLength, std::size_t budget = defaultBudget);

    // Stores the line readLine finished last: its word; with affix rules, the
    // stem (unless its flags say it is no word by itself) and then the words
    // the rules derive from it, in the rules' order. Words the dictionary
    // marks as forbidden are left out.
    void storeLine(DictionaryStore& store);

    // Nothing left to read (a read error counts as the end).
    bool atEnd();

private:
    bool openFile(const std::string& path);
    void useRules(std::shared_ptr<const AffixRules> rules);
    // The stems of every entry with the forbidden flag, read ahead.
    void collectForbiddenWords(const std::string& path);
    bool fill();
    void finishLine(std::string& word, std::uint64_t& lineLength);

    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    // The line in hand.
    std::string word_;
    std::uint64_t length_ = 0;
    bool cut_ = false;       // a "/" was met: the rest of the line is skipped
    bool overlong_ = false;  // the counted part passed maxWordLength
    // The line readLine finished last: its word (the stem with affix rules) and flags.
    std::string line_;
    std::vector<AffixFlag> flags_;
    // Affix rules, when an affix file was found.
    std::shared_ptr<const AffixRules> rules_;
    Utf8Converter converter_;
    std::unordered_set<std::string> forbidden_;
    std::vector<std::string> derived_;
};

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
