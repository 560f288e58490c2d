// SPDX-License-Identifier: GPL-3.0-or-later
// Publish Changed Files over one session: compare, show the plan, upload, delete, tell.
#include "site/Publisher.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "common/AsciiCase.h"
#include "ftp/FtpLink.h"
#include "ftp/FtpTexts.h"
#include "ftp/RemotePath.h"
#include "site/SiteFolder.h"

namespace site {

namespace pt = publishtexts;
using ftp::Buttons;
using ftp::Failure;
using ftp::FileFacts;
using ftp::Icon;
using ftp::OpResult;

// Gives an empty string for a path without a slash, which stands for the site's own top folder.
// "css/img/a.png" gives "css/img", a second call gives "css", and a third gives "", so climbing
// from a file to the top always ends at the empty path.
std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Compares what was recorded after the upload with what the server reports now. A negative size or
// time means unknown and is passed over on either side, so a recorded size of 1200 without a time
// matches a present file of 1200 bytes whatever its time.
bool serverCopyAsPublished(const PublishedFile& published, const FileFacts& now) {
    if (published.remote.present != now.present) return false;
    if (published.remote.size >= 0 && now.size >= 0 && published.remote.size != now.size) return false;
    if (published.remote.modified >= 0 && now.modified >= 0 && published.remote.modified != now.modified) return false;
    return true;
}

// Size is the one thing compared, so this is a guess that the upload got through although its end
// was never recorded. The test for a negative size must come before the cast, which would turn -1
// into a huge unsigned number.
bool mayBeStartedUpload(const StartedUpload& started, const FileFacts& now) {
    return now.present && now.size >= 0 && static_cast<std::uint64_t>(now.size) == started.size;
}

namespace {

// Links and ".." are resolved, so one folder reached by two spellings leads to the same record. An
// empty return means failure, with the reason in error; realpath allocates the buffer, which is
// freed here after the copy.
std::string realFolder(const std::string& folder, std::string& error) {
    char* real = ::realpath(folder.c_str(), nullptr);
    if (!real) {
        error = reasonOf(errno);
        return {};
    }
    std::string out = real;
    std::free(real);
    return out;
}

// Plain division would round towards zero and move times before 1970 a second forward. 1500000000
// gives 1; -1500000000 becomes 2499999999 / 1000000000 = 2, negated to -2.
std::int64_t seconds(std::int64_t nanoseconds) {
    // Rounded down, also before 1970.
    return nanoseconds >= 0 ? nanoseconds / 1000000000 : -((-nanoseconds + 999999999) / 1000000000);
}

}  // namespace

// Nothing is opened or contacted here; run() does that. The screen is held by reference and has to
// outlive the publisher.
Publisher::Publisher(PublishUi& ui, ftp::SelectedAccount account, std::string siteFolder, PublishSettings settings)
    : ui_(ui), account_(std::move(account)), siteFolder_(std::move(siteFolder)), settings_(std::move(settings)) {}

Publisher::~Publisher() = default;

// Tells failures that end the whole publish from those that concern one file or folder. After a
// refusal, a bad name or an unreadable local file the next item is still tried; after these four
// it is not.
bool Publisher::connectionGone(Failure failure) {
    return failure == Failure::Transfer || failure == Failure::Timeout || failure == Failure::Connect ||
           failure == Failure::Aborted;
}

std::string Publisher::whyFailed(Failure failure) {
    switch (failure) {
    case Failure::Timeout:
        return pt::timedOut;
    case Failure::Aborted:
        return pt::cancelled;
    case Failure::Local:
        return pt::unreadable;
    case Failure::BadName:
        return pt::badName;
    case Failure::Refused:
        return pt::refused;
    // Connect and Transfer land here, as does any other failure without a case of its own.
    default:
        return pt::connectionLost;
    }
}

// Turns a path relative to the site into the list of folder names below the login's start folder.
// "css/img" adds "css", moves on to position 4, then adds "img" and stops as no slash is left; an
// empty path gives the start folder itself.
ftp::RemoteFolder Publisher::remoteOf(const std::string& folder) const {
    ftp::RemoteFolder out = start_;
    std::size_t at = 0;
    while (at < folder.size()) {
        const auto slash = folder.find('/', at);
        out.push_back(folder.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    return out;
}

// Waits for the operation begun just before on session_, while the screen goes on handling events.
// Closed means the user cancelled, not that the operation failed: it may have completed just
// before the abort, which is why upload() and remove() read the result in both cases.
Publisher::Wait Publisher::runSession(const std::function<void()>& onTick) {
    if (ui_.wait(
            *session_, onTick ? onTick : [] {}))
        return Wait::Done;
    // The session must be idle before this returns, since callers read its result or begin another
    // operation. A single wait may come back early when the user closes again, hence the loop on
    // busy().
    session_->abort();
    // The aborted operation ends within a moment; closing again does not hurry it.
    while (session_->busy()) ui_.wait(*session_, [] {});
    return Wait::Closed;
}

void Publisher::run() {
    std::string error;
    const std::string site = realFolder(siteFolder_, error);
    if (site.empty()) {
        ui_.message(pt::title, pt::siteFolderUnreadable(siteFolder_, error), Icon::Error, Buttons::Ok);
        return;
    }
    siteFolder_ = site;
    server_ = ftp::serverKeyOf(account_);
    // The record belongs to a pair of server and resolved folder, so both must be settled first.
    // Opening it comes before the scan and the login, so a publish already under way elsewhere is
    // found before any work is done.
    store_ = std::make_unique<PublishRecordStore>(settings_.recordFolder, server_, siteFolder_);
    switch (store_->open()) {
    case PublishRecordStore::Opened::Busy:
        ui_.message(pt::title, pt::publishingElsewhere, Icon::Information, Buttons::Ok);
        return;
    case PublishRecordStore::Opened::Unusable:
        ui_.message(pt::title, pt::recordUnusable(settings_.recordFolder, store_->why()), Icon::Error, Buttons::Ok);
        return;
    case PublishRecordStore::Opened::Ready:
        break;
    }
    recordPath_ = store_->recordPath();

    // The site folder is read while the login goes on.
    std::atomic<bool> cancel{false};
    // Set by the scanner thread after scan has been filled in, and polled by the wait below. Until
    // it is true, scan belongs to the scanner thread and must not be read here.
    std::atomic<bool> scanned{false};
    ScanProgress progress;
    LocalScan scan;
    // A copy, not a reference: the scanner thread reads it while this thread goes on to change the
    // store with setRemoteFolder().
    const auto published = store_->record().files;
    std::thread scanner([&] {
        // The records themselves are never published, should they lie in the site folder.
        scan = scanSiteFolder(siteFolder_, published, cancel, &progress, {settings_.recordFolder});
        scanned.store(true);
        ui_.wake();
    });
    // Declared after the thread and everything the thread refers to, so it is destroyed first. On
    // each early return it asks the scan to stop and waits for it; without that, destroying a
    // joinable thread would end the program.
    struct Joiner {
        std::thread& thread;
        std::atomic<bool>& cancel;
        ~Joiner() {
            cancel.store(true);
            if (thread.joinable()) thread.join();
        }
    } joiner{scanner, cancel};

    session_ = ftp::openAccountSession(ui_, account_, settings_.settingsPath, settings_.sessions);
    if (!session_) return;
    start_ = session_->startFolder();
    // Must follow the login, which settles the start folder, and precede compare(), since recorded
    // files may stop counting when the login lands in another folder.
    store_->setRemoteFolder(ftp::folderText(start_));
    const PublishRecord& record = store_->record();
    // The empty path is the start folder, where the login landed, so it counts as there from the
    // outset.
    foldersThere_.insert("");

    ui_.openProgress(pt::comparing);
    ui_.setProgressFolder(siteFolder_);
    // The condition also refreshes the count of files read each time it is asked. A false return
    // is a cancel: the joiner then stops the scan, and nothing has been compared yet.
    if (!ui_.waitUntil([&] {
            ui_.setProgressName(std::to_string(progress.files.load()));
            return scanned.load();
        })) {
        ui_.closeProgress();
        return;
    }
    // After this the results can be read without locking, and the joiner finds nothing left to
    // join.
    scanner.join();
    if (!scan.error.empty()) {
        ui_.closeProgress();
        ui_.message(pt::title, pt::siteFolderUnreadable(siteFolder_, scan.error), Icon::Error, Buttons::Ok);
        return;
    }
    if (scan.cancelled) {
        ui_.closeProgress();
        return;
    }

    PublishPlan plan;
    plan.siteFolder = siteFolder_;
    plan.account = account_.name;
    if (const auto link = ftp::parseLink(account_.link)) plan.hostPort = link->hostPort();
    plan.remoteFolder = record.remoteFolder;
    plan.refused = scan.refused;
    // A false return has already been explained to the user or came from a cancel, so no further
    // message follows. The record is saved even then, to keep the new sizes and times noted for
    // touched files.
    const bool compared = compare(scan, plan);
    ui_.closeProgress();
    if (!compared) {
        store_->save();
        return;
    }
    // The callback fills in plan.deletions while the list is being shown, so plan and scan must
    // stay alive and in place until confirm() returns.
    outcome_.confirmed = ui_.confirm(plan, [&] { return findDeletions(plan, scan); });
    if (outcome_.confirmed) publish(plan);
    // Saved before the closing message, so the record does not wait for the user to dismiss the
    // box. This also runs when the list was cancelled, for what compare() noted.
    store_->save();
    if (outcome_.confirmed) tell();
}

// Sorts the scanned files into new, unchanged, touched and changed. The last kind and the new ones
// are then checked on the server. An empty digest on a known file means the scan found no need to
// read it.
bool Publisher::compare(const LocalScan& scan, PublishPlan& plan) {
    const PublishRecord& record = store_->record();
    std::vector<LocalFile> fresh, changed;
    for (const LocalFile& file : scan.files) {
        const auto known = record.files.find(file.path);
        if (known == record.files.end()) {
            fresh.push_back(file);
            // Not read because of a record that no longer counts (the login
            // lands in another folder now): read now.
            if (file.sha256.empty() && !digestOf(fresh.back())) return false;
        } else if (file.sha256.empty()) {
            continue;  // its size and time are those recorded
        } else if (file.sha256 == known->second.sha256) {
            // Touched, not changed: the new size and time spare reading it next time.
            store_->noteTouched(file.path, file.size, file.modifiedNs);
        } else {
            changed.push_back(file);
        }
    }
    // The folders of published files are there, unless the server says otherwise.
    for (const auto& [path, file] : record.files) {
        for (std::string folder = folderOf(path);; folder = folderOf(folder)) {
            foldersThere_.insert(folder);
            if (folder.empty()) break;
        }
    }
    // The listings come second so that they have the last word on folders: a missing file makes
    // checkChanged() drop its folder from foldersThere_, and a successful listing in checkNew()
    // puts it back.
    if (!checkChanged(changed, plan) || !checkNew(fresh, plan)) return false;
    auto byPath = [](const PlanEntry& a, const PlanEntry& b) { return a.path < b.path; };
    // The entries arrive grouped by folder, which is not path order: "z.html" in the top folder
    // comes before "a/x.html" until sorted.
    std::sort(plan.uploads.begin(), plan.uploads.end(), byPath);
    std::sort(plan.changedOnServer.begin(), plan.changedOnServer.end(), byPath);
    return true;
}

bool Publisher::digestOf(LocalFile& file) {
    // O_NOFOLLOW refuses a file that has been replaced by a symbolic link since the scan, and
    // O_NONBLOCK keeps the open from hanging on a named pipe.
    const int fd = ::open((siteFolder_ + "/" + file.path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // This flag stays false, so the digest runs to its end and cannot be cancelled.
    const std::atomic<bool> never{false};
    const auto digest = fd >= 0 ? fileDigest(fd, never) : std::nullopt;
    if (fd >= 0) ::close(fd);
    if (!digest) {
        ui_.message(pt::title, pt::siteFolderUnreadable(siteFolder_ + "/" + file.path, reasonOf(errno)), Icon::Error,
                    Buttons::Ok);
        return false;
    }
    file.sha256 = *digest;
    return true;
}

// Asks for the facts of the changed files one folder at a time, and decides which may be uploaded
// straight away and which need the user's tick.
bool Publisher::checkChanged(const std::vector<LocalFile>& changed, PublishPlan& plan) {
    const PublishRecord& record = store_->record();
    std::map<std::string, std::vector<const LocalFile*>> byFolder;
    for (const LocalFile& file : changed) byFolder[folderOf(file.path)].push_back(&file);
    for (const auto& [folder, files] : byFolder) {
        std::vector<std::string> names;
        // names, files and the returned facts are matched by position, so the names must be
        // collected in the order of files.
        for (const LocalFile* file : files) names.push_back(nameOf(file->path));
        ui_.setProgressName(folder.empty() ? "/" : folder);
        session_->beginStatFiles(remoteOf(folder), names);
        if (runSession() == Wait::Closed) return false;
        const OpResult r = session_->result();
        // The count is checked as well, because the loop below uses the same index for both lists.
        if (!r.ok || r.facts.size() != files.size()) {
            ui_.message(pt::title, pt::comparingFailed, Icon::Error, Buttons::Ok);
            return false;
        }
        for (std::size_t i = 0; i < files.size(); ++i) {
            const LocalFile& file = *files[i];
            const FileFacts& now = r.facts[i];
            if (!now.present) foldersThere_.erase(folder);
            PlanEntry entry{file.path, PlanKind::Changed, file, now, true};
            const auto started = record.started.find(file.path);
            // Two cases count as the site's own copy. If the record says 900 bytes and the server
            // now has 1200, an upload of 1200 bytes started earlier explains the difference, and
            // the file is uploaded without asking. The lookup with at() holds because changed
            // files come from the record.
            if (serverCopyAsPublished(record.files.at(file.path), now) ||
                (started != record.started.end() && mayBeStartedUpload(started->second, now))) {
                plan.uploads.push_back(std::move(entry));
            } else {
                entry.kind = now.present ? PlanKind::ChangedOnServer : PlanKind::GoneFromServer;
                // Unticked, so overwriting someone else's change or bringing back a removed file
                // takes a deliberate choice.
                entry.ticked = false;
                plan.changedOnServer.push_back(std::move(entry));
            }
        }
    }
    return true;
}

bool Publisher::checkNew(const std::vector<LocalFile>& fresh, PublishPlan& plan) {
    const PublishRecord& record = store_->record();
    std::map<std::string, std::vector<const LocalFile*>> byFolder;
    for (const LocalFile& file : fresh) byFolder[folderOf(file.path)].push_back(&file);
    for (const auto& [folder, files] : byFolder) {
        // One listing tells of every new file in the folder, and whether the folder is there.
        ui_.setProgressName(folder.empty() ? "/" : folder);
        session_->beginList(remoteOf(folder));
        if (runSession() == Wait::Closed) return false;
        OpResult r = session_->result();
        // With the connection still up, a failed listing is taken to mean that the folder is not
        // there. Its files stay plain new ones, and ensureFolder() tries to make it before the
        // first upload.
        if (!r.ok && connectionGone(r.failure)) {
            ui_.message(pt::title, pt::comparingFailed, Icon::Error, Buttons::Ok);
            return false;
        }
        std::map<std::string, ftp::RemoteEntry> there;
        if (r.ok) {
            foldersThere_.insert(folder);
            dropPartials(r.entries);
            for (auto& e : r.entries) there[e.name] = std::move(e);
        } else {
            foldersThere_.erase(folder);
        }
        for (const LocalFile* file : files) {
            PlanEntry entry{file->path, PlanKind::New, *file, {}, true};
            const auto found = there.find(nameOf(file->path));
            // A file cannot take the place of a real folder, so it is moved to the refused list. A
            // link is let through and treated like an existing file.
            if (found != there.end() && found->second.kind == ftp::remoteFolder && !found->second.link) {
                plan.refused.push_back({file->path, pt::folderOnServer});
                continue;
            }
            if (found != there.end()) {
                // The time is left at -1, unknown; the size is what the check against a started
                // upload needs.
                entry.server = {true, static_cast<std::int64_t>(found->second.size), -1};
                const auto started = record.started.find(file->path);
                // An upload of this very file cut off last time is no one else's file.
                if (started == record.started.end() || !mayBeStartedUpload(started->second, entry.server))
                    entry.kind = PlanKind::NewOverServerFile;
            }
            // Files that would overwrite an unknown server file go here too. They have no tick of
            // their own to wait for; their kind is what sets them apart in the plan.
            plan.uploads.push_back(std::move(entry));
        }
    }
    return true;
}

// Partial upload names must not look like site content, or they would be offered for deletion.
// Folders and links with such a name are kept.
void Publisher::dropPartials(std::vector<ftp::RemoteEntry>& entries) {
    std::erase_if(entries, [](const ftp::RemoteEntry& e) {
        return e.kind == ftp::remoteFile && !e.link && ftp::isPartialUploadName(e.name);
    });
}

bool Publisher::findDeletions(PublishPlan& plan, const LocalScan& scan) {
    // Every local name counts, the ones not published too: their server
    // copies are not the site's to delete. Nor is a file whose name differs
    // from a local one only in letter case, which a server that ignores case
    // would take for the same file.
    std::set<std::string> local, folded;
    for (const auto& f : scan.files) local.insert(f.path);
    for (const auto& r : scan.refused) local.insert(r.path);
    for (const auto& path : local) folded.insert(common::ascii::toLower(path));

    ui_.openProgress(pt::listing);
    ui_.setProgressFolder(plan.remoteFolder);
    // A work list that grows while it is walked, level by level. The loop therefore uses an index
    // and copies each pair, since push_back may move the elements.
    std::vector<std::pair<std::string, int>> folders{{"", 0}};
    std::vector<PlanEntry> found;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const auto [folder, depth] = folders[i];
        ui_.setProgressName(folder.empty() ? "/" : folder);
        session_->beginList(remoteOf(folder));
        if (runSession() == Wait::Closed) {
            ui_.closeProgress();
            return false;
        }
        OpResult r = session_->result();
        if (!r.ok) {
            // The start folder must be readable, for without it there is no list at all. A deeper
            // folder that is refused is passed over, and nothing in it is offered for deletion.
            if (i > 0 && !connectionGone(r.failure)) continue;  // a folder the server does not let us read
            ui_.closeProgress();
            ui_.message(pt::title, pt::listingFailed, Icon::Error, Buttons::Ok);
            return false;
        }
        dropPartials(r.entries);
        for (const auto& e : r.entries) {
            // Links are neither followed nor offered, which also keeps the walk from going round
            // in circles.
            if (!ftp::isAddressableRemoteName(e.name) || e.link) continue;
            // A version-control folder on the server is left as it is, as
            // the local one is never published.
            if (isVersionControlEntry(e.name, e.kind == ftp::remoteFolder)) continue;
            const std::string path = folder.empty() ? e.name : folder + "/" + e.name;
            if (e.kind == ftp::remoteFolder) {
                // The start folder has depth 0, so with a limit of 3 the depths 0, 1 and 2 are
                // listed, and files further down are left alone.
                if (depth + 1 < maxDepth) folders.push_back({path, depth + 1});
                continue;
            }
            if (local.count(path) || folded.count(common::ascii::toLower(path))) continue;
            PlanEntry entry;
            entry.path = path;
            entry.kind = PlanKind::Delete;
            entry.server = {true, static_cast<std::int64_t>(e.size), -1};
            found.push_back(std::move(entry));
        }
    }
    ui_.closeProgress();
    std::sort(found.begin(), found.end(), [](const PlanEntry& a, const PlanEntry& b) { return a.path < b.path; });
    // The plan is changed only after the walk has ended, so a cancel or failure leaves it as it
    // was, with deletionsListed still unset.
    plan.deletions = std::move(found);
    plan.deletionsListed = true;
    return true;
}

// Makes the parents first, because the server is asked for one level at a time: "a/b" asks for "a"
// and then for "b" inside it.
void Publisher::ensureFolder(const std::string& folder) {
    if (foldersThere_.count(folder)) return;
    if (!folder.empty()) ensureFolder(folderOf(folder));
    // A folder that is there already refuses to be made again, which is as good.
    session_->beginMakeFolder(remoteOf(folderOf(folder)), nameOf(folder));
    if (runSession() == Wait::Done) session_->result();
    // Noted whatever the server answered, so that a folder refused once is not asked for again
    // before each of its files.
    foldersThere_.insert(folder);
}

void Publisher::removeLeftovers() {
    // Partial files of uploads that were cut off (a killed program, a broken
    // connection whose clean-up could not reach the server), named by the record.
    const auto started = store_->record().started;
    // This walks a copy, because noteStarted() changes the record's own list. Clearing just the
    // partial name keeps the size, by which mayBeStartedUpload() still knows the upload. After
    // other failures the name stays, for the next publish to try.
    for (const auto& [path, upload] : started) {
        if (upload.partial.empty()) continue;
        session_->beginDeleteFile(remoteOf(folderOf(path)), upload.partial);
        if (runSession() == Wait::Closed) return;
        const OpResult r = session_->result();
        // Gone, or refused (most likely gone already): not looked for again.
        if (r.ok || r.failure == Failure::Refused || r.failure == Failure::BadName)
            store_->noteStarted(path, {upload.size, upload.modifiedNs, upload.sha256, ""});
    }
}

void Publisher::publish(const PublishPlan& plan) {
    // These point into the plan, which must not change until the publish is over.
    std::vector<const PlanEntry*> uploads, deletions;
    for (const auto& e : plan.uploads) uploads.push_back(&e);
    for (const auto& e : plan.changedOnServer)
        if (e.ticked) uploads.push_back(&e);
    std::sort(uploads.begin(), uploads.end(), [](const PlanEntry* a, const PlanEntry* b) { return a->path < b->path; });
    // Ticks left in the list do not count once the delete box itself is off.
    if (plan.deleteAsked && plan.deletionsListed)
        for (const auto& e : plan.deletions)
            if (e.ticked) deletions.push_back(&e);
    planned_ = uploads.size() + deletions.size();
    if (planned_ == 0) return;

    std::uint64_t total = 0, done = 0;
    for (const PlanEntry* e : uploads) total += e->local.size;
    ui_.openProgress(pt::uploading);
    // Comes before the uploads, because upload() records a new partial name for the same path and
    // the old one would be lost.
    removeLeftovers();
    std::size_t tried = 0;
    bool goOn = true;
    for (const PlanEntry* e : uploads) {
        if (!goOn) break;
        ++tried;
        goOn = upload(*e, done, total);
        // Added after a failure too, so the bar keeps its place in the whole and the next file
        // starts from the right point.
        done += e->local.size;
    }
    // Deleting waits until the uploads have run through. A cancel or lost connection leaves the
    // old files in place, while a single refused upload does not hold the deletions back.
    if (goOn && !deletions.empty()) {
        ui_.openProgress(pt::deleting);
        std::size_t removed = 0;
        for (const PlanEntry* e : deletions) {
            if (!goOn) break;
            ++tried;
            ui_.setProgressValue(ftp::texts::progressValue(removed++, deletions.size()));
            goOn = remove(*e);
        }
    }
    // With 8 uploads and 2 deletions planned, a connection lost on the third file gives 1 failure
    // at most from that file and 10 - 3 = 7 not tried.
    outcome_.notTried = planned_ - tried;
    ui_.closeProgress();
}

// Returns whether to go on with the next file, not whether this one succeeded; success and failure
// are kept in outcome_.
bool Publisher::upload(const PlanEntry& entry, std::uint64_t doneBytes, std::uint64_t totalBytes) {
    const std::string folder = folderOf(entry.path);
    const std::string name = nameOf(entry.path);
    const ftp::RemoteFolder remote = remoteOf(folder);
    ui_.setProgressFolder(ftp::folderText(remote));
    ui_.setProgressName(entry.path);
    ui_.setProgressValue(ftp::texts::progressValue(doneBytes, totalBytes));
    ensureFolder(folder);
    const LocalFile& local = entry.local;
    // Recorded before the first byte, so that even a program that is killed
    // meanwhile leaves its partial file known: the next publish removes it.
    const std::string partial = ftp::partialUploadName(random_());
    store_->noteStarted(entry.path, {local.size, local.modifiedNs, local.sha256, partial});
    std::optional<std::int64_t> time;
    if (askTimes_) time = seconds(local.modifiedNs);
    session_->beginUploadWithTime(siteFolder_ + "/" + entry.path, remote, name, partial, time);
    const Wait wait = runSession(
        [&] { ui_.setProgressValue(ftp::texts::progressValue(doneBytes + session_->bytesMoved(), totalBytes)); });
    // Read after a cancel as well: a file that was complete before the abort took hold is recorded
    // as published.
    const OpResult r = session_->result();
    // Gone already: nothing to remove next time.
    if (!r.ok && r.leftover.empty()) store_->noteStarted(entry.path, {local.size, local.modifiedNs, local.sha256, ""});
    if (r.ok) {
        PublishedFile file{local.size, local.modifiedNs, local.sha256, r.facts.empty() ? FileFacts{} : r.facts[0],
                           r.timeSet};
        store_->notePublished(entry.path, file);
        outcome_.uploaded.push_back(entry.path);
        // A server that does not take the time is not asked again in this
        // publish; the record says so, and compares with what it reports instead.
        if (time) {
            if (!r.timeSet) askTimes_ = false;
            // The two are equal exactly when the record is out of date: it says refused and the
            // time was set, or it says accepted and the time was not. noteTimes() takes whether
            // times are refused.
            if (store_->record().timesRefused == r.timeSet) store_->noteTimes(!r.timeSet);
        }
    } else {
        outcome_.failed.push_back({entry.path, whyFailed(wait == Wait::Closed ? Failure::Aborted : r.failure)});
    }
    if (wait == Wait::Closed) {
        outcome_.stopped = true;
        return false;
    }
    return r.ok || !connectionGone(r.failure);
}

// Works like upload(), including the meaning of its return value. The record forgets the file only
// once the server has confirmed the deletion.
bool Publisher::remove(const PlanEntry& entry) {
    const ftp::RemoteFolder remote = remoteOf(folderOf(entry.path));
    ui_.setProgressFolder(ftp::folderText(remote));
    ui_.setProgressName(entry.path);
    session_->beginDeleteFile(remote, nameOf(entry.path));
    const Wait wait = runSession();
    const OpResult r = session_->result();
    if (r.ok) {
        store_->noteGone(entry.path);
        outcome_.deleted.push_back(entry.path);
    } else {
        outcome_.failed.push_back({entry.path, whyFailed(wait == Wait::Closed ? Failure::Aborted : r.failure)});
    }
    if (wait == Wait::Closed) {
        outcome_.stopped = true;
        return false;
    }
    return r.ok || !connectionGone(r.failure);
}

void Publisher::tell() {
    // Nothing was planned, so nothing was attempted and there is nothing to report.
    if (planned_ == 0) return;
    // Cancel that came as the last file ended stopped nothing.
    if (outcome_.stopped && outcome_.uploaded.size() + outcome_.deleted.size() < planned_) {
        ui_.message(pt::title, pt::stopped(outcome_.uploaded.size() + outcome_.deleted.size(), planned_),
                    Icon::Information, Buttons::Ok);
        return;
    }
    // A lost connection ends up here, since stopped is set by a cancel alone. With 5 of 5 files
    // done, a late cancel passes both tests and the success message is shown.
    if (!outcome_.failed.empty() || outcome_.notTried > 0) {
        ui_.message(pt::title, pt::someNotPublished(outcome_.failed, outcome_.notTried), Icon::Error, Buttons::Ok);
        return;
    }
    ui_.message(pt::title, pt::published(outcome_.uploaded.size(), outcome_.deleted.size(), ftp::folderText(start_)),
                Icon::Information, Buttons::Ok);
}

}  // namespace site
