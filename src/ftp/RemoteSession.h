// SPDX-License-Identifier: GPL-3.0-or-later
// One logged-in connection to a file server whose operations run in the
// background: the transfer window starts one, polls it and may abort it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ftp/FtpLink.h"
#include "ftp/FtpListing.h"
#include "ftp/KnownHosts.h"
#include "ftp/RemotePath.h"

namespace ftp {

struct SessionSettings {
    ServerLink server;
    std::string user;
    std::string password;  // as sent: "-" already turned into ""
    // The fingerprint the user trusted for this server; when set, only a
    // certificate with exactly this fingerprint is accepted.
    std::string trustedFingerprint;
    // FTP: the server encrypted an earlier connection (with a certificate that
    // verified, or one the user trusted); it must go on doing so.
    bool encryptedBefore = false;
    // SFTP: the known_hosts files a server's key is looked up in (read, never
    // written), a key the user has just accepted for this server, and the ways
    // in tried after the password: the SSH agent, then each key file in turn.
    std::vector<std::string> knownHostsFiles;
    HostKey acceptedHostKey;
    bool useAgent = false;
    std::vector<std::string> identityFiles;
    int connectTimeoutSeconds = 20;
    // No byte moved, or no reply, for this long ends an operation; a failed
    // upload's clean-up fits within the same time.
    int idleTimeoutSeconds = 60;
    std::size_t maxListingEntries = 1000000;
};

enum class Failure {
    None,
    Connect,               // no connection, the login refused, or the link unusable
    CertificateUntrusted,  // the server's certificate did not verify; see certificateFingerprint()
    CertificateChanged,    // it differs from the one remembered for this server
    // FTP: the server must encrypt (it encrypted before, its certificate is
    // remembered, or the link is "ftps://") but no longer offers it; nothing
    // was sent after the greeting.
    EncryptionMissing,
    // FTP: it encrypts the connection but refuses to encrypt the files (PROT P);
    // the login went encrypted, no file was moved.
    DataEncryptionMissing,
    HostKeyUnknown,  // SFTP: no known_hosts file knows the server's key; see hostKey()
    HostKeyChanged,  // SFTP: the key differs from the one known for the server (or is revoked)
    Timeout,         // no connection or no data within the time limits
    Aborted,
    Refused,   // the server answered the command with an error
    Transfer,  // the connection broke or the data could not be moved
    Local,     // a local file could not be read or written
    BadName,   // a name that cannot be used as one path step
    ListingTooLong,
};

// What the server tells of one file: whether it is there, its size and its
// modification time (seconds since 1970 in UTC); -1 for what it does not tell.
struct FileFacts {
    bool present = false;
    std::int64_t size = -1;
    std::int64_t modified = -1;
    bool operator==(const FileFacts&) const = default;
};

struct OpResult {
    bool ok = false;
    Failure failure = Failure::None;
    // False when the operation failed before any byte was asked for (a local
    // file that cannot be read, a name refused): "the transfer did not start".
    bool started = true;
    long serverCode = 0;
    std::vector<RemoteEntry> entries;  // for listings
    // A failed upload whose partial file could not be removed in time: its
    // name in the upload's folder.
    std::string leftover;
    // beginStatFiles: one for each name asked about, in order; an upload with
    // a time: the uploaded file's, as the server reports it.
    std::vector<FileFacts> facts;
    // An upload with a time: the server took the time.
    bool timeSet = false;
};

class RemoteSession {
public:
    virtual ~RemoteSession() = default;

    // Each begin... starts one operation in the background; call result() once
    // busy() is false. Only one operation runs at a time.
    virtual void beginConnect() = 0;
    virtual void beginList(const RemoteFolder& folder) = 0;
    // Receives folder/name into localFolder/name through a temporary file
    // renamed over the target only when complete. Unless replaceExisting, a
    // file that took the target's name meanwhile stays and the download
    // fails (Failure::Local).
    virtual void beginDownload(const RemoteFolder& folder, const std::string& name, const std::string& localFolder,
                               bool replaceExisting = true) = 0;
    // Sends a local file as folder/name through a partial file of its own
    // (partialName, or one the session chooses) that takes the name only once
    // complete; an aborted or failed upload leaves no partial file under that
    // name. A partial file it could not remove in time is named in the result.
    virtual void beginUpload(const std::string& localPath, const RemoteFolder& folder, const std::string& name,
                             const std::string& partialName = "") = 0;
    // As beginUpload, then gives the file the modification time `modified`
    // (seconds since 1970, UTC) where the server lets it (FTP's MFMT, SFTP's
    // mtime). A server that refuses the time does not fail the upload: the
    // result's timeSet tells, and facts holds what the server reports of the
    // file afterwards. Without a time none is asked for.
    virtual void beginUploadWithTime(const std::string& localPath, const RemoteFolder& folder, const std::string& name,
                                     const std::string& partialName, std::optional<std::int64_t> modified) = 0;
    // The facts of files in one folder, one after the other on the connection.
    // A missing file (or folder) is not a failure: its facts say it is absent.
    virtual void beginStatFiles(const RemoteFolder& folder, const std::vector<std::string>& names) = 0;
    virtual void beginDeleteFile(const RemoteFolder& folder, const std::string& name) = 0;
    virtual void beginDeleteFolder(const RemoteFolder& folder, const std::string& name) = 0;
    virtual void beginMakeFolder(const RemoteFolder& folder, const std::string& name) = 0;
    virtual void beginRename(const RemoteFolder& folder, const std::string& from, const std::string& to) = 0;

    virtual bool busy() const = 0;
    // Called on the session's own thread each time an operation has ended, so
    // that a waiting window need not poll for the end.
    virtual void setFinishedNotifier(std::function<void()> notify) = 0;
    // Bytes moved so far by the running transfer.
    virtual std::uint64_t bytesMoved() const = 0;
    // Stops the running operation; it then ends with Failure::Aborted.
    virtual void abort() = 0;
    // The finished operation's result; it is handed over once (a listing is moved out).
    virtual OpResult result() = 0;

    // After a connect: the folder the login put us in.
    virtual RemoteFolder startFolder() const = 0;
    // The SHA-256 fingerprint of the certificate the server showed last
    // ("AB:CD:..."), empty when it showed none.
    virtual std::string certificateFingerprint() const = 0;
    // SFTP: the host key the server showed last, empty when none.
    virtual HostKey hostKey() const { return {}; }
};

}  // namespace ftp
