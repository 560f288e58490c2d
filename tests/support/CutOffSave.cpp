// SPDX-License-Identifier: GPL-3.0-or-later
// Saves stopped part way through their write by a file size limit.
#include "support/CutOffSave.h"

#include <unistd.h>
#include <csignal>
#include <cstring>

#include "common/SafeFile.h"

namespace testsupport {

namespace {

void stayStuck(int) {
    if (::write(STDOUT_FILENO, saveStuckMark, std::strlen(saveStuckMark)) < 0) {
        // the waiting test then fails on its deadline
    }
    for (;;) ::pause();
}

}  // namespace

std::unique_ptr<ChildProcess> startSaveCutOffMidWrite(const std::string& file, std::size_t size, rlim_t limitBytes,
                                                      bool stuck) {
    const std::string bytes(size, 'n');
    return std::make_unique<ChildProcess>([=] {
        // No core file from the limit's signal.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (stuck) std::signal(SIGXFSZ, stayStuck);
        const rlimit fsize{limitBytes, limitBytes};
        ::setrlimit(RLIMIT_FSIZE, &fsize);
        return common::safefile::writeFileSafely(file, bytes.data(), bytes.size()) ? 0 : 1;
    });
}

}  // namespace testsupport
