// Word-list files: the line reader, creating a missing list, appending to the user's list, and list names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace spell {

// Reads a word list one line at a time. Lines end at CR LF, LF or CR. Of each
// line only the part before the first "/" counts; that part is kept up to
// maxWordLength bytes (a longer one is dropped as no word). Long lines are read
// in slices, so a single call never reads more than its byte budget.
class WordListReader {
public:
    static constexpr std::size_t maxWordLength = 4096;
    static constexpr std::size_t defaultBudget = 64 * 1024;

    WordListReader() = default;
    ~WordListReader();
    WordListReader(const WordListReader&) = delete;
    WordListReader& operator=(const WordListReader&) = delete;

    // Opens an existing regular file for reading, or creates it empty when it
    // does not exist. False for anything else (a folder, a device, no rights).
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    // Size of the file when it was opened.
    std::uint64_t size() const { return size_; }

    // Reads on in the current line, at most `budget` bytes. True when the line
    // ended (or the file did): `word` then holds its counted part (empty when
    // dropped) and `lineLength` the bytes before its line end. False when the
    // budget ran out inside the line; call again to go on.
    bool readLine(std::string& word, std::uint64_t& lineLength, std::size_t budget = defaultBudget);

    // Nothing left to read (a read error counts as the end).
    bool atEnd();

private:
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
};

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
