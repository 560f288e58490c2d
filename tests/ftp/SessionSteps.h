// SPDX-License-Identifier: GPL-3.0-or-later
// Steps of the session tests: waiting for an operation with a deadline,
// aborting one once it moves bytes, and big files made cheaply.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "FtpTestServers.h"
#include "ftp/RemoteSession.h"

namespace ftp::ftptest {

// Waits for the running operation, failing the test (and aborting) after limit.
inline ftp::OpResult finish(ftp::RemoteSession& session, std::chrono::seconds limit = std::chrono::seconds(60),
                            const char* what = "the operation") {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (session.busy()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << what << " did not end within " << limit.count() << " s";
            session.abort();
            while (session.busy()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return session.result();
}

// Aborts the running transfer once it has moved its first bytes.
inline ftp::OpResult abortWhenMoving(ftp::RemoteSession& session) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (session.busy() && session.bytesMoved() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    session.abort();
    return finish(session, std::chrono::seconds(30), "the aborted transfer");
}

// A file of size bytes that takes no room (a hole).
inline void makeBigFile(const std::string& path, std::uintmax_t size) {
    writeFile(path, "");
    std::filesystem::resize_file(path, size);
}

// The names of listed entries, sorted.
inline std::vector<std::string> names(const std::vector<ftp::RemoteEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.name);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace ftp::ftptest
