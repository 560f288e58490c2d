// SPDX-License-Identifier: GPL-3.0-or-later
// The record of published files: its text form, its journal and its place on disk.
#include "site/PublishRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "common/FileLock.h"
#include "common/ProgramFolders.h"
#include "common/SafeFile.h"
#include "ftp/Digests.h"
#include "recovery/RecoveryFolder.h"

namespace site {

namespace {

// A record starts with exactly this line, and parseRecord refuses any text that does not. The text
// form is one line per fact with fields split by tabs, so a changed form needs a changed first
// line to keep old text from being half understood.
constexpr std::string_view firstLine = "orvel publish record 1";

// Tabs and line ends separate fields and lines, so they, the other control bytes and the escape
// sign itself become "%" and two upper-case digits. A tab is 0x09, with high half 0 and low half
// 9, so it gives "%09"; a percent sign gives "%25". Bytes from 0x80 up pass unchanged, so UTF-8
// names stay readable.
std::string escaped(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || c == '%') {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

// Upper case only, to match the digits escaped() writes; -1 marks any other character.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Nothing for a field that was not written by escaped().
std::optional<std::string> unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b == 0x7F) return std::nullopt;
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%4" has size 2, and 0 + 2 >= 2 refuses it, while
        // "%09" has size 3 and gives 0 * 16 + 9, the tab.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// Empty fields are kept, so "a", two tabs and "b" give three fields, and an empty line gives one
// empty field. The result is therefore never empty and f[0] can be read unchecked. The views point
// into the given line and must not outlive it.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return out;
        start = tab + 1;
    }
}

std::optional<std::int64_t> number(std::string_view text) {
    // Twenty characters hold a sign and the 19 digits of the largest 64-bit value.
    if (text.empty() || text.size() > 20) return std::nullopt;
    const bool negative = text[0] == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const int d = c - '0';
        // Checked before multiplying, since signed overflow is undefined. With value
        // 922337203685477580, a next digit 7 still fits and gives INT64_MAX; for 8 the bound drops
        // to 922337203685477579 and the number is refused.
        if (value > (INT64_MAX - d) / 10) return std::nullopt;
        value = value * 10 + d;
    }
    return negative ? -value : value;
}

// Lower-case digits only. The digest is written unescaped by stateLine, so this check also keeps
// any other text out of that field.
bool isDigest(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::optional<bool> flag(std::string_view text) {
    if (text == "1") return true;
    if (text == "0") return false;
    return std::nullopt;
}

// Gives four fields with no line end; the callers put the kind before it and their own fields
// after it. parseState reads the same four in the same order, so the two must change together.
std::string stateLine(const std::string& path, std::uint64_t size, std::int64_t modifiedNs, const std::string& sha) {
    return escaped(path) + "\t" + std::to_string(size) + "\t" + std::to_string(modifiedNs) + "\t" + sha;
}

// "path size time digest": the local state of a file, as in file and started lines.
bool parseState(const std::vector<std::string_view>& f, std::string& path, std::uint64_t& size,
                std::int64_t& modifiedNs, std::string& sha) {
    // f[0] is the kind. The caller must have checked the number of fields, because f[1] to f[4]
    // are read here without a test.
    const auto p = unescaped(f[1]);
    const auto s = number(f[2]);
    const auto m = number(f[3]);
    if (!p || p->empty() || !s || *s < 0 || !m || !isDigest(f[4])) return false;
    // The outputs are set only once every field has passed, so a refused line leaves them alone.
    path = *p;
    size = static_cast<std::uint64_t>(*s);
    modifiedNs = *m;
    sha = std::string(f[4]);
    return true;
}

// Applies one line; false when it is not a line of the record's form.
bool applyLine(std::string_view line, PublishRecord& r) {
    const auto f = fieldsOf(line);
    const std::string_view kind = f[0];
    // Nine fields: the kind, the four of the local state, then presence, size and time of the
    // remote file and the timeSet flag. A line with one more or one fewer is refused, not guessed
    // at.
    if (kind == "file" && f.size() == 9) {
        std::string path;
        PublishedFile file;
        const auto present = flag(f[5]);
        const auto size = number(f[6]);
        const auto time = number(f[7]);
        const auto set = flag(f[8]);
        if (!parseState(f, path, file.size, file.modifiedNs, file.sha256) || !present || !size || *size < -1 || !time ||
            !set)
            return false;
        file.remote = {*present, *size, *time};
        file.timeSet = *set;
        r.files[path] = file;
        // A finished upload ends the started one. Because of this a started line counts only when
        // it comes after the file line of the same path.
        r.started.erase(path);
        return true;
    }
    if (kind == "started" && f.size() == 6) {
        std::string path;
        StartedUpload upload;
        const auto partial = unescaped(f[5]);
        if (!parseState(f, path, upload.size, upload.modifiedNs, upload.sha256) || !partial) return false;
        upload.partial = *partial;
        r.started[path] = upload;
        return true;
    }
    if (kind == "gone" && f.size() == 2) {
        const auto path = unescaped(f[1]);
        if (!path || path->empty()) return false;
        // Erasing a path that is not there does nothing, so the line may be applied twice.
        r.files.erase(*path);
        r.started.erase(*path);
        return true;
    }
    if (kind == "times" && f.size() == 2 && (f[1] == "refused" || f[1] == "taken")) {
        r.timesRefused = f[1] == "refused";
        return true;
    }
    if ((kind == "server" || kind == "site" || kind == "remote") && f.size() == 2) {
        const auto value = unescaped(f[1]);
        if (!value) return false;
        (kind == "server" ? r.server : kind == "site" ? r.siteFolder : r.remoteFolder) = *value;
        return true;
    }
    return false;
}

// Two lower-case digits per byte, the high half first: byte 0xAF gives "af".
std::string hexOf(const std::string& bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        out += hex[static_cast<unsigned char>(c) >> 4];
        out += hex[static_cast<unsigned char>(c) & 0xF];
    }
    return out;
}

std::string errorText(int error) { return error ? std::strerror(error) : "not a folder"; }

}  // namespace

std::string recordText(const PublishRecord& r) {
    std::string text(firstLine);
    text += "\nserver\t" + escaped(r.server) + "\nsite\t" + escaped(r.siteFolder) + "\nremote\t" +
            escaped(r.remoteFolder) + "\n" + timesLine(r.timesRefused);
    // Files must come before started uploads. A path can be in both maps, when a published file is
    // being sent again, and a file line read after its started line would erase that upload.
    for (const auto& [path, file] : r.files) text += publishedLine(path, file);
    for (const auto& [path, upload] : r.started) text += startedLine(path, upload);
    return text;
}

bool parseRecord(std::string_view text, PublishRecord& out) {
    // Since the text must end with a line end, each search in the loop below finds one and no
    // cut-off last line can slip through.
    if (text.substr(0, firstLine.size()) != firstLine || text.size() == firstLine.size() ||
        text[firstLine.size()] != '\n' || text.back() != '\n')
        return false;
    // Filled apart from the caller's record, which stays untouched if any line is refused. One bad
    // line rejects the whole text, unlike in applyJournal.
    PublishRecord r;
    std::size_t at = firstLine.size() + 1;
    while (at < text.size()) {
        const auto end = text.find('\n', at);
        if (!applyLine(text.substr(at, end - at), r)) return false;
        at = end + 1;
    }
    out = std::move(r);
    return true;
}

std::string startedLine(const std::string& path, const StartedUpload& u) {
    return "started\t" + stateLine(path, u.size, u.modifiedNs, u.sha256) + "\t" + escaped(u.partial) + "\n";
}

std::string publishedLine(const std::string& path, const PublishedFile& f) {
    return "file\t" + stateLine(path, f.size, f.modifiedNs, f.sha256) + "\t" + (f.remote.present ? "1" : "0") + "\t" +
           std::to_string(f.remote.size) + "\t" + std::to_string(f.remote.modified) + "\t" + (f.timeSet ? "1" : "0") +
           "\n";
}

std::string goneLine(const std::string& path) { return "gone\t" + escaped(path) + "\n"; }

std::string timesLine(bool refused) { return std::string("times\t") + (refused ? "refused" : "taken") + "\n"; }

// Lines are applied in order, so the last one for a path decides. A line that applyLine refuses
// changes nothing and reading goes on with the next, which also covers the empty line that open()
// can leave behind.
void applyJournal(std::string_view text, PublishRecord& record) {
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = text.find('\n', at);
        // A last line without its line end was cut off while being written.
        if (end == std::string_view::npos) return;
        const std::string_view line = text.substr(at, end - at);
        // Only changes belong in a journal, never the record's own facts.
        if (line.substr(0, 5) == "file\t" || line.substr(0, 8) == "started\t" || line.substr(0, 5) == "gone\t" ||
            line.substr(0, 6) == "times\t")
            applyLine(line, record);
        at = end + 1;
    }
}

std::string publishRecordFolder(const char* xdgStateHome, const char* home) {
    return common::programfolders::stateFolder(xdgStateHome, home, "publish");
}

std::string publishRecordFolder() { return common::programfolders::stateFolder("publish"); }

PublishRecordStore::PublishRecordStore(std::string folder, std::string server, std::string siteFolder)
    : folder_(std::move(folder)) {
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    // One record for each account and site folder; the name says nothing of either.
    key_ = hexOf(ftp::digest::sha256(server + "\n" + siteFolder)).substr(0, 32);
    // Moved only now, because the key above is computed from both strings. open() compares these
    // values with the ones in the stored record.
    record_.server = std::move(server);
    record_.siteFolder = std::move(siteFolder);
}

// Lines that append() left unsynced are flushed before the descriptor closes; a failure can no
// longer be reported here.
PublishRecordStore::~PublishRecordStore() {
    if (journal_ >= 0) {
        sync();
        ::close(journal_);
    }
}

std::string PublishRecordStore::recordPath() const { return folder_ + "/" + key_ + ".record"; }
std::string PublishRecordStore::journalPath() const { return folder_ + "/" + key_ + ".journal"; }

PublishRecordStore::Opened PublishRecordStore::open() {
    if (folder_.empty() || folder_[0] != '/') {
        why_ = "there is no home folder";
        return Opened::Unusable;
    }
    const recovery::OpenedFolder opened = recovery::openRecoveryFolder(folder_, true);
    if (!opened.error.empty()) {
        why_ = opened.error;
        return Opened::Unusable;
    }
    // Taken before the record and journal are read, and kept in lock_ after open() returns, so
    // that two stores with the same key do not write the same files. Busy sets no reason in why_.
    lock_ =
        std::make_unique<common::filelock::FileLock>(folder_ + "/" + key_ + ".lock", std::chrono::milliseconds(200));
    if (!lock_->held()) return Opened::Busy;

    std::string text;
    PublishRecord read;
    // A record of another form, or of another account or folder (a name that
    // came out the same), counts as none: every file is then new.
    if (common::safefile::readWholeFile(recordPath(), text) && parseRecord(text, read) &&
        read.server == record_.server && read.siteFolder == record_.siteFolder)
        record_ = std::move(read);
    else
        rewrite_ = true;
    std::string journal;
    // The journal holds the changes made since the record was last written, so it goes on top of
    // the record just read.
    if (common::safefile::readWholeFile(journalPath(), journal)) applyJournal(journal, record_);
    // The whole file counts, an unfinished last line included, because save() compares this with
    // the journal's limit.
    journalBytes_ = journal.size();

    // With O_APPEND each write goes to the current end, so after save() empties the file the next
    // line starts at 0. O_NOFOLLOW refuses a symbolic link in place of the journal.
    journal_ = ::open(journalPath().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    struct stat st {};
    // The mode given to open counts only for a new file, so an existing journal gets its private
    // mode here.
    if (journal_ < 0 || ::fstat(journal_, &st) != 0 || !S_ISREG(st.st_mode) || ::fchmod(journal_, 0600) != 0) {
        why_ = journalPath() + ": " + errorText(errno);
        return Opened::Unusable;
    }
    // The line a killed program left unfinished must not swallow the next one.
    if (!journal.empty() && journal.back() != '\n' && !append("\n", false)) {
        why_ = journalPath() + ": " + errorText(errno);
        return Opened::Unusable;
    }
    return Opened::Ready;
}

// A write may take only part of the line, so the loop goes on from what is done, and one
// interrupted by a signal is repeated.
bool PublishRecordStore::append(const std::string& line, bool sync) {
    if (journal_ < 0) return false;
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(journal_, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    journalBytes_ += line.size();
    unsynced_ = true;
    // Synced with each file, the journal would cost a publish of many small
    // files more than their uploads; a few times a second bounds what a
    // stopped machine can lose.
    if (sync && std::chrono::steady_clock::now() - lastSync_ >= std::chrono::milliseconds(250)) return this->sync();
    return true;
}

bool PublishRecordStore::sync() {
    if (!unsynced_ || journal_ < 0) return true;
    unsynced_ = false;
    lastSync_ = std::chrono::steady_clock::now();
    // fdatasync also writes the new file length, which is needed to read the lines back, but may
    // skip the file times.
    return ::fdatasync(journal_) == 0;
}

void PublishRecordStore::setRemoteFolder(const std::string& folder) {
    if (record_.remoteFolder == folder) return;
    // The entries describe files in the old remote folder and mean nothing in another one. With no
    // folder known before, they are kept.
    if (!record_.remoteFolder.empty()) {
        record_.files.clear();
        record_.started.clear();
    }
    record_.remoteFolder = folder;
    // No journal line carries the remote folder, so only a rewritten record can keep it.
    rewrite_ = true;
}

// Only the local size and time change; digest and remote state stay. False means either that the
// path has no published entry, and then nothing is written, or that the append failed.
bool PublishRecordStore::noteTouched(const std::string& path, std::uint64_t size, std::int64_t modifiedNs) {
    const auto known = record_.files.find(path);
    if (known == record_.files.end()) return false;
    known->second.size = size;
    known->second.modifiedNs = modifiedNs;
    // Lost with the machine, it only costs reading the file once more.
    return append(publishedLine(path, known->second), false);
}

bool PublishRecordStore::noteStarted(const std::string& path, const StartedUpload& upload) {
    record_.started[path] = upload;
    // Not synced: should the machine stop before it reaches the disk, the
    // file only looks changed by someone else, and the user is asked.
    return append(startedLine(path, upload), false);
}

// The map changes before the journal is written, so a false result still leaves the new state in
// memory. noteGone works the same way.
bool PublishRecordStore::notePublished(const std::string& path, const PublishedFile& file) {
    record_.files[path] = file;
    record_.started.erase(path);
    return append(publishedLine(path, file), true);
}

bool PublishRecordStore::noteGone(const std::string& path) {
    record_.files.erase(path);
    record_.started.erase(path);
    return append(goneLine(path), true);
}

bool PublishRecordStore::noteTimes(bool refused) {
    record_.timesRefused = refused;
    return append(timesLine(refused), false);
}

bool PublishRecordStore::save() {
    if (journal_ < 0) return false;
    // While the journal is short and nothing needs a new record, flushing the journal is enough;
    // rewriting the whole record each time would cost more as it grows.
    if (!rewrite_ && journalBytes_ < journalLimit) return sync();
    const std::string text = recordText(record_);
    const std::string path = recordPath();
    // Made private first: the safe writer keeps the mode of the file it replaces.
    const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    // The file only has to exist, so a failed open, as when there already is a record, is no error
    // here.
    if (made >= 0) ::close(made);
    if (!common::safefile::writeFileSafely(path, text.data(), text.size(), common::safefile::Links::Replace))
        return false;
    ::chmod(path.c_str(), 0600);
    // Everything the journal held is in the record now. Should the program
    // stop before the journal is emptied, reading it again changes nothing.
    rewrite_ = false;
    // Emptied only after the record was written, so a failed write returns earlier with the
    // journal complete. Replay repeats the same end: "started" puts an upload back, and the "file"
    // line after it removes it again.
    if (::ftruncate(journal_, 0) != 0) return false;
    journalBytes_ = 0;
    unsynced_ = false;
    return true;
}

}  // namespace site
