// The FTP connection of the transfer window: libcurl on a worker thread, one
// easy handle kept logged in for the session's life.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ftp/FtpLink.h"
#include "ftp/RemoteSession.h"

namespace ftp {

class CurlFtpSession final : public RemoteSession {
public:
    explicit CurlFtpSession(SessionSettings settings);
    ~CurlFtpSession() override;
    CurlFtpSession(const CurlFtpSession&) = delete;
    CurlFtpSession& operator=(const CurlFtpSession&) = delete;

    void beginConnect() override;
    void beginList(const RemoteFolder& folder) override;
    void beginDownload(const RemoteFolder& folder, const std::string& name, const std::string& localFolder) override;
    void beginUpload(const std::string& localPath, const RemoteFolder& folder, const std::string& name) override;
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
    std::string certificateFingerprint() const override;

    // Whether listings use MLSD (the server offered it after login).
    bool usesMlsd() const { return mlsd_.load(); }

    struct Handle;  // the worker's libcurl state

private:
    void start(std::function<OpResult(Handle&)> job);
    void run();

    SessionSettings settings_;
    std::unique_ptr<Handle> handle_;
    std::thread worker_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::function<OpResult(Handle&)> job_;
    std::function<void()> notify_;
    OpResult result_;
    bool stopping_ = false;
    std::atomic<bool> busy_{false};
    std::atomic<bool> abort_{false};
    std::atomic<std::uint64_t> bytes_{0};
    std::atomic<bool> mlsd_{false};
    RemoteFolder startFolder_;
    std::string fingerprint_;
};

}  // namespace ftp
