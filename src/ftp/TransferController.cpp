// SPDX-License-Identifier: GPL-3.0-or-later
// What the buttons of the file transfer window do, over one background session.
#include "ftp/TransferController.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <unordered_map>

#include "common/AsciiCase.h"
#include "ftp/FtpTexts.h"

namespace ftp {

namespace {

// A file that cannot be examined counts as 0 bytes. The size only feeds the progress display and
// the new tree row, so an upload is still attempted.
std::uint64_t localFileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// Lets callers append a name directly; an empty folder turns into "/".
std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

RemoteFolder insideOf(const FtpEntry& entry) {
    return entry.target.empty() ? childFolder(entry.folder, entry.name) : entry.target;
}

TransferController::TransferController(TransferUi& ui, SelectedAccount account, std::string settingsPath,
                                       std::string programFolder, SessionFactory factory)
    : ui_(ui),
      account_(std::move(account)),
      settingsPath_(std::move(settingsPath)),
      factory_(std::move(factory)),
      localFolder_(withSlash(std::move(programFolder))),
      partials_(settingsPath_) {}

TransferController::~TransferController() = default;

TransferController::Wait TransferController::run(const std::function<void()>& onTick) {
    if (ui_.wait(
            *session_, onTick ? onTick : [] {}))
        return Wait::Done;
    session_->abort();
    // The aborted operation ends within a moment; closing again does not hurry it.
    while (session_->busy()) ui_.wait(*session_, [] {});
    return Wait::Closed;
}

bool TransferController::connect() {
    serverKey_ = serverKeyOf(account_);
    session_ = openAccountSession(ui_, account_, settingsPath_, factory_);
    if (!session_) return false;
    startFolder_ = session_->startFolder();
    changeFolder(startFolder_);
    return true;
}

// Sends nothing to the server; it only keeps the folder and its display text in step, so both must
// be set through here.
void TransferController::changeFolder(const RemoteFolder& folder) {
    current_ = folder;
    currentText_ = folderText(folder);
}

// Indexes shift when rows are inserted or removed while ids stay with their items, so an id has to
// be looked up again after such a change. Gives -1 for an id that is gone.
int TransferController::indexOf(std::uint64_t id) const {
    for (std::size_t i = 0; i < tree_.size(); ++i)
        if (tree_[i].id == id) return static_cast<int>(i);
    return -1;
}

// Does not call treeChanged, unlike the places below where the controller itself alters a tick.
void TransferController::setChecked(std::size_t index, bool checked) {
    if (index < tree_.size()) tree_[index].checked = checked;
}

// Index just past the item and all that lies below it. With levels 0, 1, 2, 1, 0 the subtree of
// index 0 ends at 4 and that of index 1 at 3. A file's subtree is the file alone.
std::size_t TransferController::subtreeEnd(std::size_t index) const {
    std::size_t end = index + 1;
    while (end < tree_.size() && tree_[end].level > tree_[index].level) ++end;
    return end;
}

void TransferController::insertItem(std::size_t index, TreeItem item) {
    item.id = nextId_++;
    tree_.insert(tree_.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    // The window is told after the insertion, when the row at this index already exists.
    ui_.treeInserted(index);
}

void TransferController::removeItem(std::size_t index) {
    // The window is told before the erasure, while the item and its subtree can still be read.
    ui_.treeRemoving(index);
    tree_.erase(tree_.begin() + static_cast<std::ptrdiff_t>(index),
                tree_.begin() + static_cast<std::ptrdiff_t>(subtreeEnd(index)));
}

void TransferController::scan() {
    tree_.clear();
    ui_.openProgress(texts::findingFiles);
    session_->beginList(startFolder_);
    const bool closed = run() == Wait::Closed;
    OpResult top = session_->result();
    if (closed || !top.ok) {
        ui_.closeProgress();
        ui_.treeReset();
        return;
    }
    ui_.setProgressFolder(folderText(startFolder_));
    if (!sweepPartialUploads(startFolder_, top.entries)) {
        ui_.closeProgress();
        ui_.treeReset();
        return;
    }
    bool stopped = false;
    auto lastPump = std::chrono::steady_clock::now();
    // Events are let through every few milliseconds rather than after every
    // entry, so that a folder of 100,000 entries does not take a minute.
    auto timeToPump = [&] {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastPump < std::chrono::milliseconds(20)) return false;
        lastPump = now;
        return true;
    };
    auto itemOf = [&](RemoteEntry& listed, const RemoteFolder& folder, int level) {
        TreeItem item;
        item.id = nextId_++;
        item.level = level;
        item.entry.name = std::move(listed.name);
        item.entry.kind = listed.kind;
        item.entry.folder = folder;
        item.entry.size = listed.size;
        item.entry.link = listed.link;
        item.entry.unique = std::move(listed.unique);
        item.entry.linkTarget = std::move(listed.linkTarget);
        return item;
    };
    for (auto& listed : top.entries) {
        if (timeToPump()) {
            ui_.setProgressValue(static_cast<int>(std::min<std::size_t>(tree_.size(), 100)));
            ui_.setProgressName(listed.name);
            if (!ui_.pump()) {
                stopped = true;
                break;
            }
        }
        tree_.push_back(itemOf(listed, startFolder_, 0));
    }
    ui_.setProgressValue(0);
    std::uint64_t total = tree_.size();
    // Each item's parent, for the loop check.
    std::unordered_map<std::uint64_t, std::uint64_t> parentOf;
    std::unordered_map<std::uint64_t, std::string> uniqueOf;
    for (std::size_t i = 0; i < tree_.size() && !stopped; ++i) {
        // The window is brought up to date a few dozen times a second, not for
        // every folder: repainting it would cost more than listing the folder.
        const bool show = timeToPump();
        if (show) {
            ui_.setProgressValue(texts::progressValue(i, total));
            if (!ui_.pump()) break;
        }
        const TreeItem& item = tree_[i];
        if (!isAddressableRemoteName(item.entry.name) || item.level + 1 >= maxDepth) continue;
        RemoteFolder child;
        if (item.entry.link) {
            // A link is followed to a folder inside the start folder that is
            // not the link's own folder or one above it.
            const auto target = resolveLinkTarget(item.entry.folder, item.entry.linkTarget);
            if (!target || !isWithin(*target, startFolder_) || isWithin(item.entry.folder, *target)) continue;
            child = *target;
        } else if (item.entry.kind == remoteFolder) {
            // A folder the server marks as one of its own ancestors (MLSD's
            // "unique" fact, links followed by the server) is not listed again.
            if (!item.entry.unique.empty()) {
                bool loop = false;
                for (auto up = parentOf.find(item.id); up != parentOf.end() && !loop; up = parentOf.find(up->second)) {
                    const auto seen = uniqueOf.find(up->second);
                    loop = seen != uniqueOf.end() && seen->second == item.entry.unique;
                }
                if (loop) continue;
                uniqueOf[item.id] = item.entry.unique;
            }
            child = childFolder(item.entry.folder, item.entry.name);
        } else {
            continue;
        }
        if (show) ui_.setProgressFolder(locationText(item.entry.folder, item.entry.name));
        const std::uint64_t parent = item.id;
        const int level = item.level + 1;
        session_->beginList(child);
        if (run() == Wait::Closed) break;
        OpResult listing = session_->result();
        // A link whose target cannot be listed is a link to a file (or to nothing).
        if (!listing.ok) continue;
        if (!sweepPartialUploads(child, listing.entries)) break;
        if (tree_[i].entry.link) {
            tree_[i].entry.kind = remoteFolder;
            tree_[i].entry.target = child;
        }
        changeFolder(child);
        std::vector<TreeItem> children;
        children.reserve(listing.entries.size());
        for (auto& listed : listing.entries) {
            total += listed.kind == remoteFolder ? 2 : 1;
            children.push_back(itemOf(listed, child, level));
            parentOf[children.back().id] = parent;
        }
        if (show && !children.empty()) {
            ui_.setProgressName(children.back().entry.name);
            ui_.setProgressValue(texts::progressValue(i + 1, total));
        }
        tree_.insert(tree_.begin() + static_cast<std::ptrdiff_t>(i + 1), std::make_move_iterator(children.begin()),
                     std::make_move_iterator(children.end()));
    }
    ui_.closeProgress();
    ui_.treeReset();
}

bool TransferController::sweepPartialUploads(const RemoteFolder& folder, std::vector<RemoteEntry>& entries) {
    std::erase_if(entries, [](const RemoteEntry& entry) {
        return entry.kind == remoteFile && !entry.link && isPartialUploadName(entry.name);
    });
    // Servers that hide names starting with a dot do not list them: the record says where they are.
    for (const auto& name : partials_.leftIn(serverKey_, folder)) {
        session_->beginDeleteFile(folder, name);
        if (run() == Wait::Closed) return false;
        const OpResult r = session_->result();
        // Gone, or refused by the server (most likely gone already): no longer recorded.
        if (r.ok || r.failure == Failure::Refused || r.failure == Failure::BadName)
            partials_.remove(serverKey_, folder, name);
    }
    return true;
}

TransferController::Outcome TransferController::waitForTransfer(std::uint64_t size, const std::string& shownName) {
    ui_.openProgress(texts::movingFile);
    ui_.setProgressFolder(currentText_);
    ui_.setProgressName(shownName);
    ui_.setProgressValue(0);
    const Wait wait = run([&] { ui_.setProgressValue(texts::progressValue(session_->bytesMoved(), size)); });
    const OpResult r = session_->result();
    lastLeftover_ = r.leftover;
    if (wait == Wait::Done && !r.ok && r.started)
        ui_.message(texts::managerError, texts::transferFailed + shownName, Icon::Error, Buttons::Ok);
    ui_.closeProgress();
    if (wait == Wait::Closed) return Outcome::Failed;
    if (r.ok) return Outcome::Done;
    return r.started ? Outcome::Failed : Outcome::NotStarted;
}

void TransferController::download() {
    const std::string chosen = ui_.chooseFolder(texts::downloadTo, localFolder_);
    if (chosen.empty()) return;
    localFolder_ = withSlash(chosen);
    // Checked folders are only unchecked; the checked files all go into the one folder.
    std::vector<std::uint64_t> files;
    std::map<std::string, std::vector<std::string>> byName;
    for (std::size_t i = 0; i < tree_.size(); ++i) {
        TreeItem& item = tree_[i];
        if (!item.checked) continue;
        if (item.entry.kind == remoteFolder) {
            item.checked = false;
            ui_.treeChanged(i);
            continue;
        }
        files.push_back(item.id);
        byName[item.entry.name].push_back(locationText(item.entry.folder, item.entry.name));
    }
    // Two files of one name would end as one local file.
    std::vector<std::string> clashes;
    for (const auto& [name, paths] : byName)
        if (paths.size() > 1) clashes.insert(clashes.end(), paths.begin(), paths.end());
    if (!clashes.empty()) {
        ui_.message(texts::manager, texts::sameLocalName(localFolder_, clashes), Icon::Error, Buttons::Ok);
        return;
    }
    std::set<std::uint64_t> present;
    std::vector<std::string> presentNames;
    for (std::uint64_t id : files) {
        const std::string& name = tree_[static_cast<std::size_t>(indexOf(id))].entry.name;
        struct stat st {};
        if (::lstat((localFolder_ + name).c_str(), &st) != 0) continue;
        present.insert(id);
        presentNames.push_back(name);
    }
    bool replaceAll = false;
    if (present.size() > 1) {
        const Reply answer =
            ui_.message(texts::manager, texts::replaceLocalFilesQuestion(present.size(), localFolder_, presentNames),
                        Icon::Question, Buttons::YesNoCancel);
        if (answer == Reply::Cancel) return;
        replaceAll = answer == Reply::Yes;
    }
    bool failed = false;
    bool haveFolder = false;
    for (std::uint64_t id : files) {
        const std::size_t i = static_cast<std::size_t>(indexOf(id));
        const FtpEntry entry = tree_[i].entry;
        const std::string target = localFolder_ + entry.name;
        const bool replace = present.count(id) > 0;
        if (replace && !replaceAll) {
            const Reply answer = ui_.message(texts::manager, texts::replaceLocalFileQuestion(target), Icon::Question,
                                             Buttons::YesNoCancel);
            if (answer == Reply::Cancel) break;
            if (answer == Reply::No) {
                tree_[i].checked = false;
                ui_.treeChanged(i);
                continue;
            }
        }
        if (!haveFolder || entry.folder != current_) {
            haveFolder = true;
            changeFolder(entry.folder);
        }
        // A file that did not exist when asked is not replaced should one come meanwhile.
        session_->beginDownload(entry.folder, entry.name, localFolder_, replace);
        const Outcome outcome = waitForTransfer(entry.size, target);
        // Done or not, the item is no longer armed; a failure shows on it.
        tree_[i].checked = false;
        tree_[i].failed = outcome != Outcome::Done;
        ui_.treeChanged(i);
        if (outcome == Outcome::Done) continue;
        failed = true;
        if (outcome == Outcome::Failed) break;
    }
    if (failed) ui_.message(texts::manager, texts::someNotDownloaded, Icon::None, Buttons::Ok);
}

bool TransferController::isKnownRemoteFile(const std::string& name, const RemoteFolder& folder) const {
    return std::any_of(tree_.begin(), tree_.end(),
                       [&](const TreeItem& item) { return item.entry.name == name && item.entry.folder == folder; });
}

void TransferController::upload(int selected) {
    if (selected < 0 || static_cast<std::size_t>(selected) >= tree_.size()) {
        ui_.message(texts::manager, texts::selectDestination, Icon::None, Buttons::Ok);
        return;
    }
    const std::size_t d = static_cast<std::size_t>(selected);
    RemoteFolder target = tree_[d].entry.folder;
    int level = tree_[d].level;
    if (tree_[d].entry.kind == remoteFolder) {
        target = insideOf(tree_[d].entry);
        ++level;
    }
    changeFolder(target);
    const Reply answer = ui_.message(texts::manager, texts::uploadQuestion(queue_.size(), currentText_), Icon::None,
                                     Buttons::YesNoCancel);
    if (answer != Reply::Cancel) {
        for (std::size_t k = queue_.size(); k-- > 0;) {
            const FtpEntry local = queue_[k];
            const std::string name = answer == Reply::Yes ? common::ascii::toLower(local.name) : local.name;
            const std::uint64_t size = localFileSize(local.localPath);
            // Recorded before the first byte, so that even a program that is
            // killed meanwhile leaves its partial file known.
            const std::string partial = partialUploadName(random_());
            partials_.add({static_cast<long>(::getpid()), serverKey_, target, partial});
            session_->beginUpload(local.localPath, target, name, partial);
            const Outcome outcome = waitForTransfer(size, name);
            if (lastLeftover_.empty()) partials_.remove(serverKey_, target, partial);
            if (outcome == Outcome::Failed) break;
            if (outcome == Outcome::NotStarted) continue;
            queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(k));
            ui_.queueChanged();
            if (!isKnownRemoteFile(name, target)) {
                TreeItem item;
                item.level = level;
                item.entry.name = name;
                item.entry.kind = remoteFile;
                item.entry.folder = target;
                item.entry.size = size;
                insertItem(d + 1, std::move(item));
            }
        }
    }
    if (!queue_.empty()) ui_.message(texts::manager, texts::someNotUploaded, Icon::None, Buttons::Ok);
}

void TransferController::deleteChecked() {
    // A checked folder whose direct contents are not all checked asks first.
    // A link goes alone: what it shows belongs to the folder it points to.
    for (std::size_t i = 0; i < tree_.size(); ++i) {
        if (!tree_[i].checked || tree_[i].entry.kind != remoteFolder || tree_[i].entry.link) continue;
        const int depth = tree_[i].level;
        bool yes = false;
        for (std::size_t j = i + 1; j < tree_.size() && tree_[j].level > depth; ++j) {
            if (tree_[j].level != depth + 1 || tree_[j].checked) continue;
            if (!yes) {
                const Reply answer =
                    ui_.message(texts::manager,
                                texts::deleteFolderQuestion(locationText(tree_[i].entry.folder, tree_[i].entry.name)),
                                Icon::Error, Buttons::YesNoCancel);
                if (answer == Reply::Cancel) return;
                if (answer == Reply::No) {
                    tree_[i].checked = false;
                    ui_.treeChanged(i);
                    break;
                }
                yes = true;
            }
            tree_[j].checked = true;
            ui_.treeChanged(j);
        }
    }
    // Checked items may lie in collapsed branches or stay from earlier work:
    // what goes is shown before anything is deleted.
    std::uint64_t files = 0, folders = 0;
    std::vector<std::string> paths;
    for (const auto& item : tree_) {
        if (!item.checked) continue;
        ++(item.entry.kind == remoteFolder ? folders : files);
        paths.push_back(locationText(item.entry.folder, item.entry.name));
    }
    if (paths.empty()) return;
    const std::uint64_t count = paths.size();
    if (ui_.message(texts::manager, texts::deleteQuestion(files, folders, paths), Icon::Question, Buttons::YesNo) !=
        Reply::Yes)
        return;
    ui_.openProgress(texts::deletingFile);
    std::uint64_t done = 0;
    bool haveFolder = false;
    // Backwards, so that a folder's contents go before the folder.
    for (std::size_t i = tree_.size(); i-- > 0;) {
        if (i >= tree_.size() || !tree_[i].checked) continue;
        const FtpEntry entry = tree_[i].entry;
        ui_.setProgressName(entry.name);
        ui_.setProgressValue(texts::progressValue(done++, count));
        if (!ui_.pump()) break;
        // A link to a folder is removed as a file is; the folder stays.
        const bool file = entry.kind != remoteFolder || entry.link;
        if (!haveFolder || entry.folder != current_) {
            haveFolder = true;
            changeFolder(entry.folder);
            if (file) ui_.setProgressFolder(currentText_);
        }
        if (file)
            session_->beginDeleteFile(entry.folder, entry.name);
        else
            session_->beginDeleteFolder(entry.folder, entry.name);
        if (run() == Wait::Closed) break;
        if (session_->result().ok) {
            removeItem(i);
        } else {
            ui_.message(texts::manager,
                        file ? texts::cannotDeleteFile(entry.name, currentText_)
                             : texts::cannotDeleteFolder(entry.name, currentText_),
                        Icon::Error, Buttons::Ok);
        }
    }
    ui_.closeProgress();
}

void TransferController::addFolder(int selected) {
    if (selected < 0 || static_cast<std::size_t>(selected) >= tree_.size()) return;
    const std::size_t o = static_cast<std::size_t>(selected);
    const TreeItem item = tree_[o];
    const bool isFolder = item.entry.kind == remoteFolder;
    // Paths as the server writes them: "/a/b/" is the folder b in a.
    const std::string parent = withSlash(folderText(item.entry.folder));
    const std::string inside = parent + item.entry.name + "/";
    const auto answer = ui_.input(texts::manager, texts::confirmDirectory, isFolder ? inside : parent);
    if (!answer || answer->empty()) return;
    const auto cut = answer->rfind('/');
    const std::string prefix = cut == std::string::npos ? std::string() : answer->substr(0, cut + 1);
    const std::string name = cut == std::string::npos ? *answer : answer->substr(cut + 1);
    RemoteFolder where;
    std::size_t index = 0;
    int level = 0;
    if (prefix == parent) {
        where = item.entry.folder;
        level = item.level;
        index = subtreeEnd(o);
    } else if (prefix == inside) {
        if (!isFolder) {
            ui_.message(texts::managerError, texts::invalidDirectory, Icon::Error, Buttons::Ok);
            return;
        }
        where = insideOf(item.entry);
        level = item.level + 1;
        index = o + 1;
    } else {
        return;
    }
    changeFolder(where);
    session_->beginMakeFolder(where, name);
    run();
    if (!session_->result().ok) {
        ui_.message(texts::managerError, texts::cannotCreateDirectory, Icon::Error, Buttons::Ok);
        return;
    }
    TreeItem created;
    created.level = level;
    created.entry.name = name;
    created.entry.kind = remoteFolder;
    created.entry.folder = where;
    insertItem(index, std::move(created));
}

void TransferController::rename(int selected) {
    if (selected < 0 || static_cast<std::size_t>(selected) >= tree_.size()) return;
    const std::uint64_t id = tree_[static_cast<std::size_t>(selected)].id;
    const FtpEntry entry = tree_[static_cast<std::size_t>(selected)].entry;
    const auto answer = ui_.input(texts::manager, texts::renameTo, entry.name);
    if (!answer || answer->empty()) return;
    // The server would put the renamed item in place of one of that name
    // without a word: a file only when the user says so, a folder never.
    std::uint64_t replaced = 0;
    for (const TreeItem& other : tree_) {
        if (other.id == id || other.entry.name != *answer || other.entry.folder != entry.folder) continue;
        const std::string folder = folderText(entry.folder);
        if (other.entry.kind == remoteFolder || entry.kind == remoteFolder) {
            ui_.message(texts::managerError, texts::nameInUse(*answer, folder, other.entry.kind == remoteFolder),
                        Icon::Error, Buttons::Ok);
            return;
        }
        if (ui_.message(texts::manager, texts::renameReplaceQuestion(*answer, folder), Icon::Question,
                        Buttons::YesNo) != Reply::Yes)
            return;
        replaced = other.id;
        break;
    }
    changeFolder(entry.folder);
    session_->beginRename(entry.folder, entry.name, *answer);
    run();
    if (!session_->result().ok) {
        ui_.message(texts::managerError, texts::cannotRename + *answer, Icon::Error, Buttons::Ok);
        return;
    }
    if (replaced) removeItem(static_cast<std::size_t>(indexOf(replaced)));
    const std::size_t i = static_cast<std::size_t>(indexOf(id));
    tree_[i].entry.name = *answer;
    // The items inside a renamed folder now live under the new name.
    const RemoteFolder oldInside = childFolder(entry.folder, entry.name);
    const std::size_t step = entry.folder.size();
    for (std::size_t j = i + 1; j < subtreeEnd(i); ++j) {
        RemoteFolder& folder = tree_[j].entry.folder;
        if (folder.size() > step && std::equal(oldInside.begin(), oldInside.end(), folder.begin()))
            folder[step] = *answer;
    }
    ui_.treeChanged(i);
}

// Needs a public address in the account and a selected file; for anything else it does nothing.
void TransferController::view(int selected) {
    if (account_.access.empty() || selected < 0 || static_cast<std::size_t>(selected) >= tree_.size()) return;
    const FtpEntry& entry = tree_[selected].entry;
    if (entry.kind != remoteFile) return;
    ui_.openAddress(publicAddress(account_.access, startFolder_, entry.folder, entry.name));
}

// Shows the tail of the item's folder, its last 20 bytes, without the item's own name.
void TransferController::selectTreeItem(int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < tree_.size())
        ui_.showPath(lastCharacters(folderText(tree_[index].entry.folder), 20));
}

void TransferController::selectQueueItem(int row) {
    if (row >= 0 && static_cast<std::size_t>(row) < queue_.size())
        ui_.showPath(lastCharacters(queue_[row].localPath, 20));
}

// Queues the chosen files without checking for duplicates. The folder of the last one becomes
// localFolder_, which is where the next file choice or download starts.
void TransferController::addFiles() {
    const auto files = ui_.chooseFiles(texts::chooseUploadFiles, localFolder_ + "*.html", texts::uploadFilters);
    for (const auto& path : files) {
        const auto slash = path.rfind('/');
        FtpEntry entry;
        entry.kind = localFile;
        entry.localPath = path;
        entry.name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (slash != std::string::npos) localFolder_ = path.substr(0, slash + 1);
        queue_.push_back(std::move(entry));
    }
    if (!files.empty()) ui_.queueChanged();
    ui_.showPath(lastCharacters(localFolder_, 20));
}

void TransferController::removeQueued(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= queue_.size()) return;
    queue_.erase(queue_.begin() + row);
    ui_.queueChanged();
}

void TransferController::resetQueue() {
    queue_.clear();
    ui_.queueChanged();
}

// Reports only rows whose tick really changes, which spares the window needless updates in a large
// tree.
void TransferController::uncheckAll() {
    for (std::size_t i = 0; i < tree_.size(); ++i) {
        if (!tree_[i].checked) continue;
        tree_[i].checked = false;
        ui_.treeChanged(i);
    }
}

}  // namespace ftp
