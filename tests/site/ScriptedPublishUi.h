// SPDX-License-Identifier: GPL-3.0-or-later
// A screen for the publish without windows: it records what was shown and
// answers from a script; a box nobody expected fails the test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "site/Publisher.h"

namespace site::sitetest {

struct Shown {
    std::string title;
    std::string text;
    ftp::Icon icon = ftp::Icon::None;
};

class ScriptedPublishUi : public site::PublishUi {
public:
    // Answers for the boxes in order; a box without one fails the test (and is answered Ok/Cancel).
    std::deque<ftp::Reply> replies;
    std::vector<Shown> shown;
    std::vector<std::string> activities;
    // What the list showed, and what the user does there: by default ask
    // nothing more and publish.
    std::vector<site::PublishPlan> plans;
    std::function<bool(site::PublishPlan&, const std::function<bool()>& findDeletions)> decide =
        [](site::PublishPlan&, const std::function<bool()>&) { return true; };
    // Called each time a wait looks at the session; false stands for Cancel pressed then.
    std::function<bool(ftp::RemoteSession&)> watch;
    bool progressOpen = false;
    int maxProgress = -1;

    ftp::Reply message(const std::string& title, const std::string& text, ftp::Icon icon,
                       ftp::Buttons buttons) override {
        shown.push_back({title, text, icon});
        if (replies.empty()) {
            ADD_FAILURE() << "unscripted box: " << title << " / " << text;
            return buttons == ftp::Buttons::Ok ? ftp::Reply::Ok : ftp::Reply::Cancel;
        }
        const ftp::Reply r = replies.front();
        replies.pop_front();
        return r;
    }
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

    bool wait(ftp::RemoteSession& session, const std::function<void()>& onTick) override {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            if (watch && !watch(session)) return false;
            if (!session.busy()) break;
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "an operation did not end within 60 s";
                return false;
            }
            onTick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        onTick();
        return true;
    }
    void retire(std::unique_ptr<ftp::RemoteSession> session) override {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (session && session->busy() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (session && session->busy()) ADD_FAILURE() << "an aborted operation did not end within 30 s";
    }
    bool waitUntil(const std::function<bool()>& done) override {
        std::unique_lock lock(mutex_);
        const bool ended = woken_.wait_for(lock, std::chrono::seconds(60), [&] { return done(); });
        if (!ended) ADD_FAILURE() << "the site folder was not read within 60 s";
        return ended;
    }
    void wake() override {
        { std::lock_guard lock(mutex_); }
        woken_.notify_all();
    }
    bool confirm(site::PublishPlan& plan, const std::function<bool()>& findDeletions) override {
        EXPECT_FALSE(progressOpen) << "the list shows while the progress window is open";
        const bool go = decide(plan, findDeletions);
        plans.push_back(plan);
        return go;
    }

private:
    std::mutex mutex_;
    std::condition_variable woken_;
};

}  // namespace site::sitetest
