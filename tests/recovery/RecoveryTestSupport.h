// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for the recovery tests: a scratch folder, a text held in a string, edits told to a journal, child processes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "recovery/DocumentJournal.h"
#include "support/TestSupport.h"

namespace recovery::recoverytest {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

inline std::string allByteValues() {
    std::string s;
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s;
}

// A scratch folder, removed afterwards; others may enter it so that
// unprivileged children reach their own folders inside.
class ScratchDir {
public:
    ScratchDir() { ::chmod(folder_.path().c_str(), 0755); }
    std::string operator/(const std::string& name) const { return folder_.path() + name; }

private:
    testsupport::TempFolder folder_;
};

// The document's text in a string, with a gap that reads must not cross.
class StringText final : public recovery::TextSource {
public:
    std::string bytes;
    std::uint64_t gapAt = std::string::npos;
    mutable int crossings = 0;

    std::uint64_t length() const override { return bytes.size(); }
    std::string_view range(std::uint64_t position, std::uint64_t length) const override {
        if (position < gap() && position + length > gap()) ++crossings;
        return std::string_view(bytes).substr(position, length);
    }
    std::uint64_t gap() const override { return std::min<std::uint64_t>(gapAt, bytes.size()); }
};

// An editor: every edit is announced to the journal before it is made, as the
// editing control does.
struct Typist {
    StringText& text;
    recovery::DocumentJournal& journal;
    recovery::RecoveryWriter* writer = nullptr;

    void insert(std::uint64_t at, std::string_view bytes) {
        journal.beforeInsert(at, bytes.size());
        text.bytes.insert(at, bytes);
    }
    void erase(std::uint64_t at, std::uint64_t n) {
        journal.beforeDelete(at, n);
        text.bytes.erase(at, n);
    }
    void settle() {
        while (journal.step()) {
        }
    }
    // Everything on disk, also a fresh base the writer asked for meanwhile.
    void flush() {
        for (int round = 0; round < 2; ++round) {
            settle();
            if (writer) writer->flush();
        }
    }
};

// Runs fn in a child process that ends without any clean-up, as a killed
// program would; true when fn returned true. With `unprivileged`, a child of
// root first drops to the nobody user so that permission checks apply.
inline bool inChild(const std::function<bool()>& fn, bool unprivileged = false) {
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (unprivileged && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0))
            ::_exit(3);
        ::_exit(fn() ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline std::size_t filesIn(const std::string& folder) {
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        ++n;
    return n;
}

}  // namespace recovery::recoverytest
