// SPDX-License-Identifier: GPL-3.0-or-later
// The SFTP connection of the transfer window: libcurl over libssh2 on a worker
// thread, the host key checked before any login is sent.
#include "ftp/CurlSftpSession.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <ctime>

#include "common/SafeFile.h"

namespace ftp {

namespace {

// A path as libcurl's SFTP commands take it: in double quotes, with quotes and
// backslashes escaped.
std::string quoted(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The key types a server is asked for, best first. Not RSA: libcurl would ask
// for it by names that libssh2 1.10 garbles (overlapping copies) as it drops
// the ones it lacks, and for its SHA-1 form that current servers refuse.
constexpr std::array<const char*, 4> preferredKeyTypes = {"ssh-ed25519", "ecdsa-sha2-nistp256", "ecdsa-sha2-nistp384",
                                                          "ecdsa-sha2-nistp521"};

bool isRegularFile(const std::string& path) { return common::safefile::regularFileSize(path).has_value(); }

}  // namespace

CurlSftpSession::CurlSftpSession(SessionSettings settings) : CurlSession(std::move(settings)) {}

CurlSftpSession::~CurlSftpSession() {
    stopWorker();
    if (preferenceFd_ >= 0) ::close(preferenceFd_);
}

int CurlSftpSession::checkHostKey(void* userdata, int, const char* key, std::size_t length) {
    auto* self = static_cast<CurlSftpSession*>(userdata);
    const HostKey shown{std::string(key, length)};
    const ServerLink& server = self->settings_.server;
    const HostKeyStatus status = !self->settings_.acceptedHostKey.empty() && shown == self->settings_.acceptedHostKey
                                     ? HostKeyStatus::Known
                                     : lookUpHostKey(self->knownHosts_, server.host, server.port, shown);
    self->keySeen_ = true;
    {
        std::lock_guard lock(self->keyMutex_);
        self->shownKey_ = shown;
        self->keyStatus_ = status;
    }
    // Anything but a known key ends the connection here, before the login.
    return status == HostKeyStatus::Known ? CURLKHMATCH_OK : CURLKHMATCH_MISMATCH;
}

HostKey CurlSftpSession::hostKey() const {
    std::lock_guard lock(keyMutex_);
    return shownKey_;
}

std::string CurlSftpSession::folderUrl(const RemoteFolder& folder) const {
    std::string url = settings_.server.baseUrl() + "/";
    if (!folder.empty() && folder.front() == "~") url += "/";
    for (const auto& step : folder) url += escapePathStep(step) + "/";
    return url;
}

void CurlSftpSession::protocolOptions() {
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "sftp");
    curl_easy_setopt(curl_, CURLOPT_SSH_AUTH_TYPES, login_.methods);
    if (!login_.keyFile.empty()) curl_easy_setopt(curl_, CURLOPT_SSH_PRIVATE_KEYFILE, login_.keyFile.c_str());
    // Only read to pick the key type; the callback alone decides on the key.
    if (!preferencePath_.empty()) curl_easy_setopt(curl_, CURLOPT_SSH_KNOWNHOSTS, preferencePath_.c_str());
    curl_easy_setopt(curl_, CURLOPT_SSH_HOSTKEYFUNCTION, &CurlSftpSession::checkHostKey);
    curl_easy_setopt(curl_, CURLOPT_SSH_HOSTKEYDATA, this);
}

Failure CurlSftpSession::protocolFailure(CURLcode code, bool connecting) const {
    switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION: {
        if (!keySeen_) return Failure::Connect;
        std::lock_guard lock(keyMutex_);
        return keyStatus_ == HostKeyStatus::Unknown ? Failure::HostKeyUnknown : Failure::HostKeyChanged;
    }
    case CURLE_SSH:
        return connecting ? Failure::Connect : Failure::Refused;
    default:
        return CurlSession::protocolFailure(code, connecting);
    }
}

// libcurl reads a path that starts with "/~/" as one below the login folder;
// a folder really named "~" at the top is reached as "//~/".
std::string CurlSftpSession::commandPath(const RemoteFolder& folder, const std::string& name) const {
    std::string path = remotePath(folder, name);
    if (!folder.empty() && folder.front() == "~") path.insert(0, "/");
    return path;
}

std::vector<std::string> CurlSftpSession::renameCommands(const std::string& from, const std::string& to) const {
    return {"rename " + quoted(from) + " " + quoted(to)};
}

std::string CurlSftpSession::commandFor(Verb verb, const std::string& path) const {
    return (verb == Verb::DeleteFile ? "rm " : verb == Verb::DeleteFolder ? "rmdir " : "mkdir ") + quoted(path);
}

// libcurl reads the date of its mtime command as HTTP dates are written.
std::string CurlSftpSession::setTimeCommand(const std::string& path, std::int64_t modified) const {
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const time_t t = static_cast<time_t>(modified);
    struct tm parts {};
    ::gmtime_r(&t, &parts);
    char date[64];
    std::snprintf(date, sizeof date, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[parts.tm_wday % 7], parts.tm_mday,
                  months[parts.tm_mon % 12], parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return "mtime " + quoted(date) + " " + quoted(path);
}

// Asks the server for a key of a type the known_hosts files list for it, as
// ssh does: a server with several keys would otherwise show the one libssh2
// likes best, which the user may never have seen.
void CurlSftpSession::preferKnownKeyType() {
    if (preferenceFd_ >= 0) ::close(preferenceFd_);
    preferenceFd_ = -1;
    preferencePath_.clear();
    const ServerLink& server = settings_.server;
    const auto known = knownHostKeys(knownHosts_, server.host, server.port);
    for (const char* type : preferredKeyTypes) {
        for (const auto& key : known) {
            if (key.type() != type) continue;
            preferenceFd_ = ::memfd_create("orvel-known-host", MFD_CLOEXEC);
            if (preferenceFd_ < 0) return;
            const std::string line = knownHostsLine(server.host, server.port, key) + "\n";
            if (::write(preferenceFd_, line.data(), line.size()) == static_cast<ssize_t>(line.size()))
                preferencePath_ = "/proc/self/fd/" + std::to_string(preferenceFd_);
            return;
        }
    }
}

OpResult CurlSftpSession::logIn(const Login& login) {
    login_ = login;
    for (;;) {
        keySeen_ = false;
        prepare(settings_.server.baseUrl() + "/~/");
        curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
        OpResult r = perform(true);
        // A server that no longer has a key of the preferred type refuses the
        // key exchange: ask again for any type, which then counts as unknown.
        if (!r.ok && !keySeen_ && !preferencePath_.empty() &&
            (lastCode() == CURLE_FAILED_INIT || lastCode() == CURLE_SSH)) {
            preferencePath_.clear();
            continue;
        }
        if (r.ok) {
            const char* entry = nullptr;
            curl_easy_getinfo(curl_, CURLINFO_FTP_ENTRY_PATH, &entry);
            setStartFolder(splitServerPath(entry ? entry : "/"));
        }
        return r;
    }
}

void CurlSftpSession::beginConnect() {
    start([this] {
        knownHosts_.clear();
        for (const auto& path : settings_.knownHostsFiles) {
            std::string text;
            if (isRegularFile(path) && common::safefile::readWholeFile(path, text)) knownHosts_ += text + "\n";
        }
        preferKnownKeyType();
        // The password kept for the account first, then what ssh would
        // offer: the agent, then the default key files.
        std::vector<Login> ways;
        if (!settings_.password.empty()) ways.push_back({CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD, {}});
        if (settings_.useAgent) ways.push_back({CURLSSH_AUTH_AGENT, {}});
        for (const auto& file : settings_.identityFiles)
            if (isRegularFile(file)) ways.push_back({CURLSSH_AUTH_PUBLICKEY, file});
        if (ways.empty()) return notStarted(Failure::Connect);
        OpResult r;
        for (const auto& way : ways) {
            r = logIn(way);
            // Only a refused login goes on to the next way in; a refused host
            // key, a timeout or a closed port end the attempt.
            if (r.ok || lastCode() != CURLE_LOGIN_DENIED) break;
        }
        return r;
    });
}

void CurlSftpSession::beginList(const RemoteFolder& folder) {
    start([this, folder] {
        if (!isAddressableFolder(folder)) return notStarted(Failure::BadName);
        ListingParser parser(ListingForm::List, settings_.maxListingEntries);
        prepare(folderUrl(folder));
        listInto(parser);
        OpResult r = perform();
        if (r.ok) {
            parser.finish();
            r.entries = std::move(parser.entries());
        }
        return r;
    });
}

}  // namespace ftp
