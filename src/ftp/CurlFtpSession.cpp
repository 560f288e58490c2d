// SPDX-License-Identifier: GPL-3.0-or-later
// The FTP connection of the transfer window: libcurl on a worker thread, one
// easy handle kept logged in for the session's life.
#include "ftp/CurlFtpSession.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>

#include "ftp/CertificateTrust.h"

namespace ftp {

namespace {

// A time as MFMT and MDTM write it: YYYYMMDDHHMMSS in UTC.
std::string ftpTime(std::int64_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm parts {};
    if (!::gmtime_r(&t, &parts)) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                  parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

// The time in MFMT's reply ("213 Modify=YYYYMMDDHHMMSS; path"), nothing when it gives none.
std::optional<std::int64_t> replyTime(const std::string& reply) {
    const auto at = reply.find("Modify=");
    if (reply.compare(0, 4, "213 ") != 0 || at == std::string::npos || reply.size() < at + 7 + 14) return std::nullopt;
    const std::string digits = reply.substr(at + 7, 14);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    struct tm parts {};
    parts.tm_year = std::stoi(digits.substr(0, 4)) - 1900;
    parts.tm_mon = std::stoi(digits.substr(4, 2)) - 1;
    parts.tm_mday = std::stoi(digits.substr(6, 2));
    parts.tm_hour = std::stoi(digits.substr(8, 2));
    parts.tm_min = std::stoi(digits.substr(10, 2));
    parts.tm_sec = std::stoi(digits.substr(12, 2));
    return static_cast<std::int64_t>(::timegm(&parts));
}

// Whether the FEAT reply names MLST (one line per feature, each after a blank).
bool offersMlst(const std::string& features) {
    std::size_t at = 0;
    while (at < features.size()) {
        const auto end = features.find('\n', at);
        std::string line = features.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? features.size() : end + 1;
        const auto first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        line = line.substr(first, 4);
        for (auto& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (line == "MLST") return true;
    }
    return false;
}

// An MLST facts line (" size=3;modify=20200102030405;type=file; /a/b"): its
// path and the facts of a plain file; nothing for anything else.
std::optional<std::pair<std::string, FileFacts>> mlstFacts(const std::string& line) {
    if (line.empty() || line[0] != ' ') return std::nullopt;
    const auto blank = line.find(' ', 1);
    if (blank == std::string::npos) return std::nullopt;
    std::string facts = line.substr(1, blank - 1);
    for (auto& c : facts) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    FileFacts out;
    out.present = true;
    bool file = false;
    std::size_t at = 0;
    while (at < facts.size()) {
        const auto semi = facts.find(';', at);
        const std::string fact = facts.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
        at = semi == std::string::npos ? facts.size() : semi + 1;
        const auto eq = fact.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = fact.substr(0, eq), value = fact.substr(eq + 1);
        if (name == "type") file = value == "file";
        if (name == "size" && !value.empty() && value.size() < 19 &&
            value.find_first_not_of("0123456789") == std::string::npos)
            out.size = std::stoll(value);
        if (name == "modify")
            if (const auto t = replyTime("213 Modify=" + value)) out.modified = *t;
    }
    if (!file || out.size < 0 || out.modified < 0) return std::nullopt;
    return std::make_pair(line.substr(blank + 1), out);
}

// Carries out FTP and FTPS work through the worker thread and handle of `CurlSession`.
// `beginConnect()` logs in, gathers the FEAT reply through `header()`, and from it decides whether
// `beginList()` asks with MLSD or LIST. `protocolOptions()` runs at each `prepare()` and installs
// `sslContext()`, which in turn installs `verify()`. That callback records the certificate's
// fingerprint and compares it with the trusted one, leaving a mismatch flag for
// `protocolFailure()`. The fingerprint and `mlsd_` can be read from other threads, so one has a
// mutex and the other is atomic.
bool hasLineBreak(const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

// Reserves one OpenSSL slot for the whole process, on first use. `sslContext()` stores the session
// in it and `verify()` reads it back, so both must use this same index.
int sslIndex() {
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

}  // namespace

CurlFtpSession::CurlFtpSession(SessionSettings settings) : CurlSession(std::move(settings)) {}

// The worker has to stop here, not just in the base destructor: a running job uses this class's
// members and overrides, which are gone by the time the base destructor runs.
CurlFtpSession::~CurlFtpSession() { stopWorker(); }

int CurlFtpSession::verify(int preverified, X509_STORE_CTX* store) {
    // OpenSSL passes no user pointer to this callback, so the session is found by way of the
    // connection and its context. Without a session, OpenSSL's own verdict stands.
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* self = ssl ? static_cast<CurlFtpSession*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), sslIndex())) : nullptr;
    if (!self) return preverified;
    // The callback can run several times for one chain, but it takes the server's own certificate
    // each time, not the one being checked at that step. A certificate that is absent or cannot be
    // hashed is refused.
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!leaf || !X509_digest(leaf, EVP_sha256(), digest, &size)) return 0;
    const std::string seen = formatFingerprint(digest, size);
    {
        // This runs on the worker thread while `certificateFingerprint()` may be reading on
        // another.
        std::lock_guard lock(self->fingerprintMutex_);
        self->fingerprint_ = seen;
    }
    const std::string& trusted = self->settings_.trustedFingerprint;
    // With nothing pinned, the normal chain result decides. The fingerprint has been recorded by
    // now, so it can be asked for even after a refusal.
    if (trusted.empty()) return preverified;
    // A trusted certificate is pinned: exactly this one, whatever the chain says.
    if (seen == trusted) return 1;
    // Lets `protocolFailure()` tell a changed certificate from other TLS failures, which libcurl
    // reports with the same codes.
    self->fingerprintMismatch_ = true;
    return 0;
}

CURLcode CurlFtpSession::sslContext(CURL*, void* context, void* self) {
    auto* ctx = static_cast<SSL_CTX*>(context);
    SSL_CTX_set_ex_data(ctx, sslIndex(), self);
    // libcurl calls this after its own setup, so peer checking is on again even when
    // `protocolOptions()` turned it off for a pinned certificate. Without it, a refusal by
    // `verify()` would not end the handshake.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, &CurlFtpSession::verify);
    return CURLE_OK;
}

// Keeps the lines of the FEAT reply from everything the server says.
std::size_t CurlFtpSession::header(char* data, std::size_t, std::size_t size, void* userdata) {
    auto* self = static_cast<CurlFtpSession*>(userdata);
    const std::string_view line(data, size);
    if (line.substr(0, 4) == "230 " || line.substr(0, 4) == "230-") self->loggedIn_ = true;
    if (line.substr(0, 4) == "211-") {
        self->inFeatures_ = true;
    } else if (self->inFeatures_) {
        if (line.substr(0, 4) == "211 ")
            self->inFeatures_ = false;
        else
            self->features_.append(line);
    }
    return size;
}

std::string CurlFtpSession::folderUrl(const RemoteFolder& folder) const {
    // "%2F" makes the path absolute: libcurl sends it as one CWD to "/a/b".
    std::string url = settings_.server.baseUrl() + "/%2F";
    // For {"a", "b"} the result is the base URL plus "/%2Fa/b/"; for an empty folder it is the
    // base URL plus "/%2F/". The closing slash marks a folder and lets `fileUrl()` append a name
    // directly.
    for (std::size_t i = 0; i < folder.size(); ++i) {
        if (i) url += '/';
        url += escapePathStep(folder[i]);
    }
    return url + "/";
}

void CurlFtpSession::protocolOptions() {
    fingerprintMismatch_ = false;
    const SessionSettings& s = settings_;
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    // Whole seconds, at least the request's idle limit; the progress check keeps the limit itself.
    curl_easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>((requestIdle().count() + 999) / 1000));
    curl_easy_setopt(curl_, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    // A server that encrypted before must go on doing so, the files included;
    // others are asked to and may decline.
    curl_easy_setopt(curl_, CURLOPT_USE_SSL, static_cast<long>(encryptionRequired() ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    if (tls12_)
        curl_easy_setopt(curl_, CURLOPT_SSLVERSION,
                         static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
    if (freshConnection_) curl_easy_setopt(curl_, CURLOPT_FRESH_CONNECT, 1L);
    freshConnection_ = false;
    const bool pinned = !s.trustedFingerprint.empty();
    // A pinned certificate is checked by the callback alone; libcurl's own
    // checks would refuse the self-signed certificate the user trusted.
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, pinned ? 0L : 1L);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, pinned ? 0L : 2L);
    // As OpenSSL's own tools and curl do, SSL_CERT_FILE names the certificate
    // authorities to trust in place of the system's list (a company's own
    // authority, say).
    if (const char* authorities = std::getenv("SSL_CERT_FILE"); authorities && *authorities)
        curl_easy_setopt(curl_, CURLOPT_CAINFO, authorities);
    curl_easy_setopt(curl_, CURLOPT_SSL_CTX_FUNCTION, &CurlFtpSession::sslContext);
    curl_easy_setopt(curl_, CURLOPT_SSL_CTX_DATA, this);
}

bool CurlFtpSession::encryptionRequired() const {
    return settings_.server.scheme == LinkScheme::Ftps || !settings_.trustedFingerprint.empty() ||
           settings_.encryptedBefore;
}

Failure CurlFtpSession::protocolFailure(CURLcode code, bool connecting) const {
    switch (code) {
    case CURLE_USE_SSL_FAILED:
        // Refused AUTH comes before the login, refused PROT P after it.
        return loggedIn_ ? Failure::DataEncryptionMissing : Failure::EncryptionMissing;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
        if (fingerprintMismatch_) return Failure::CertificateChanged;
        if (code == CURLE_PEER_FAILED_VERIFICATION) return Failure::CertificateUntrusted;
        // "ftps://" to a server that answers in plain text: no certificate came.
        if (connecting && encryptionRequired() && certificateFingerprint().empty()) return Failure::EncryptionMissing;
        return Failure::Connect;
    default:
        return CurlSession::protocolFailure(code, connecting);
    }
}

bool CurlFtpSession::retryOnce(const OpResult& r) {
    if (certificateFingerprint().empty()) return false;
    // The server refused the data connection's TLS session ("522 SSL connection
    // failed: session reuse required"), or closed the data connection right
    // after its 150 without a byte, which is how that refusal looks to libcurl.
    const bool refusedSession =
        r.serverCode == 522 ||
        (r.failure == Failure::Transfer && (r.serverCode == 150 || r.serverCode == 125) && bytesMoved() == 0);
    if (!refusedSession) return false;
    // A new control connection brings a new session for the data connection to resume.
    freshConnection_ = true;
    return true;
}

std::vector<std::string> CurlFtpSession::renameCommands(const std::string& from, const std::string& to) const {
    return {"RNFR " + from, "RNTO " + to};
}

std::string CurlFtpSession::commandFor(Verb verb, const std::string& path) const {
    return (verb == Verb::DeleteFile ? "DELE " : verb == Verb::DeleteFolder ? "RMD " : "MKD ") + path;
}

std::size_t CurlFtpSession::keepLines(char* data, std::size_t, std::size_t size, void* userdata) {
    auto* self = static_cast<CurlFtpSession*>(userdata);
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    self->replyLines_.push_back(std::move(line));
    return size;
}

void CurlFtpSession::beginStatFiles(const RemoteFolder& folder, const std::vector<std::string>& names) {
    if (!mlst_.load()) {
        CurlSession::beginStatFiles(folder, names);
        return;
    }
    start([this, folder, names] {
        if (!isAddressableFolder(folder)) return notStarted(Failure::BadName);
        // One MLST for each file, in one request; a reply is taken only when
        // it names the very path asked about, so that replies never get mixed
        // up. Any file without one is asked about the usual way.
        std::vector<std::string> commands;
        for (const auto& name : names)
            if (isAddressableRemoteName(name)) commands.push_back("*MLST " + commandPath(folder, name));
        std::map<std::string, FileFacts> told;
        if (!commands.empty()) {
            prepare(settings_.server.baseUrl() + "/");
            CurlList quote(commands);
            curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(curl_, CURLOPT_QUOTE, quote.list);
            replyLines_.clear();
            curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &CurlFtpSession::keepLines);
            curl_easy_setopt(curl_, CURLOPT_HEADERDATA, this);
            const OpResult r = perform();
            if (!r.ok) return r;
            for (const auto& line : replyLines_)
                if (const auto facts = mlstFacts(line)) told[facts->first] = facts->second;
        }
        OpResult all;
        all.ok = true;
        for (const auto& name : names) {
            FileFacts facts;
            const auto found = isAddressableRemoteName(name) ? told.find(commandPath(folder, name)) : told.end();
            if (found != told.end()) {
                facts = found->second;
            } else if (isAddressableRemoteName(name)) {
                OpResult r;
                if (!statFile(folder, name, facts, r)) return r;
            }
            all.facts.push_back(facts);
        }
        return all;
    });
}

std::string CurlFtpSession::setTimeCommand(const std::string& path, std::int64_t modified) const {
    return "MFMT " + ftpTime(modified) + " " + path;
}

FileFacts CurlFtpSession::uploadedFacts(const RemoteFolder& folder, const std::string& name,
                                        std::optional<std::int64_t> modified, std::uint64_t size, bool& timeSet) {
    // MFMT's reply names the time the server gave the file; the size is what was sent.
    if (modified) {
        if (const auto set = replyTime(lastReply())) {
            timeSet = *set == *modified;
            return {true, static_cast<std::int64_t>(size), *set};
        }
    }
    return CurlSession::uploadedFacts(folder, name, modified, size, timeSet);
}

std::string CurlFtpSession::certificateFingerprint() const {
    std::lock_guard lock(fingerprintMutex_);
    return fingerprint_;
}

void CurlFtpSession::beginConnect() {
    start([this] {
        if (settings_.server.scheme == LinkScheme::Sftp || hasLineBreak(settings_.user) ||
            hasLineBreak(settings_.password))
            return notStarted(Failure::Connect);
        OpResult r;
        for (;;) {
            {
                std::lock_guard lock(fingerprintMutex_);
                fingerprint_.clear();
            }
            loggedIn_ = false;
            prepare(settings_.server.baseUrl() + "/");
            inFeatures_ = false;
            features_.clear();
            CurlList quote{"*FEAT"};
            curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(curl_, CURLOPT_QUOTE, quote.list);
            curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &CurlFtpSession::header);
            curl_easy_setopt(curl_, CURLOPT_HEADERDATA, this);
            r = perform(true);
            // A server that speaks only a TLS version above 1.2 ends the
            // handshake before it shows a certificate: ask again without the cap.
            if (!r.ok && tls12_ && lastCode() == CURLE_SSL_CONNECT_ERROR && certificateFingerprint().empty()) {
                tls12_ = false;
                continue;
            }
            break;
        }
        if (!r.ok) return r;
        const char* entry = nullptr;
        curl_easy_getinfo(curl_, CURLINFO_FTP_ENTRY_PATH, &entry);
        mlsd_.store(featuresOfferMlsd(features_));
        mlst_.store(offersMlst(features_));
        setStartFolder(splitServerPath(entry ? entry : "/"));
        return r;
    });
}

void CurlFtpSession::beginList(const RemoteFolder& folder) {
    start([this, folder] {
        if (!isAddressableFolder(folder)) return notStarted(Failure::BadName);
        for (;;) {
            // The parser is made anew on each pass, so nothing received during a refused MLSD
            // reaches the LIST result.
            ListingParser parser(mlsd_.load() ? ListingForm::Mlsd : ListingForm::List, settings_.maxListingEntries);
            prepare(folderUrl(folder));
            listInto(parser);
            if (mlsd_.load()) curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, "MLSD");
            OpResult r = perform();
            // A server that named MLSD in its features but refuses the command
            // is asked with LIST from then on.
            if (!r.ok && mlsd_.load() && r.serverCode >= 500 && r.serverCode <= 504) {
                mlsd_.store(false);
                continue;
            }
            if (r.ok) {
                parser.finish();
                r.entries = std::move(parser.entries());
            }
            return r;
        }
    });
}

}  // namespace ftp
