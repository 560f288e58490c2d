// SPDX-License-Identifier: GPL-3.0-or-later
// The partial files of uploads on servers, recorded beside the settings file.
#include "ftp/PartialUploads.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "common/FileLock.h"
#include "common/SafeFile.h"

namespace ftp {

namespace {

// Keeps a text record of unfinished uploads, one line for each entry, so that their partial files
// can be found again. Adding and removing take the lock, read the whole list, change it and write
// it back; leftIn only reads, and leaves out entries whose program still runs elsewhere. Values
// are escaped on the way out and unescaped on the way in, so a tab or line end within a name
// cannot split a line.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '%':
            out += "%25";
            break;
        case '\t':
            out += "%09";
            break;
        case '\r':
            out += "%0D";
            break;
        case '\n':
            out += "%0A";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only the four codes that escaped() writes are turned back; any other "%" stays as it is.
        // The output is not scanned again, so "%2509" becomes "%09" and not a tab.
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::string code = text.substr(i + 1, 2);
            if (code == "25" || code == "09" || code == "0D" || code == "0A") {
                out += static_cast<char>(std::strtol(code.c_str(), nullptr, 16));
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::vector<std::string> fields(const std::string& line) {
    // Starts with one empty field, so three tabs give four fields even when some are empty.
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == '\t')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// Whether another program of that id runs; this one runs no upload while it looks.
bool anotherRuns(long process) {
    if (process == static_cast<long>(::getpid())) return false;
    // Signal 0 delivers nothing and only tests whether the process exists. EPERM means it does,
    // but belongs to another user.
    return ::kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
}

}  // namespace

std::string partialUploadLine(const PartialUploads::Entry& entry) {
    return std::to_string(entry.process) + "\t" + escaped(entry.server) + "\t" + escaped(folderText(entry.folder)) +
           "\t" + escaped(entry.name);
}

bool parsePartialUploadLine(const std::string& line, PartialUploads::Entry& entry) {
    const auto f = fields(line);
    // Digits only: a sign or a blank, which strtol would take, makes the line invalid.
    if (f.size() != 4 || f[0].empty() || f[0].find_first_not_of("0123456789") != std::string::npos) return false;
    entry.process = std::strtol(f[0].c_str(), nullptr, 10);
    entry.server = unescaped(f[1]);
    entry.folder = splitServerPath(unescaped(f[2]));
    entry.name = unescaped(f[3]);
    // A name not of the partial form is refused, so a damaged record cannot list an ordinary file
    // as left over. The entry is already filled by then; use it only on true.
    return isPartialUploadName(entry.name);
}

PartialUploads::PartialUploads(const std::string& settingsPath) {
    const auto slash = settingsPath.rfind('/');
    // "/a/b/settings" gives "/a/b/partial_uploads"; a path without a slash gives a name relative
    // to the working directory.
    path_ = (slash == std::string::npos ? std::string() : settingsPath.substr(0, slash + 1)) + "partial_uploads";
}

std::vector<PartialUploads::Entry> PartialUploads::read() const {
    std::vector<Entry> entries;
    std::string text;
    if (!common::safefile::regularFileSize(path_) || !common::safefile::readWholeFile(path_, text)) return entries;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        Entry entry;
        // Lines that do not parse are skipped, and so vanish from the file at the next write.
        if (parsePartialUploadLine(text.substr(pos, end - pos), entry)) entries.push_back(std::move(entry));
        pos = end + 1;
    }
    return entries;
}

bool PartialUploads::write(const std::vector<Entry>& entries) const {
    // With nothing to record, a missing file is not created; an existing one is written empty.
    if (entries.empty() && !common::safefile::regularFileSize(path_)) return true;
    std::string text;
    for (const auto& entry : entries) text += partialUploadLine(entry) + "\n";
    return common::safefile::writeFileSafely(path_, text.data(), text.size());
}

bool PartialUploads::add(const Entry& entry) {
    // Reading and writing belong under one lock: an entry another program added in between would
    // be overwritten by the older list.
    common::filelock::FileLock lock(path_ + ".lock", std::chrono::milliseconds(500));
    std::vector<Entry> entries = read();
    entries.push_back(entry);
    return write(entries);
}

void PartialUploads::remove(const std::string& server, const RemoteFolder& folder, const std::string& name) {
    common::filelock::FileLock lock(path_ + ".lock", std::chrono::milliseconds(500));
    std::vector<Entry> entries = read();
    const auto before = entries.size();
    // The process id is not compared, so every entry for this file goes, duplicates and those of
    // other programs included.
    std::erase_if(entries, [&](const Entry& e) { return e.server == server && e.folder == folder && e.name == name; });
    if (entries.size() != before) write(entries);
}

std::vector<std::string> PartialUploads::leftIn(const std::string& server, const RemoteFolder& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : read())
        if (entry.server == server && entry.folder == folder && !anotherRuns(entry.process))
            names.push_back(entry.name);
    return names;
}

}  // namespace ftp
