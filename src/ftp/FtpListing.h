// SPDX-License-Identifier: GPL-3.0-or-later
// Folder listings as FTP servers send them: MLSD facts, Unix "ls -l" lines and the DOS/IIS form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ftp {

// Kinds of transfer-window entries; the first two also classify listed entries.
enum EntryKind : std::int32_t { remoteFile = 1, remoteFolder = 2, localFile = 4 };

struct RemoteEntry {
    std::string name;
    std::int32_t kind = remoteFile;
    std::uint64_t size = 0;
    bool link = false;       // a symbolic link; never descended
    std::string linkTarget;  // as the listing gives it, when it does
    std::string unique;      // MLSD's "unique" fact: the same for one folder met twice
};

enum class ListingForm { List, Mlsd };

// One line of each form, without its line end. Lines that carry no entry
// ("total 12", garbage, "." and "..", an empty name) give nothing.
std::optional<RemoteEntry> parseMlsdLine(std::string_view line);
std::optional<RemoteEntry> parseUnixLine(std::string_view line);
std::optional<RemoteEntry> parseDosLine(std::string_view line);
// A LIST line in either the Unix or the DOS form.
std::optional<RemoteEntry> parseListLine(std::string_view line);

// Splits listing bytes into lines as they arrive (CR LF or LF) and keeps the
// entries. It stops taking entries once maxEntries is reached and then reports
// overflowed(), so an endless listing cannot exhaust memory.
class ListingParser {
public:
    explicit ListingParser(ListingForm form, std::size_t maxEntries = 1000000);
    // False once the entry limit is passed: the caller should stop reading.
    bool feed(std::string_view bytes);
    void finish();
    bool overflowed() const { return overflowed_; }
    std::vector<RemoteEntry>& entries() { return entries_; }

private:
    void takeLine(std::string_view line);

    ListingForm form_;
    std::size_t maxEntries_;
    bool overflowed_ = false;
    std::string pending_;
    std::vector<RemoteEntry> entries_;
};

std::vector<RemoteEntry> parseListing(std::string_view text, ListingForm form);

// True when the FEAT reply lines name MLSD (or MLST, which implies it).
bool featuresOfferMlsd(std::string_view featReply);

}  // namespace ftp
