// SPDX-License-Identifier: GPL-3.0-or-later
// Publish Changed Files without its windows: compares a site folder with the
// record of what was published to an account and with what the server says,
// lets a window show the plan, uploads what is new or changed (and deletes,
// when asked, what the site no longer has), keeping the record after each file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ftp/AccountSession.h"
#include "site/PublishRecord.h"
#include "site/PublishScan.h"
#include "site/PublishTexts.h"

namespace site {

enum class PlanKind {
    New,                // never published from here
    NewOverServerFile,  // never published from here, and the server has a file of that name
    Changed,            // changed here; the server's copy is still the one published
    ChangedOnServer,    // the server's copy differs from the one published (someone else changed it)
    GoneFromServer,     // the server no longer has the copy published
    Delete,             // on the server, not in the site folder
};

struct PlanEntry {
    std::string path;  // below the site folder and the server's folder
    PlanKind kind = PlanKind::New;
    LocalFile local;        // not for Delete
    ftp::FileFacts server;  // what the server told of it
    bool ticked = true;
};

struct PublishPlan {
    std::string siteFolder;
    std::string account;
    std::string hostPort;
    std::string remoteFolder;  // as the server writes it: "/public_html"
    // New and changed files: all of them go.
    std::vector<PlanEntry> uploads;
    // Changed by someone else: each goes only when ticked, and none is at first.
    std::vector<PlanEntry> changedOnServer;
    // Filled only when the user asks for deletions; each goes when ticked.
    std::vector<PlanEntry> deletions;
    bool deletionsListed = false;
    bool deleteAsked = false;  // the user asked for the deletions (off at first)
    std::vector<NotPublished> refused;
};

// What the publish needs of its windows.
class PublishUi : public ftp::ConnectUi {
public:
    virtual void setProgressValue(int value) = 0;
    // Runs events until done() holds; false, at once, when the progress window
    // was asked to close meanwhile. wake(), from any thread, makes it look again.
    virtual bool waitUntil(const std::function<bool()>& done) = 0;
    virtual void wake() = 0;
    // Shows the plan; true when the user chose to publish, with the ticks as
    // the user left them. findDeletions lists the server and fills the plan's
    // deletions, when the user asks for them; false when that failed or was
    // stopped (it has then told the user).
    virtual bool confirm(PublishPlan& plan, const std::function<bool()>& findDeletions) = 0;
};

struct PublishSettings {
    // "Orvel.ini": trusted certificates, Orvel's known_hosts and the record of
    // unfinished uploads live beside it.
    std::string settingsPath;
    std::string recordFolder;  // where the records are kept (publishRecordFolder())
    ftp::SessionFactory sessions;
};

struct PublishOutcome {
    bool confirmed = false;  // the user chose to publish
    std::vector<std::string> uploaded;
    std::vector<std::string> deleted;
    std::vector<publishtexts::Failed> failed;
    std::size_t notTried = 0;
    bool stopped = false;  // by the user
};

class Publisher {
public:
    Publisher(PublishUi& ui, ftp::SelectedAccount account, std::string siteFolder, PublishSettings settings);
    ~Publisher();
    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;

    // The whole command, from the login to the closing message.
    void run();
    const PublishOutcome& outcome() const { return outcome_; }
    // The record's path once run() has opened it, for tests.
    const std::string& recordPath() const { return recordPath_; }

    // Deeper folders than this are not listed on the server.
    static constexpr int maxDepth = 64;

private:
    enum class Wait { Done, Closed };
    Wait runSession(const std::function<void()>& onTick = {});
    bool compare(const LocalScan& scan, PublishPlan& plan);
    bool digestOf(LocalFile& file);
    bool checkChanged(const std::vector<LocalFile>& changed, PublishPlan& plan);
    bool checkNew(const std::vector<LocalFile>& fresh, PublishPlan& plan);
    bool findDeletions(PublishPlan& plan, const LocalScan& scan);
    void publish(const PublishPlan& plan);
    bool upload(const PlanEntry& entry, std::uint64_t doneBytes, std::uint64_t totalBytes);
    bool remove(const PlanEntry& entry);
    void ensureFolder(const std::string& folder);
    void removeLeftovers();
    // Takes this program's unfinished uploads out of a listing.
    void dropPartials(std::vector<ftp::RemoteEntry>& entries);
    void tell();
    // The server's folder for a folder below the site ("" for the site itself).
    ftp::RemoteFolder remoteOf(const std::string& folder) const;
    // True for failures after which the connection is of no more use.
    static bool connectionGone(ftp::Failure failure);
    static std::string whyFailed(ftp::Failure failure);

    PublishUi& ui_;
    ftp::SelectedAccount account_;
    std::string siteFolder_;
    PublishSettings settings_;
    std::string server_;
    std::unique_ptr<PublishRecordStore> store_;
    std::unique_ptr<ftp::RemoteSession> session_;
    ftp::RemoteFolder start_;
    // Folders below the site folder known to be on the server.
    std::set<std::string> foldersThere_;
    bool askTimes_ = true;
    std::string recordPath_;
    std::string lastLeftover_;
    PublishOutcome outcome_;
    std::size_t planned_ = 0;
    std::mt19937_64 random_{std::random_device{}()};
};

// The folder part of a path below the site ("a/b" for "a/b/c.htm", "" for "c.htm") and its name.
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);

// Whether the server's copy is still the one the record says was published:
// the same size and time wherever both the record and the server tell one.
bool serverCopyAsPublished(const PublishedFile& published, const ftp::FileFacts& now);
// Whether what the server has may be the file of an upload that began and
// was cut off before it was recorded: a file of the size that was sent.
bool mayBeStartedUpload(const StartedUpload& started, const ftp::FileFacts& now);

}  // namespace site
