// The FTP connection of the transfer window: libcurl on a worker thread, one
// easy handle kept logged in for the session's life.
#include "ftp/CurlFtpSession.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "ftp/CertificateTrust.h"

namespace ftp {

namespace {

// A short random name for the partial files of transfers in progress.
std::string partName() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static const char* hex = "0123456789abcdef";
    std::string name = ".orvel-";
    std::uint64_t bits = random();
    for (int i = 0; i < 12; ++i, bits >>= 4) name += hex[bits & 15];
    return name + ".part";
}

std::string absolutePath(const RemoteFolder& folder, const std::string& name) {
    std::string path = folder.empty() ? std::string() : folderText(folder);
    return path + "/" + name;
}

std::string folderUrl(const ServerLink& server, const RemoteFolder& folder) {
    // "%2F" makes the path absolute: libcurl sends it as one CWD to "/a/b".
    std::string url = server.baseUrl() + "/%2F";
    for (std::size_t i = 0; i < folder.size(); ++i) {
        if (i) url += '/';
        url += escapePathStep(folder[i]);
    }
    return url + "/";
}

bool validFolder(const RemoteFolder& folder) {
    for (const auto& step : folder)
        if (!isAddressableRemoteName(step)) return false;
    return true;
}

bool hasLineBreak(const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

OpResult badName() {
    OpResult r;
    r.failure = Failure::BadName;
    r.started = false;
    return r;
}

int sslIndex() {
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

struct CurlList {
    curl_slist* list = nullptr;
    CurlList() = default;
    CurlList(std::initializer_list<std::string> items) {
        for (const auto& item : items) list = curl_slist_append(list, item.c_str());
    }
    ~CurlList() { curl_slist_free_all(list); }
    CurlList(const CurlList&) = delete;
    CurlList& operator=(const CurlList&) = delete;
};

}  // namespace

struct CurlFtpSession::Handle {
    CurlFtpSession* owner = nullptr;
    CURL* curl = nullptr;
    std::string seenFingerprint;
    bool fingerprintMismatch = false;
    // Per-operation state read by the callbacks.
    int fd = -1;
    ListingParser* parser = nullptr;
    bool listingTooLong = false;
    bool inFeatures = false;
    std::string features;

    static int verify(int preverified, X509_STORE_CTX* store) {
        auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
        auto* self = ssl ? static_cast<Handle*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), sslIndex())) : nullptr;
        if (!self) return preverified;
        X509* leaf = X509_STORE_CTX_get0_cert(store);
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (!leaf || !X509_digest(leaf, EVP_sha256(), digest, &size)) return 0;
        self->seenFingerprint = formatFingerprint(digest, size);
        const std::string& trusted = self->owner->settings_.trustedFingerprint;
        if (trusted.empty()) return preverified;
        // A trusted certificate is pinned: exactly this one, whatever the chain says.
        if (self->seenFingerprint == trusted) return 1;
        self->fingerprintMismatch = true;
        return 0;
    }

    static CURLcode sslContext(CURL*, void* context, void* self) {
        auto* ctx = static_cast<SSL_CTX*>(context);
        SSL_CTX_set_ex_data(ctx, sslIndex(), self);
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, &Handle::verify);
        return CURLE_OK;
    }

    static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Handle*>(self)->owner->abort_.load() ? 1 : 0;
    }

    static std::size_t writeFile(char* data, std::size_t, std::size_t size, void* userdata) {
        auto* self = static_cast<Handle*>(userdata);
        if (self->owner->abort_.load()) return 0;
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(self->fd, data + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return 0;
            done += static_cast<std::size_t>(n);
        }
        self->owner->bytes_ += size;
        return size;
    }

    static std::size_t readFile(char* data, std::size_t, std::size_t size, void* userdata) {
        auto* self = static_cast<Handle*>(userdata);
        if (self->owner->abort_.load()) return CURL_READFUNC_ABORT;
        for (;;) {
            const ssize_t n = ::read(self->fd, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return CURL_READFUNC_ABORT;
            self->owner->bytes_ += static_cast<std::uint64_t>(n);
            return static_cast<std::size_t>(n);
        }
    }

    static std::size_t writeListing(char* data, std::size_t, std::size_t size, void* userdata) {
        auto* self = static_cast<Handle*>(userdata);
        if (self->owner->abort_.load()) return 0;
        self->owner->bytes_ += size;
        if (!self->parser->feed(std::string_view(data, size))) {
            self->listingTooLong = true;
            return 0;
        }
        return size;
    }

    // Keeps the lines of the FEAT reply from everything the server says.
    static std::size_t header(char* data, std::size_t, std::size_t size, void* userdata) {
        auto* self = static_cast<Handle*>(userdata);
        const std::string_view line(data, size);
        if (line.substr(0, 4) == "211-") {
            self->inFeatures = true;
        } else if (self->inFeatures) {
            if (line.substr(0, 4) == "211 ") self->inFeatures = false;
            else self->features.append(line);
        }
        return size;
    }

    // Every operation starts from a clean set of options on the same handle,
    // which keeps its logged-in connection.
    void prepare(const std::string& url, int connectTimeout, int idleTimeout) {
        const SessionSettings& s = owner->settings_;
        curl_easy_reset(curl);
        fd = -1;
        parser = nullptr;
        listingTooLong = false;
        fingerprintMismatch = false;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_USERNAME, s.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, s.password.c_str());
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectTimeout));
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(idleTimeout));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(idleTimeout));
        curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
        curl_easy_setopt(curl, CURLOPT_USE_SSL,
                         static_cast<long>(s.server.scheme == LinkScheme::Ftps ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        const bool pinned = !s.trustedFingerprint.empty();
        // A pinned certificate is checked by the callback alone; libcurl's own
        // checks would refuse the self-signed certificate the user trusted.
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, pinned ? 0L : 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, pinned ? 0L : 2L);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &Handle::sslContext);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, this);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Handle::progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    }

    // Large buffers for file transfers only: a listing would pay for them on every folder.
    void useLargeBuffers() {
        curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 512L * 1024);
        curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024);
    }

    void prepare(const std::string& url) {
        prepare(url, owner->settings_.connectTimeoutSeconds, owner->settings_.idleTimeoutSeconds);
    }

    OpResult perform(bool connecting = false) {
        const CURLcode code = curl_easy_perform(curl);
        OpResult r;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.serverCode);
        if (!seenFingerprint.empty()) {
            std::lock_guard lock(owner->mutex_);
            owner->fingerprint_ = seenFingerprint;
        }
        r.ok = code == CURLE_OK;
        if (r.ok) return r;
        switch (code) {
        case CURLE_ABORTED_BY_CALLBACK:
            r.failure = Failure::Aborted;
            break;
        case CURLE_WRITE_ERROR:
        case CURLE_READ_ERROR:
            r.failure = owner->abort_.load() ? Failure::Aborted
                        : listingTooLong    ? Failure::ListingTooLong
                                            : Failure::Local;
            break;
        case CURLE_OPERATION_TIMEDOUT:
            r.failure = Failure::Timeout;
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
            r.failure = fingerprintMismatch                           ? Failure::CertificateChanged
                        : code == CURLE_PEER_FAILED_VERIFICATION      ? Failure::CertificateUntrusted
                                                                      : Failure::Connect;
            break;
        case CURLE_QUOTE_ERROR:
        case CURLE_REMOTE_FILE_NOT_FOUND:
        case CURLE_REMOTE_ACCESS_DENIED:
        case CURLE_UPLOAD_FAILED:
        case CURLE_FTP_COULDNT_RETR_FILE:
        case CURLE_REMOTE_DISK_FULL:
        case CURLE_REMOTE_FILE_EXISTS:
            r.failure = connecting ? Failure::Connect : Failure::Refused;
            break;
        default:
            r.failure = connecting ? Failure::Connect : Failure::Transfer;
        }
        return r;
    }

    OpResult command(std::initializer_list<std::string> commands) {
        prepare(owner->settings_.server.baseUrl() + "/");
        CurlList quote(commands);
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(curl, CURLOPT_QUOTE, quote.list);
        return perform();
    }
};

CurlFtpSession::CurlFtpSession(SessionSettings settings)
    : settings_(std::move(settings)), handle_(std::make_unique<Handle>()) {
    static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)init;
    handle_->owner = this;
    handle_->curl = curl_easy_init();
    worker_ = std::thread([this] { run(); });
}

CurlFtpSession::~CurlFtpSession() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    abort_.store(true);
    wake_.notify_all();
    worker_.join();
    curl_easy_cleanup(handle_->curl);
}

void CurlFtpSession::run() {
    for (;;) {
        std::function<OpResult(Handle&)> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || job_; });
            if (stopping_) return;
            job = std::move(job_);
            job_ = nullptr;
        }
        OpResult r = job(*handle_);
        std::function<void()> notify;
        {
            std::lock_guard lock(mutex_);
            result_ = std::move(r);
            notify = notify_;
        }
        busy_.store(false);
        if (notify) notify();
    }
}

void CurlFtpSession::setFinishedNotifier(std::function<void()> notify) {
    std::lock_guard lock(mutex_);
    notify_ = std::move(notify);
}

void CurlFtpSession::start(std::function<OpResult(Handle&)> job) {
    {
        std::lock_guard lock(mutex_);
        if (busy_.load()) return;  // one operation at a time; the caller waits for the last
        abort_.store(false);
        bytes_.store(0);
        result_ = {};
        job_ = std::move(job);
        busy_.store(true);
    }
    wake_.notify_all();
}

OpResult CurlFtpSession::result() {
    std::lock_guard lock(mutex_);
    return std::move(result_);
}

RemoteFolder CurlFtpSession::startFolder() const {
    std::lock_guard lock(mutex_);
    return startFolder_;
}

std::string CurlFtpSession::certificateFingerprint() const {
    std::lock_guard lock(mutex_);
    return fingerprint_;
}

void CurlFtpSession::beginConnect() {
    start([this](Handle& h) {
        OpResult r;
        if (settings_.server.scheme == LinkScheme::Sftp || hasLineBreak(settings_.user) ||
            hasLineBreak(settings_.password)) {
            r.failure = Failure::Connect;
            return r;
        }
        h.prepare(settings_.server.baseUrl() + "/");
        h.inFeatures = false;
        h.features.clear();
        CurlList quote{"*FEAT"};
        curl_easy_setopt(h.curl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(h.curl, CURLOPT_QUOTE, quote.list);
        curl_easy_setopt(h.curl, CURLOPT_HEADERFUNCTION, &Handle::header);
        curl_easy_setopt(h.curl, CURLOPT_HEADERDATA, &h);
        r = h.perform(true);
        if (!r.ok) return r;
        const char* entry = nullptr;
        curl_easy_getinfo(h.curl, CURLINFO_FTP_ENTRY_PATH, &entry);
        mlsd_.store(featuresOfferMlsd(h.features));
        std::lock_guard lock(mutex_);
        startFolder_ = splitServerPath(entry ? entry : "/");
        return r;
    });
}

void CurlFtpSession::beginList(const RemoteFolder& folder) {
    start([this, folder](Handle& h) {
        if (!validFolder(folder)) return badName();
        for (;;) {
            ListingParser parser(mlsd_.load() ? ListingForm::Mlsd : ListingForm::List, settings_.maxListingEntries);
            h.prepare(folderUrl(settings_.server, folder));
            h.parser = &parser;
            if (mlsd_.load()) curl_easy_setopt(h.curl, CURLOPT_CUSTOMREQUEST, "MLSD");
            curl_easy_setopt(h.curl, CURLOPT_WRITEFUNCTION, &Handle::writeListing);
            curl_easy_setopt(h.curl, CURLOPT_WRITEDATA, &h);
            OpResult r = h.perform();
            h.parser = nullptr;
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

void CurlFtpSession::beginDownload(const RemoteFolder& folder, const std::string& name, const std::string& localFolder) {
    start([this, folder, name, localFolder](Handle& h) {
        OpResult r;
        if (!validFolder(folder) || !isSafeLocalName(name)) {
            r.failure = Failure::BadName;
            r.started = false;
            return r;
        }
        std::string dir = localFolder;
        if (dir.empty() || dir.back() != '/') dir += '/';
        const std::string target = dir + name;
        std::string temp;
        int fd = -1;
        for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
            temp = dir + partName();
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) {
            r.failure = Failure::Local;
            r.started = false;
            return r;
        }
        h.prepare(folderUrl(settings_.server, folder) + escapePathStep(name));
        h.fd = fd;
        h.useLargeBuffers();
        curl_easy_setopt(h.curl, CURLOPT_WRITEFUNCTION, &Handle::writeFile);
        curl_easy_setopt(h.curl, CURLOPT_WRITEDATA, &h);
        r = h.perform();
        h.fd = -1;
        if (r.ok) {
            struct stat old {};
            if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
            if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
                ::unlink(temp.c_str());
                r.ok = false;
                r.failure = Failure::Local;
            }
            return r;
        }
        ::close(fd);
        ::unlink(temp.c_str());
        return r;
    });
}

void CurlFtpSession::beginUpload(const std::string& localPath, const RemoteFolder& folder, const std::string& name) {
    start([this, localPath, folder, name](Handle& h) {
        OpResult r;
        const bool addressable = validFolder(folder) && isAddressableRemoteName(name);
        const int fd = addressable ? ::open(localPath.c_str(), O_RDONLY | O_CLOEXEC) : -1;
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            if (fd >= 0) ::close(fd);
            r.failure = addressable ? Failure::Local : Failure::BadName;
            r.started = false;
            return r;
        }
        // The bytes go to a partial file that takes the real name only once
        // complete, so the old file stays whole until then.
        const std::string temp = partName();
        const std::string tempPath = absolutePath(folder, temp);
        const std::string targetPath = absolutePath(folder, name);
        h.prepare(folderUrl(settings_.server, folder) + escapePathStep(temp));
        h.fd = fd;
        h.useLargeBuffers();
        CurlList rename{"RNFR " + tempPath, "RNTO " + targetPath};
        curl_easy_setopt(h.curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(h.curl, CURLOPT_READFUNCTION, &Handle::readFile);
        curl_easy_setopt(h.curl, CURLOPT_READDATA, &h);
        curl_easy_setopt(h.curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(st.st_size));
        curl_easy_setopt(h.curl, CURLOPT_POSTQUOTE, rename.list);
        r = h.perform();
        h.fd = -1;
        ::close(fd);
        if (r.ok) return r;
        const bool renameRefused = r.failure == Failure::Refused && r.serverCode >= 500;
        // Clean-up after an abort must not be aborted itself, nor wait long.
        abort_.store(false);
        if (renameRefused) {
            // Some servers do not rename over an existing file.
            OpResult again = h.command({"DELE " + targetPath, "RNFR " + tempPath, "RNTO " + targetPath});
            if (again.ok) return again;
        }
        h.prepare(settings_.server.baseUrl() + "/", 10, 10);
        CurlList remove{"*DELE " + tempPath};
        curl_easy_setopt(h.curl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(h.curl, CURLOPT_QUOTE, remove.list);
        h.perform();
        return r;
    });
}

void CurlFtpSession::beginDeleteFile(const RemoteFolder& folder, const std::string& name) {
    start([folder, name](Handle& h) {
        if (!validFolder(folder) || !isAddressableRemoteName(name)) return badName();
        return h.command({"DELE " + absolutePath(folder, name)});
    });
}

void CurlFtpSession::beginDeleteFolder(const RemoteFolder& folder, const std::string& name) {
    start([folder, name](Handle& h) {
        if (!validFolder(folder) || !isAddressableRemoteName(name)) return badName();
        return h.command({"RMD " + absolutePath(folder, name)});
    });
}

void CurlFtpSession::beginMakeFolder(const RemoteFolder& folder, const std::string& name) {
    start([folder, name](Handle& h) {
        if (!validFolder(folder) || !isAddressableRemoteName(name)) return badName();
        return h.command({"MKD " + absolutePath(folder, name)});
    });
}

void CurlFtpSession::beginRename(const RemoteFolder& folder, const std::string& from, const std::string& to) {
    start([folder, from, to](Handle& h) {
        if (!validFolder(folder) || !isAddressableRemoteName(from) || !isAddressableRemoteName(to)) return badName();
        return h.command({"RNFR " + absolutePath(folder, from), "RNTO " + absolutePath(folder, to)});
    });
}

}  // namespace ftp
