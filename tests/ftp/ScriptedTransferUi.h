// SPDX-License-Identifier: GPL-3.0-or-later
// A screen for the transfer logic that answers from a script and records what
// was shown; a prompt nobody scripted fails the test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <thread>

#include "ftp/FtpTexts.h"
#include "ftp/TransferController.h"

namespace ftp::ftptest {

struct Shown {
    std::string title;
    std::string text;
    ftp::Icon icon = ftp::Icon::None;
    ftp::Buttons buttons = ftp::Buttons::Ok;
};

class ScriptedTransferUi : public ftp::TransferUi {
public:
    // Answers, in order, for message boxes and input boxes.
    std::deque<ftp::Reply> replies;
    std::deque<std::optional<std::string>> inputs;
    std::vector<std::string> files;  // for the file chooser
    std::string folder;              // for the folder chooser
    std::vector<Shown> shown;        // every message box, in order
    std::vector<Shown> asked;        // every input box (text = prompt, title, and preset in `presets`)
    std::vector<std::string> presets;
    std::vector<std::string> opened;
    std::vector<std::string> activities;
    std::string path;
    int maxProgress = -1;
    // Asks the progress window to close once the running transfer has moved bytes.
    bool closeWhenMoving = false;
    // Asks the progress window to close while it shows that a connection is being made.
    bool closeWhenConnecting = false;
    // Called while an operation runs, each time the screen looks at it.
    std::function<void(ftp::RemoteSession&)> watch;

    ftp::Reply message(const std::string& title, const std::string& text, ftp::Icon icon,
                       ftp::Buttons buttons) override {
        shown.push_back({title, text, icon, buttons});
        if (replies.empty()) {
            ADD_FAILURE() << "unscripted message box: " << title << " / " << text;
            return buttons == ftp::Buttons::Ok ? ftp::Reply::Ok : ftp::Reply::Cancel;
        }
        const ftp::Reply r = replies.front();
        replies.pop_front();
        return r;
    }
    std::optional<std::string> input(const std::string& title, const std::string& prompt,
                                     const std::string& preset) override {
        asked.push_back({title, prompt});
        presets.push_back(preset);
        if (inputs.empty()) {
            ADD_FAILURE() << "unscripted input box: " << prompt;
            return std::nullopt;
        }
        auto r = inputs.front();
        inputs.pop_front();
        return r;
    }
    std::vector<std::string> chooseFiles(const std::string&, const std::string&, const std::string&) override {
        return files;
    }
    std::string chooseFolder(const std::string&, const std::string&) override { return folder; }
    void openAddress(const std::string& address) override { opened.push_back(address); }
    void openProgress(const std::string& activity) override {
        activities.push_back(activity);
        progressOpen = true;
    }
    void setProgressFolder(const std::string&) override {}
    void setProgressName(const std::string&) override {}
    void setProgressValue(int value) override {
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 100);
        maxProgress = std::max(maxProgress, value);
    }
    void closeProgress() override { progressOpen = false; }
    // Asks the progress window to close at this pump (counting from 1); 0: never.
    int closeAtPump = 0;
    int pumps = 0;
    bool pump() override { return ++pumps != closeAtPump; }
    // Asks the progress window to close at this wait (counting from 1); 0: never.
    int closeAtWait = 0;
    int waits = 0;
    // Each wait lasts at least this long: a slow server, so that the events
    // are let through between any two operations.
    std::chrono::milliseconds waitAtLeast{0};
    bool wait(ftp::RemoteSession& session, const std::function<void()>& onTick) override {
        if (++waits == closeAtWait) return false;
        std::this_thread::sleep_for(waitAtLeast);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (session.busy()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "an operation did not end within 60 s";
                return false;
            }
            onTick();
            if (watch) watch(session);
            if (closeWhenConnecting && progressOpen && activities.back() == ftp::texts::connecting) return false;
            if (closeWhenMoving && progressOpen && session.bytesMoved() > 0) {
                closeWhenMoving = false;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        onTick();
        return true;
    }
    void retire(std::unique_ptr<ftp::RemoteSession> session) override {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (session && session->busy() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (session && session->busy()) ADD_FAILURE() << "an aborted operation did not end within 30 s";
        ++retired;
    }
    int retired = 0;
    void treeReset() override {}
    void treeInserted(std::size_t) override {}
    void treeRemoving(std::size_t) override {}
    void treeChanged(std::size_t) override {}
    void queueChanged() override {}
    void showPath(const std::string& text) override { path = text; }

    bool progressOpen = false;
};

}  // namespace ftp::ftptest
