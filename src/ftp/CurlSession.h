// SPDX-License-Identifier: GPL-3.0-or-later
// What the FTP and SFTP connections share: one libcurl easy handle on a worker
// thread, the callbacks that move file and listing bytes, downloads that reach
// their target only when complete and uploads that take their name only then.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ftp/RemoteSession.h"

namespace ftp {

// A list of strings for libcurl's quote options, freed with the object.
struct CurlList {
    curl_slist* list = nullptr;
    CurlList() = default;
    explicit CurlList(const std::vector<std::string>& items);
    CurlList(std::initializer_list<std::string> items) : CurlList(std::vector<std::string>(items)) {}
    ~CurlList();
    CurlList(const CurlList&) = delete;
    CurlList& operator=(const CurlList&) = delete;
};

class CurlSession : public RemoteSession {
public:
    ~CurlSession() override;
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    void beginDownload(const RemoteFolder& folder, const std::string& name, const std::string& localFolder,
                       bool replaceExisting = true) override;
    void beginUpload(const std::string& localPath, const RemoteFolder& folder, const std::string& name,
                     const std::string& partialName = "") override;
    void beginUploadWithTime(const std::string& localPath, const RemoteFolder& folder, const std::string& name,
                             const std::string& partialName, std::optional<std::int64_t> modified) override;
    void beginStatFiles(const RemoteFolder& folder, const std::vector<std::string>& names) override;
    void beginDeleteFile(const RemoteFolder& folder, const std::string& name) override;
    void beginDeleteFolder(const RemoteFolder& folder, const std::string& name) override;
    void beginMakeFolder(const RemoteFolder& folder, const std::string& name) override;
    void beginRename(const RemoteFolder& folder, const std::string& from, const std::string& to) override;

    bool busy() const override { return busy_.load(); }
    void setFinishedNotifier(std::function<void()> notify) override;
    std::uint64_t bytesMoved() const override { return bytes_.load(); }
    void abort() override { abort_.store(true); }
    OpResult result() override;
    RemoteFolder startFolder() const override;
    std::string certificateFingerprint() const override { return {}; }

protected:
    explicit CurlSession(SessionSettings settings);
    // Ends the worker. Each subclass calls it first in its destructor, so that
    // no operation still runs while the subclass's members go.
    void stopWorker();
    // Runs job on the worker; only one at a time (a second start is ignored).
    void start(std::function<OpResult()> job);

    // The address of a folder, ending in "/".
    virtual std::string folderUrl(const RemoteFolder& folder) const = 0;
    std::string fileUrl(const RemoteFolder& folder, const std::string& name) const;
    // The protocol's own options, set again after every reset of the handle.
    virtual void protocolOptions() = 0;
    // How a failure counts that the shared rules leave open (a refused
    // certificate or host key, a refused login).
    virtual Failure protocolFailure(CURLcode code, bool connecting) const;
    // Whether an operation that failed so should run once more, on a new
    // connection; it is asked once per operation.
    virtual bool retryOnce(const OpResult&) { return false; }
    // A name's full path as the server's commands take it.
    virtual std::string commandPath(const RemoteFolder& folder, const std::string& name) const;
    // The server's commands on a full path, and the ones that rename a file or folder.
    enum class Verb { DeleteFile, DeleteFolder, MakeFolder };
    virtual std::string commandFor(Verb verb, const std::string& path) const = 0;
    virtual std::vector<std::string> renameCommands(const std::string& from, const std::string& to) const = 0;
    // The command that gives the file at path the modification time (seconds since 1970, UTC).
    virtual std::string setTimeCommand(const std::string& path, std::int64_t modified) const = 0;
    // What the server reports of a file just uploaded of `size` bytes, after
    // the time was asked to be set (when given); timeSet tells whether it took.
    // The shared way asks the server for the file's facts.
    virtual FileFacts uploadedFacts(const RemoteFolder& folder, const std::string& name,
                                    std::optional<std::int64_t> modified, std::uint64_t size, bool& timeSet);
    // The facts of one file; false only when the connection failed (result in r).
    bool statFile(const RemoteFolder& folder, const std::string& name, FileFacts& facts, OpResult& r);
    // The last reply line of the server during an upload with a time (FTP only).
    const std::string& lastReply() const { return lastReply_; }
    // Runs the commands in order on the logged-in connection.
    OpResult command(const std::vector<std::string>& commands);

    // Resets the handle, which keeps its connection, and sets what every
    // request needs: the time to connect, and how long it may go without a
    // byte or a reply.
    void prepare(const std::string& url, std::chrono::milliseconds connectTimeout, std::chrono::milliseconds idle);
    void prepare(const std::string& url);
    // The idle limit of the request being prepared, for the protocol's own reply timeout.
    std::chrono::milliseconds requestIdle() const { return idleLimit_; }
    // The next request writes what it receives to fd, sends size bytes read
    // from fd, or hands a listing to parser.
    void receiveInto(int fd);
    void sendFrom(int fd, std::uint64_t size);
    void listInto(ListingParser& parser);
    void useLargeBuffers();
    // Runs the prepared request.
    OpResult perform(bool connecting = false);
    CURLcode lastCode() const { return lastCode_; }

    void setStartFolder(RemoteFolder folder);

    CURL* const curl_;
    const SessionSettings settings_;
    std::atomic<bool> abort_{false};

private:
    static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static std::size_t writeFile(char* data, std::size_t, std::size_t size, void* self);
    static std::size_t readFile(char* data, std::size_t, std::size_t size, void* self);
    static std::size_t writeListing(char* data, std::size_t, std::size_t size, void* self);
    void run();
    void runCommand(const RemoteFolder& folder, const std::string& name, Verb verb);
    static std::size_t keepReply(char* data, std::size_t, std::size_t size, void* self);
    static std::size_t discard(char* data, std::size_t, std::size_t size, void* self);
    // Sends a local file through a partial file renamed to name once complete,
    // running `after` (commands whose failure is ignored) once it has its name.
    // The file's size goes to sentSize.
    OpResult upload(const std::string& localPath, const RemoteFolder& folder, const std::string& name,
                    const std::string& partialName, const std::vector<std::string>& after, std::uint64_t& sentSize);

    std::thread worker_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::function<OpResult()> job_;
    std::function<void()> notify_;
    OpResult result_;
    bool stopping_ = false;
    std::atomic<bool> busy_{false};
    std::atomic<std::uint64_t> bytes_{0};
    RemoteFolder startFolder_;
    // State of the request being run, read by the callbacks.
    int fd_ = -1;
    ListingParser* parser_ = nullptr;
    bool listingTooLong_ = false;
    // When a byte last moved, for the idle limit; libcurl keeps none of its
    // own while SFTP commands and listings wait for the server.
    std::chrono::milliseconds idleLimit_{60000};
    std::uint64_t lastBytes_ = 0;
    std::chrono::steady_clock::time_point lastMove_;
    bool timedOut_ = false;
    CURLcode lastCode_ = CURLE_OK;
    std::string lastReply_;
};

// The session for a server link: SFTP for "sftp://", FTP otherwise.
std::unique_ptr<RemoteSession> openCurlSession(const SessionSettings& settings);

// The full remote path of a name in a folder: "/a/b/name".
std::string remotePath(const RemoteFolder& folder, const std::string& name);
bool isAddressableFolder(const RemoteFolder& folder);
// A result for an operation refused before anything was sent.
OpResult notStarted(Failure failure);

}  // namespace ftp
