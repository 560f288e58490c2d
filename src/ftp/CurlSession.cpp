// SPDX-License-Identifier: GPL-3.0-or-later
// What the FTP and SFTP connections share: one libcurl easy handle on a worker
// thread, the file and listing callbacks, and the safe download and upload.
#include "ftp/CurlSession.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <random>

#include "ftp/CurlFtpSession.h"
#include "ftp/CurlSftpSession.h"

namespace ftp {

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// A short random name for the partial files of transfers in progress.
std::string partName() {
    // One generator per thread, seeded on its first use, so no lock is needed. Two uploads rarely
    // share a name, but nothing here rules it out, and beginDownload therefore still opens with
    // O_EXCL.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    return partialUploadName(random());
}

// Rounds up, so 22500 ms gives 23 and 1 ms gives 1. Rounding down could give 0, which libcurl
// takes as switching its low speed check off.
long wholeSeconds(milliseconds time) { return static_cast<long>((time.count() + 999) / 1000); }

// Gives temp the name target, over an existing file only when replace is set.
bool publish(const std::string& temp, const std::string& target, bool replace) {
    if (replace) return ::rename(temp.c_str(), target.c_str()) == 0;
    // The kernel checks for the target and renames in one step, so a file that appears meanwhile
    // is not overwritten, as it could be with a separate check.
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only these two errors mean that the flag is not supported by the file system or the kernel.
    // Any other error, a taken name (EEXIST) included, is the final answer.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the exclusive rename: a hard link fails the same way on a taken name.
    if (::link(temp.c_str(), target.c_str()) != 0) return false;
    ::unlink(temp.c_str());
    return true;
}

CURL* newHandle() {
    // A static local is initialised once even when several threads get here together, so the
    // global set-up is done before the first easy handle is made and is not repeated for later
    // sessions.
    static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)init;
    return curl_easy_init();
}

}  // namespace

std::unique_ptr<RemoteSession> openCurlSession(const SessionSettings& settings) {
    if (settings.server.scheme == LinkScheme::Sftp) return std::make_unique<CurlSftpSession>(settings);
    return std::make_unique<CurlFtpSession>(settings);
}

CurlList::CurlList(const std::vector<std::string>& items) {
    // curl_slist_append copies the string, so items may be a temporary. An empty vector leaves
    // list null, which libcurl takes as no commands.
    for (const auto& item : items) list = curl_slist_append(list, item.c_str());
}

CurlList::~CurlList() { curl_slist_free_all(list); }

std::string remotePath(const RemoteFolder& folder, const std::string& name) {
    // The root is the empty folder and gives "/name"; its text is left out so that the slash is
    // not doubled.
    std::string path = folder.empty() ? std::string() : folderText(folder);
    return path + "/" + name;
}

// An empty folder, the root, passes. One bad step refuses the whole path before a URL or a command
// is built from it.
bool isAddressableFolder(const RemoteFolder& folder) {
    for (const auto& step : folder)
        if (!isAddressableRemoteName(step)) return false;
    return true;
}

OpResult notStarted(Failure failure) {
    OpResult r;
    r.failure = failure;
    r.started = false;
    return r;
}

CurlSession::CurlSession(SessionSettings settings) : curl_(newHandle()), settings_(std::move(settings)) {
    // The thread starts in the body because mutex_, wake_ and job_ are declared after worker_ and
    // must exist before run() uses them. It then only waits, so no virtual method is called before
    // a subclass has started a job.
    worker_ = std::thread([this] { run(); });
}

CurlSession::~CurlSession() {
    // Returns at once when the subclass's destructor has already called it. The handle may be
    // freed only after the join, since the worker's requests run on it.
    stopWorker();
    curl_easy_cleanup(curl_);
}

void CurlSession::stopWorker() {
    {
        // The flag changes under the mutex so that the worker cannot miss the wake-up between
        // testing its condition and going to sleep.
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    // Makes the callbacks end a transfer in progress, so that the join need not wait for all of
    // it. It is set after stopping_, from when start() returns early and no longer clears it.
    abort_.store(true);
    wake_.notify_all();
    worker_.join();
}

// The worker's loop: take a job, run it without the lock, store its result, clear busy_ and call
// the notifier, in that order.
void CurlSession::run() {
    for (;;) {
        std::function<OpResult()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || job_; });
            // A job that was queued but not yet taken is dropped here; its result is not set and
            // the notifier is not called.
            if (stopping_) return;
            job = std::move(job_);
            // A moved-from std::function may still hold something. Without this the wait condition
            // could stay true and the loop would go round again without a new start().
            job_ = nullptr;
        }
        OpResult r = job();
        // The second run calls the same closure from its beginning, so a job must keep its state
        // in its own locals and leave its captures unchanged. An aborted operation is not
        // repeated.
        if (!r.ok && !abort_.load() && retryOnce(r)) {
            bytes_.store(0);
            r = job();
        }
        // The notifier is copied under the lock but called without it, so it can call result() or
        // start(), which both lock mutex_.
        std::function<void()> notify;
        {
            std::lock_guard lock(mutex_);
            result_ = std::move(r);
            notify = notify_;
        }
        // Cleared after the result is stored, so whoever sees busy() return false finds the result
        // ready, and before the notifier runs, so that a start() made from it is not ignored.
        busy_.store(false);
        if (notify) notify();
    }
}

void CurlSession::setFinishedNotifier(std::function<void()> notify) {
    std::lock_guard lock(mutex_);
    notify_ = std::move(notify);
}

void CurlSession::start(std::function<OpResult()> job) {
    {
        std::lock_guard lock(mutex_);
        if (busy_.load() || stopping_) return;  // one operation at a time; the caller waits for the last
        // An abort() that came before this start is forgotten. The counters and the old result are
        // cleared before the worker can take the job, as it needs the same mutex.
        abort_.store(false);
        bytes_.store(0);
        result_ = {};
        job_ = std::move(job);
        busy_.store(true);
    }
    wake_.notify_all();
}

OpResult CurlSession::result() {
    std::lock_guard lock(mutex_);
    // Moves the result out, so it should be fetched once per operation; a second call gets what
    // the move left behind.
    return std::move(result_);
}

RemoteFolder CurlSession::startFolder() const {
    // Locked and returned by value because the worker can replace the folder during a login while
    // another thread asks for it.
    std::lock_guard lock(mutex_);
    return startFolder_;
}

void CurlSession::setStartFolder(RemoteFolder folder) {
    std::lock_guard lock(mutex_);
    startFolder_ = std::move(folder);
}

std::string CurlSession::fileUrl(const RemoteFolder& folder, const std::string& name) const {
    return folderUrl(folder) + escapePathStep(name);
}

// libcurl calls this during a transfer and also, about once a second, while nothing moves, which
// is what lets an abort or a stall end a silent request. A nonzero return makes curl_easy_perform
// give CURLE_ABORTED_BY_CALLBACK; timedOut_ then tells perform() which of the two it was.
int CurlSession::progress(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* self = static_cast<CurlSession*>(userdata);
    if (self->abort_.load()) return 1;
    const std::uint64_t moved = self->bytes_.load();
    const auto now = std::chrono::steady_clock::now();
    // The clock restarts whenever the count has changed since the last call. With a limit of 50 s
    // and the last change seen at 100 s, the first call at 150 s or later gives up.
    if (moved != self->lastBytes_) {
        self->lastBytes_ = moved;
        self->lastMove_ = now;
    } else if (now - self->lastMove_ >= self->idleLimit_) {
        self->timedOut_ = true;
        return 1;
    }
    return 0;
}

// libcurl takes a return value other than size as a failure and ends with CURLE_WRITE_ERROR, which
// perform() then sorts into aborted or local.
std::size_t CurlSession::writeFile(char* data, std::size_t, std::size_t size, void* userdata) {
    auto* self = static_cast<CurlSession*>(userdata);
    if (self->abort_.load()) return 0;
    std::size_t done = 0;
    // One write may take only part of the block: of 16384 bytes it may store 10000, and the next
    // round then continues at data + 10000 with 6384 left.
    while (done < size) {
        const ssize_t n = ::write(self->fd_, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as a failure too, as the loop would otherwise spin without progress.
        if (n <= 0) return 0;
        done += static_cast<std::size_t>(n);
    }
    self->bytes_ += size;
    return size;
}

std::size_t CurlSession::readFile(char* data, std::size_t, std::size_t size, void* userdata) {
    auto* self = static_cast<CurlSession*>(userdata);
    // Returning 0 here would mean the end of the file, so an abort needs its own code.
    if (self->abort_.load()) return CURL_READFUNC_ABORT;
    for (;;) {
        // A short read is fine, as libcurl asks again for the rest. A return of 0 is the end of
        // the file.
        const ssize_t n = ::read(self->fd_, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return CURL_READFUNC_ABORT;
        self->bytes_ += static_cast<std::uint64_t>(n);
        return static_cast<std::size_t>(n);
    }
}

std::size_t CurlSession::writeListing(char* data, std::size_t, std::size_t size, void* userdata) {
    auto* self = static_cast<CurlSession*>(userdata);
    if (self->abort_.load()) return 0;
    self->bytes_ += size;
    // The parser refuses more input once the listing is too long. The flag is needed because
    // libcurl reports only a write error, the same as for a full disk.
    if (!self->parser_->feed(std::string_view(data, size))) {
        self->listingTooLong_ = true;
        return 0;
    }
    return size;
}

// Has to come before receiveInto(), sendFrom(), listInto() and any extra option: the reset wipes
// every option, and fd_ and parser_ are cleared here.
void CurlSession::prepare(const std::string& url, milliseconds connectTimeout, milliseconds idle) {
    curl_easy_reset(curl_);
    fd_ = -1;
    parser_ = nullptr;
    listingTooLong_ = false;
    idleLimit_ = idle;
    // bytes_ counts over the whole operation, which may make several requests, so the idle check
    // starts from the present count and the present time instead of from zero.
    lastBytes_ = bytes_.load();
    lastMove_ = std::chrono::steady_clock::now();
    timedOut_ = false;
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its timeouts, which does not go well with requests on a
    // worker thread.
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_USERNAME, settings_.user.c_str());
    curl_easy_setopt(curl_, CURLOPT_PASSWORD, settings_.password.c_str());
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout.count()));
    // libcurl's own stall check, less than one byte a second for the idle time, works beside
    // progress() and ends with CURLE_OPERATION_TIMEDOUT instead of an abort by callback.
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, wholeSeconds(idle));
    // The progress callback is called only while this is 0; without it neither abort() nor the
    // idle limit would reach a silent request.
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &CurlSession::progress);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
    // Comes last so that a protocol can override the shared options and can rely on requestIdle(),
    // which was set above.
    protocolOptions();
}

void CurlSession::prepare(const std::string& url) {
    prepare(url, std::chrono::seconds(settings_.connectTimeoutSeconds),
            std::chrono::seconds(settings_.idleTimeoutSeconds));
}

void CurlSession::useLargeBuffers() {
    // For file transfers only: a listing would pay for them on every folder.
    curl_easy_setopt(curl_, CURLOPT_BUFFERSIZE, 512L * 1024);
    curl_easy_setopt(curl_, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024);
}

void CurlSession::receiveInto(int fd) {
    // The descriptor is only borrowed: perform() forgets it, and the caller still has to close it.
    fd_ = fd;
    useLargeBuffers();
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &CurlSession::writeFile);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
}

void CurlSession::sendFrom(int fd, std::uint64_t size) {
    fd_ = fd;
    useLargeBuffers();
    curl_easy_setopt(curl_, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl_, CURLOPT_READFUNCTION, &CurlSession::readFile);
    curl_easy_setopt(curl_, CURLOPT_READDATA, this);
    curl_easy_setopt(curl_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
}

void CurlSession::listInto(ListingParser& parser) {
    // The parser is not owned and must live until perform() returns, which drops the pointer.
    parser_ = &parser;
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &CurlSession::writeListing);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
}

std::string CurlSession::commandPath(const RemoteFolder& folder, const std::string& name) const {
    // The plain path is the default; the SFTP session overrides this for a top folder named "~".
    return remotePath(folder, name);
}

Failure CurlSession::protocolFailure(CURLcode, bool connecting) const {
    return connecting ? Failure::Connect : Failure::Transfer;
}

OpResult CurlSession::perform(bool connecting) {
    // The code is kept because callers need more than the Failure: upload() looks for a refused
    // rename, and the SFTP login for CURLE_LOGIN_DENIED.
    lastCode_ = curl_easy_perform(curl_);
    fd_ = -1;
    parser_ = nullptr;
    OpResult r;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &r.serverCode);
    r.ok = lastCode_ == CURLE_OK;
    if (r.ok) return r;
    switch (lastCode_) {
    case CURLE_ABORTED_BY_CALLBACK:
        r.failure = timedOut_ ? Failure::Timeout : Failure::Aborted;
        break;
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
        // The callbacks can only say that they failed, so the cause is read from the flags. An
        // abort goes first, then a listing over its limit; what remains is a local file error.
        r.failure = abort_.load() ? Failure::Aborted : listingTooLong_ ? Failure::ListingTooLong : Failure::Local;
        break;
    case CURLE_OPERATION_TIMEDOUT:
        r.failure = Failure::Timeout;
        break;
    case CURLE_QUOTE_ERROR:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_UPLOAD_FAILED:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_REMOTE_FILE_EXISTS:
        // These codes are the server's refusal of a path or a command. While connecting, no
        // operation has been asked for yet, so the same refusal counts as a failed connection.
        r.failure = connecting ? Failure::Connect : Failure::Refused;
        break;
    default:
        r.failure = protocolFailure(lastCode_, connecting);
    }
    return r;
}

OpResult CurlSession::command(const std::vector<std::string>& commands) {
    prepare(settings_.server.baseUrl() + "/");
    // libcurl keeps the pointer and not a copy of the list, so quote must outlive perform(). The
    // pointer left in the handle afterwards is wiped by the next prepare().
    CurlList quote(commands);
    // With no body requested, the quote commands are all that runs. libcurl stops at the first one
    // that fails, unless it begins with "*".
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl_, CURLOPT_QUOTE, quote.list);
    return perform();
}

void CurlSession::beginDownload(const RemoteFolder& folder, const std::string& name, const std::string& localFolder,
                                bool replaceExisting) {
    // Everything is captured by value, since the caller's references may be gone by the time the
    // worker runs the job.
    start([this, folder, name, localFolder, replaceExisting] {
        // The name becomes part of a local path as well, so it has to pass the check for local
        // names before it is added to dir.
        if (!isAddressableFolder(folder) || !isSafeLocalName(name)) return notStarted(Failure::BadName);
        std::string dir = localFolder;
        if (dir.empty() || dir.back() != '/') dir += '/';
        const std::string target = dir + name;
        std::string temp;
        int fd = -1;
        // Only a taken name is worth another try, up to eight in all; an error such as a missing
        // folder ends the loop at once. The partial file lies in the target's folder so that the
        // later rename stays within one file system.
        for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
            temp = dir + partName();
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) return notStarted(Failure::Local);
        prepare(fileUrl(folder, name));
        receiveInto(fd);
        OpResult r = perform();
        if (r.ok) {
            struct stat old {};
            // The new file replaces the old one's inode, so its mode is carried over: a target
            // with 0600 stays 0600 instead of getting 0666 less the umask. The mask drops the file
            // type bits.
            if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
            // The data must reach the disk before the rename does, or a crash in between could
            // leave the real name on an incomplete file.
            const bool synced = ::fsync(fd) == 0;
            // Kept apart from the sync so that the descriptor is closed even when the sync failed.
            // Closing can also report a late write error.
            const bool closed = ::close(fd) == 0;
            // A taken name with replaceExisting off ends here as well: the download is deleted,
            // the existing file stays, and the failure is Local.
            if (!synced || !closed || !publish(temp, target, replaceExisting)) {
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

OpResult CurlSession::upload(const std::string& localPath, const RemoteFolder& folder, const std::string& name,
                             const std::string& partialName, const std::vector<std::string>& after,
                             std::uint64_t& sentSize) {
    const bool addressable = isAddressableFolder(folder) && isAddressableRemoteName(name);
    // With a bad remote name the local file is not opened at all; fd stays -1, and addressable
    // later picks BadName over Local.
    const int fd = addressable ? ::open(localPath.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    struct stat st {};
    // Only a regular file has a size that can be announced before sending. The order matters:
    // fstat runs only on a valid descriptor, and st is read only when fstat has filled it.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        return notStarted(addressable ? Failure::Local : Failure::BadName);
    }
    sentSize = static_cast<std::uint64_t>(st.st_size);
    // The idle limit holds with the clean-up after a stall: the transfer
    // gives up that much earlier, and the clean-up gets what is left.
    const milliseconds idle = std::chrono::seconds(settings_.idleTimeoutSeconds);
    // With an idle limit of 60 s this is min(10, 15) = 10 s, so the transfer may stall for 50 s;
    // with 20 s it is 5 s, which leaves 15 s.
    const milliseconds cleanupTime = std::min<milliseconds>(std::chrono::seconds(10), idle / 4);
    // The bytes go to a partial file that takes the real name only once
    // complete, so the old file stays whole until then.
    const std::string temp = partialName.empty() ? partName() : partialName;
    // A caller may pass its own partial name, and it ends up in a URL and in commands like any
    // other name.
    if (!isAddressableRemoteName(temp)) {
        ::close(fd);
        return notStarted(Failure::BadName);
    }
    const std::string tempPath = commandPath(folder, temp);
    const std::string targetPath = commandPath(folder, name);
    prepare(fileUrl(folder, temp), std::chrono::seconds(settings_.connectTimeoutSeconds), idle - cleanupTime);
    sendFrom(fd, sentSize);
    // Post-quote commands run only after the transfer has succeeded. The rename goes first because
    // the commands in after refer to the file by its final name.
    std::vector<std::string> postQuote = renameCommands(tempPath, targetPath);
    postQuote.insert(postQuote.end(), after.begin(), after.end());
    CurlList rename(postQuote);
    curl_easy_setopt(curl_, CURLOPT_POSTQUOTE, rename.list);
    // Otherwise the reply to an earlier upload could be taken for this one's.
    lastReply_.clear();
    if (!after.empty()) {
        curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &CurlSession::keepReply);
        curl_easy_setopt(curl_, CURLOPT_HEADERDATA, this);
    }
    OpResult r = perform();
    ::close(fd);
    if (r.ok) return r;
    // A quote error means that the bytes have arrived under the partial name and that only a
    // command after them was refused.
    const bool renameRefused = lastCode() == CURLE_QUOTE_ERROR;
    // A stall has used up its part of the limit; anything else has the clean-up time.
    const Clock::time_point deadline = r.failure == Failure::Timeout ? lastMove_ + idle : Clock::now() + cleanupTime;
    // Clean-up after an abort must not be aborted itself.
    abort_.store(false);
    // The target is deleted only in this case, when the whole new file is already on the server.
    // If the delete fails, the code goes on to remove the partial file.
    if (renameRefused) {
        // Some servers do not rename over an existing file: the old one goes
        // first. Should the rename still fail, the partial file is the only
        // copy of the new bytes and stays.
        if (command({commandFor(Verb::DeleteFile, targetPath)}).ok) {
            std::vector<std::string> again = renameCommands(tempPath, targetPath);
            again.insert(again.end(), after.begin(), after.end());
            return command(again);
        }
    }
    // After a stall with a 60 s limit, the transfer gave up about 50 s after the last byte and the
    // deadline is 60 s after it, so about 10 s are left.
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    bool removed = false;
    // Too short a rest is not worth a request, and a value of 0 would not mean "no time" to
    // libcurl but its default or no limit.
    if (left >= milliseconds(100)) {
        prepare(settings_.server.baseUrl() + "/", left, left);
        CurlList remove{commandFor(Verb::DeleteFile, tempPath)};
        curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(curl_, CURLOPT_QUOTE, remove.list);
        // Everything, the login again included, within what is left.
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        // Called directly instead of through perform(), so that r and lastCode() still describe
        // the failed upload and not the clean-up.
        removed = curl_easy_perform(curl_) == CURLE_OK;
    }
    // Removed at the next listing of the folder instead.
    if (!removed) r.leftover = temp;
    return r;
}

void CurlSession::beginUpload(const std::string& localPath, const RemoteFolder& folder, const std::string& name,
                              const std::string& partialName) {
    start([this, localPath, folder, name, partialName] {
        std::uint64_t size = 0;
        return upload(localPath, folder, name, partialName, {}, size);
    });
}

void CurlSession::beginUploadWithTime(const std::string& localPath, const RemoteFolder& folder, const std::string& name,
                                      const std::string& partialName, std::optional<std::int64_t> modified) {
    start([this, localPath, folder, name, partialName, modified] {
        std::vector<std::string> after;
        // "*": a server that refuses the time still keeps the file.
        if (modified && isAddressableFolder(folder) && isAddressableRemoteName(name))
            after.push_back("*" + setTimeCommand(commandPath(folder, name), *modified));
        std::uint64_t size = 0;
        OpResult r = upload(localPath, folder, name, partialName, after, size);
        if (!r.ok) return r;
        bool timeSet = false;
        // Asked for only after a successful upload. A time that was refused does not undo the
        // success; it shows in timeSet alone.
        const FileFacts facts = uploadedFacts(folder, name, modified, size, timeSet);
        r.facts = {facts};
        r.timeSet = timeSet;
        return r;
    });
}

// Claims to have used every byte, so the request goes on. With no write callback set, libcurl
// would print the data to standard output.
std::size_t CurlSession::discard(char*, std::size_t, std::size_t size, void*) { return size; }

std::size_t CurlSession::keepReply(char* data, std::size_t, std::size_t size, void* userdata) {
    // The data is not null-terminated, hence the copy by length. Each final reply overwrites the
    // one before it.
    auto* self = static_cast<CurlSession*>(userdata);
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // The last line of a reply ("213 ...", not "213-...") stands for it.
    if (line.size() >= 4 && line[3] == ' ') self->lastReply_ = std::move(line);
    return size;
}

// A missing file is an answer and not a failure: the result is then true with r.ok set and facts
// left at their defaults. On false, r holds the error.
bool CurlSession::statFile(const RemoteFolder& folder, const std::string& name, FileFacts& facts, OpResult& r) {
    facts = {};
    prepare(fileUrl(folder, name));
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl_, CURLOPT_FILETIME, 1L);
    // libcurl writes what it learned as header lines into the body; they are not wanted.
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &CurlSession::discard);
    r = perform();
    if (r.ok) {
        // Both start at -1, which is also what libcurl reports when the server gave no size or
        // time, so -1 means unknown to the caller.
        curl_off_t size = -1, time = -1;
        curl_easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
        curl_easy_getinfo(curl_, CURLINFO_FILETIME_T, &time);
        facts.present = true;
        facts.size = size;
        facts.modified = time;
        return true;
    }
    // No such file, or no such folder to look in (FTP's CWD refused).
    if (lastCode() == CURLE_REMOTE_FILE_NOT_FOUND || lastCode() == CURLE_REMOTE_ACCESS_DENIED) {
        // Replaces the failure from perform(), so that a loop over several files can go on to the
        // next one.
        r = OpResult{};
        r.ok = true;
        return true;
    }
    return false;
}

FileFacts CurlSession::uploadedFacts(const RemoteFolder& folder, const std::string& name,
                                     std::optional<std::int64_t> modified, std::uint64_t, bool& timeSet) {
    FileFacts facts;
    OpResult r;
    // A failed look leaves the facts unknown; the upload itself went well.
    if (!statFile(folder, name, facts, r)) facts = {true, -1, -1};
    // Needs an exact match to the second: a server that rounds the time, or reports none (-1),
    // gives false, and so does a call without a time.
    timeSet = modified && facts.modified == *modified;
    return facts;
}

void CurlSession::beginStatFiles(const RemoteFolder& folder, const std::vector<std::string>& names) {
    start([this, folder, names] {
        if (!isAddressableFolder(folder)) return notStarted(Failure::BadName);
        OpResult all;
        all.ok = true;
        for (const auto& name : names) {
            FileFacts facts;
            // A name that cannot be addressed is not asked for but still gets an entry, so
            // facts[i] belongs to names[i].
            if (isAddressableRemoteName(name)) {
                OpResult r;
                // A failed connection ends the whole operation, and the facts gathered so far are
                // not returned.
                if (!statFile(folder, name, facts, r)) return r;
            }
            all.facts.push_back(facts);
            // Catches an abort that arrives between two requests, when no callback is running to
            // notice it.
            if (abort_.load()) {
                OpResult r;
                r.failure = Failure::Aborted;
                return r;
            }
        }
        return all;
    });
}

void CurlSession::runCommand(const RemoteFolder& folder, const std::string& name, Verb verb) {
    // Shared by the two deletions and the making of a folder. The subclass's commandFor() turns
    // the verb into the protocol's own text.
    start([this, folder, name, verb] {
        if (!isAddressableFolder(folder) || !isAddressableRemoteName(name)) return notStarted(Failure::BadName);
        return command({commandFor(verb, commandPath(folder, name))});
    });
}

void CurlSession::beginDeleteFile(const RemoteFolder& folder, const std::string& name) {
    runCommand(folder, name, Verb::DeleteFile);
}

void CurlSession::beginDeleteFolder(const RemoteFolder& folder, const std::string& name) {
    // Sends a single command and does not go through the folder's contents first.
    runCommand(folder, name, Verb::DeleteFolder);
}

void CurlSession::beginMakeFolder(const RemoteFolder& folder, const std::string& name) {
    runCommand(folder, name, Verb::MakeFolder);
}

void CurlSession::beginRename(const RemoteFolder& folder, const std::string& from, const std::string& to) {
    start([this, folder, from, to] {
        if (!isAddressableFolder(folder) || !isAddressableRemoteName(from) || !isAddressableRemoteName(to))
            return notStarted(Failure::BadName);
        // Unlike upload(), this does not delete an existing file named to; what happens then is up
        // to the server.
        return command(renameCommands(commandPath(folder, from), commandPath(folder, to)));
    });
}

}  // namespace ftp
