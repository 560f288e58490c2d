// SPDX-License-Identifier: GPL-3.0-or-later
// The FTP connection of the transfer window: libcurl on a worker thread, one
// easy handle kept logged in for the session's life.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "ftp/CurlSession.h"

struct x509_store_ctx_st;  // OpenSSL's X509_STORE_CTX

namespace ftp {

class CurlFtpSession final : public CurlSession {
public:
    explicit CurlFtpSession(SessionSettings settings);
    ~CurlFtpSession() override;

    void beginConnect() override;
    void beginList(const RemoteFolder& folder) override;
    // With MLST, the files of a folder are asked about in one request.
    void beginStatFiles(const RemoteFolder& folder, const std::vector<std::string>& names) override;
    std::string certificateFingerprint() const override;

    // Whether listings use MLSD (the server offered it after login).
    bool usesMlsd() const { return mlsd_.load(); }

private:
    std::string folderUrl(const RemoteFolder& folder) const override;
    void protocolOptions() override;
    Failure protocolFailure(CURLcode code, bool connecting) const override;
    bool retryOnce(const OpResult& r) override;
    // Whether TLS must be used: a remembered certificate or an "ftps://" link.
    bool encryptionRequired() const;
    std::vector<std::string> renameCommands(const std::string& from, const std::string& to) const override;
    std::string commandFor(Verb verb, const std::string& path) const override;
    std::string setTimeCommand(const std::string& path, std::int64_t modified) const override;
    FileFacts uploadedFacts(const RemoteFolder& folder, const std::string& name, std::optional<std::int64_t> modified,
                            std::uint64_t size, bool& timeSet) override;

    static int verify(int preverified, ::x509_store_ctx_st* store);
    static CURLcode sslContext(CURL*, void* context, void* self);
    static std::size_t header(char* data, std::size_t, std::size_t size, void* self);
    static std::size_t keepLines(char* data, std::size_t, std::size_t size, void* self);

    std::atomic<bool> mlsd_{false};
    std::atomic<bool> mlst_{false};
    std::vector<std::string> replyLines_;  // every line the server sent during the request
    mutable std::mutex fingerprintMutex_;
    std::string fingerprint_;  // of the certificate shown last
    bool fingerprintMismatch_ = false;
    // TLS stays at version 1.2 unless the server speaks only a later one: a
    // TLS 1.3 session is not always resumable by the next data connection,
    // which servers that require resumption (vsftpd by default) then refuse.
    bool tls12_ = true;
    // The next request opens a connection of its own.
    bool freshConnection_ = false;
    bool loggedIn_ = false;  // the server accepted the login (seen at connect)
    // The FEAT reply, gathered from everything the server says at login.
    bool inFeatures_ = false;
    std::string features_;
};

}  // namespace ftp
