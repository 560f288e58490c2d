// SPDX-License-Identifier: GPL-3.0-or-later
// The kill tests' child: types into a page held in memory and saves it now and then, keeping a recovery record.
//
//   recovery_typist FOLDER PAGE SEED LOG [saveOneIn=N] [fileBase] [killAt=file|folder] [ready=EDITS]
//
// After each edit it appends "N TIME\n" to LOG: edit N (from 1) is made, TIME
// in steady-clock nanoseconds. Every hundredth edit it waits until the record
// is on disk and then appends "N\n" to LOG.flushed, so the record can hold no
// text older than edit N. It runs until it is killed. saveOneIn: a save
// about every N edits (default 1000). fileBase: the record's base is the
// page's file whatever its size. killAt: the first save kills the typist at
// its flush of the new file's bytes (before the file is replaced) or at the
// flush of the page's folder (after). ready: after that many edits the record
// is brought to disk, the file LOG.ready is made and the typist waits to be
// killed. saveOneIn=0: no saves.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "TypingScript.h"
#include "common/SafeFile.h"
#include "recovery/DocumentJournal.h"

namespace recovery {

namespace {

class PlainText final : public recovery::TextSource {
public:
    std::string bytes;
    std::uint64_t length() const override { return bytes.size(); }
    std::string_view range(std::uint64_t position, std::uint64_t length) const override {
        return std::string_view(bytes).substr(position, length);
    }
};

// Set while the save that is to end the typist runs: S_IFREG or S_IFDIR, the
// kind of file whose flush kills it.
mode_t killAtFlushOf = 0;

}  // namespace

}  // namespace recovery

// The safe writer's flushes pass through here (this program's own definition
// comes before the C library's); the recovery writer's, on its own thread, too.
extern "C" int fsync(int fd) {
    if (recovery::killAtFlushOf != 0 && ::gettid() == ::getpid()) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && (st.st_mode & S_IFMT) == recovery::killAtFlushOf) ::raise(SIGKILL);
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    const std::string folder = argv[1], page = argv[2];
    const std::uint64_t seed = std::strtoull(argv[3], nullptr, 10);
    const int log = ::open(argv[4], O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (log < 0) return 2;
    const int flushedLog =
        ::open((std::string(argv[4]) + ".flushed").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (flushedLog < 0) return 2;
    std::uint64_t saveOneIn = 1000, fileBaseFrom = recovery::DocumentJournal::defaultFileBaseFrom, readyAfter = 0;
    mode_t killAt = 0;
    for (int i = 5; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("saveOneIn=", 0) == 0)
            saveOneIn = std::strtoull(a.c_str() + 10, nullptr, 10);
        else if (a == "fileBase")
            fileBaseFrom = 0;
        else if (a == "killAt=file")
            killAt = S_IFREG;
        else if (a == "killAt=folder")
            killAt = S_IFDIR;
        else if (a.rfind("ready=", 0) == 0)
            readyAfter = std::strtoull(a.c_str() + 6, nullptr, 10);
        else
            return 2;
    }

    recovery::RecoveryWriter writer(folder);
    recovery::PlainText text;
    if (!common::safefile::readWholeFile(page, text.bytes)) return 2;
    const recovery::RecordInfo info{page, 1, false};
    // Small steps, so the first copy of the page spans several edits.
    recovery::DocumentJournal journal(writer, text, info, 64 << 10, fileBaseFrom);
    journal.markSaved(info, true, recovery::identityOfFile(page));
    recovery::recoverytest::TypingScript script(seed, saveOneIn);
    std::mt19937 pause(static_cast<unsigned>(seed));

    for (std::uint64_t n = 1;; ++n) {
        const recovery::recoverytest::Edit e = script.next(text.bytes.size());
        if (e.kind == recovery::recoverytest::Edit::Save) {
            // As the editor does: the record first, then the file.
            journal.aboutToSave(info);
            recovery::killAtFlushOf = killAt;
            if (!common::safefile::writeFileSafely(page, text.bytes.data(), text.bytes.size())) return 3;
            journal.markSaved(info, true, recovery::identityOfFile(page));
        } else {
            if (e.kind == recovery::recoverytest::Edit::Insert)
                journal.beforeInsert(e.at, e.bytes.size());
            else
                journal.beforeDelete(e.at, e.length);
            recovery::recoverytest::TypingScript::apply(e, text.bytes);
        }
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        const std::string line = std::to_string(n) + " " + std::to_string(std::chrono::nanoseconds(now).count()) + "\n";
        if (::write(log, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 3;
        journal.step();
        if (n % 100 == 0) {
            while (journal.step()) {
            }
            writer.flush();
            const std::string flushed = std::to_string(n) + "\n";
            if (::write(flushedLog, flushed.data(), flushed.size()) != static_cast<ssize_t>(flushed.size())) return 3;
        }
        if (n == readyAfter) {
            while (journal.step()) {
            }
            writer.flush();
            const std::string ready = std::string(argv[4]) + ".ready";
            ::close(::open(ready.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
            for (;;) ::pause();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(pause() % 8000));
    }
}
