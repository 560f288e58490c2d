// SPDX-License-Identifier: GPL-3.0-or-later
// The kill tests' child: types into a page held in memory and saves it now and then, keeping a recovery record.
//
//   recovery_typist FOLDER PAGE SEED LOG
//
// After each edit it appends "N TIME\n" to LOG: edit N (from 1) is made, TIME
// in steady-clock nanoseconds. It runs until it is killed.
#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

}  // namespace

}  // namespace recovery

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    const std::string folder = argv[1], page = argv[2];
    const std::uint64_t seed = std::strtoull(argv[3], nullptr, 10);
    const int log = ::open(argv[4], O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (log < 0) return 2;

    recovery::RecoveryWriter writer(folder);
    recovery::PlainText text;
    if (!common::safefile::readWholeFile(page, text.bytes)) return 2;
    const recovery::RecordInfo info{page, 1, false};
    // Small steps, so the first copy of the page spans several edits.
    recovery::DocumentJournal journal(writer, text, info, 64 << 10);
    journal.markSaved(info, true, recovery::identityOfFile(page));
    recovery::recoverytest::TypingScript script(seed);
    std::mt19937 pause(static_cast<unsigned>(seed));

    for (std::uint64_t n = 1;; ++n) {
        const recovery::recoverytest::Edit e = script.next(text.bytes.size());
        if (e.kind == recovery::recoverytest::Edit::Save) {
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
        std::this_thread::sleep_for(std::chrono::microseconds(pause() % 8000));
    }
}
