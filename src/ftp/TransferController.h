// SPDX-License-Identifier: GPL-3.0-or-later
// What the buttons of the file transfer window do: the remote tree, the upload
// queue and every operation on them, over one background session. The window
// shows the results and answers through TransferUi.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ftp/AccountSession.h"
#include "ftp/FtpAccounts.h"
#include "ftp/PartialUploads.h"
#include "ftp/RemoteSession.h"

namespace ftp {

struct FtpEntry {
    std::string name;
    std::int32_t kind = remoteFile;
    RemoteFolder folder;    // kinds 1 and 2: the remote folder holding it
    std::string localPath;  // kind 4: the full local path
    std::uint64_t size = 0;
    bool link = false;
    std::string unique;      // MLSD's "unique" fact
    std::string linkTarget;  // a link's target as the listing gives it
    // A link followed to a folder: that folder, where its entries live.
    RemoteFolder target;
};

// The remote folder that holds a folder item's entries.
RemoteFolder insideOf(const FtpEntry& entry);

struct TreeItem {
    std::uint64_t id = 0;  // stays with the item while indices shift
    FtpEntry entry;
    int level = 0;
    bool checked = false;
    // Its last download failed: it is shown so, and no longer checked.
    bool failed = false;
};

class TransferUi : public ConnectUi {
public:
    virtual std::optional<std::string> input(const std::string& title, const std::string& prompt,
                                             const std::string& preset) = 0;
    virtual std::vector<std::string> chooseFiles(const std::string& title, const std::string& startName,
                                                 const std::string& filters) = 0;
    virtual std::string chooseFolder(const std::string& title, const std::string& start) = 0;
    virtual void openAddress(const std::string& address) = 0;

    // The progress window (opened, named and waited on as ConnectUi says).
    virtual void setProgressValue(int value) = 0;
    // Lets waiting events run; false once the progress window was asked to close.
    virtual bool pump() = 0;

    // The tree and the queue changed: the whole tree, one item inserted at
    // index, one item (with the items below it) about to go, one item's text or mark.
    virtual void treeReset() = 0;
    virtual void treeInserted(std::size_t index) = 0;
    virtual void treeRemoving(std::size_t index) = 0;
    virtual void treeChanged(std::size_t index) = 0;
    virtual void queueChanged() = 0;
    virtual void showPath(const std::string& text) = 0;
};

class TransferController {
public:
    TransferController(TransferUi& ui, SelectedAccount account, std::string settingsPath, std::string programFolder,
                       SessionFactory factory);
    ~TransferController();

    // Logs in, asking about an unverified certificate, with the progress
    // window open; false after the connection message, or at once and without
    // one when the progress window was closed (the window then closes).
    bool connect();
    void scan();

    const std::vector<TreeItem>& tree() const { return tree_; }
    const std::vector<FtpEntry>& queue() const { return queue_; }
    int indexOf(std::uint64_t id) const;
    void setChecked(std::size_t index, bool checked);
    const RemoteFolder& startFolder() const { return startFolder_; }
    const std::string& localFolder() const { return localFolder_; }
    const std::string& currentFolderText() const { return currentText_; }

    void selectTreeItem(int index);
    void selectQueueItem(int row);
    void addFiles();
    void removeQueued(int row);
    void resetQueue();
    void uncheckAll();
    void download();
    void upload(int selected);
    void deleteChecked();
    void addFolder(int selected);
    void rename(int selected);
    void view(int selected);

    // Deeper folders than this are not listed: a server whose tree never ends
    // (through links it does not show as links) cannot keep the scan going.
    static constexpr int maxDepth = 64;

private:
    enum class Wait { Done, Closed };
    Wait run(const std::function<void()>& onTick = {});
    enum class Outcome { Done, Failed, NotStarted };
    Outcome waitForTransfer(std::uint64_t size, const std::string& shownName);
    void changeFolder(const RemoteFolder& folder);
    bool isKnownRemoteFile(const std::string& name, const RemoteFolder& folder) const;
    // Takes our partial upload files out of a folder's listing and deletes the
    // ones uploads left behind there; false when the scan was stopped meanwhile.
    bool sweepPartialUploads(const RemoteFolder& folder, std::vector<RemoteEntry>& entries);
    void insertItem(std::size_t index, TreeItem item);
    void removeItem(std::size_t index);
    std::size_t subtreeEnd(std::size_t index) const;

    TransferUi& ui_;
    SelectedAccount account_;
    std::string settingsPath_;
    SessionFactory factory_;
    std::unique_ptr<RemoteSession> session_;
    std::vector<TreeItem> tree_;
    std::vector<FtpEntry> queue_;
    std::uint64_t nextId_ = 1;
    RemoteFolder startFolder_;
    RemoteFolder current_;
    std::string currentText_ = "/";
    std::string localFolder_;
    std::string lastLeftover_;  // of the last transfer waited for
    PartialUploads partials_;
    std::string serverKey_;  // the account and server, as the partial uploads name them
    std::mt19937_64 random_{std::random_device{}()};
};

}  // namespace ftp
