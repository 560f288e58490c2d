// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery writer's thread: record files made beside their final name, renamed into place, appended and synced.
#include "recovery/RecoveryWriter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <random>

namespace recovery {

namespace {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The digest of the file the text was made on, when the file still has the
// identity it had when the text was loaded or saved.
FileBasis basisOf(const std::string& fileName, bool madeOnFile, const std::optional<FileIdentity>& file) {
    FileBasis basis;
    basis.madeOnFile = madeOnFile;
    if (!madeOnFile || !file) return basis;
    UniqueFd fd(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid() || identityOfFile(fd.get()) != file) return basis;
    const std::optional<Digest> digest = digestOfFile(fd.get());
    // A write while it was being read leaves the digest unknown as well.
    if (digest && identityOfFile(fd.get()) == file) {
        basis.digestKnown = true;
        basis.digest = *digest;
    }
    return basis;
}

std::string uniqueStem(std::uint64_t id) {
    static std::mt19937_64 random{std::random_device{}()};
    return std::to_string(::getpid()) + "-" + std::to_string(id) + "-" + std::to_string(random() % 1000000000);
}

}  // namespace

RecoveryWriter::RecoveryWriter(std::string folder, std::chrono::milliseconds syncDelay,
                               std::function<void(const std::string& why)> onFailure)
    : folder_(std::move(folder)), syncDelay_(syncDelay), onFailure_(std::move(onFailure)) {}

RecoveryWriter::~RecoveryWriter() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

RecoveryWriter::RecordId RecoveryWriter::begin(const std::string& fileName, bool madeOnFile,
                                               std::optional<FileIdentity> file) {
    const RecordId id = nextId_++;
    Op op;
    op.kind = Op::Begin;
    op.id = id;
    op.fileName = fileName;
    op.madeOnFile = madeOnFile;
    op.file = file;
    enqueue(std::move(op));
    return id;
}

void RecoveryWriter::setBase(RecordId id, const RecordInfo& info, std::int64_t lastChangeMs, std::string base) {
    Op op;
    op.kind = Op::Base;
    op.id = id;
    op.info = info;
    op.lastChangeMs = lastChangeMs;
    op.bytes = std::move(base);
    enqueue(std::move(op));
}

void RecoveryWriter::append(RecordId id, std::string entries) {
    if (entries.empty()) return;
    Op op;
    op.kind = Op::Append;
    op.id = id;
    op.bytes = std::move(entries);
    enqueue(std::move(op));
}

void RecoveryWriter::remove(RecordId id) {
    Op op;
    op.kind = Op::Remove;
    op.id = id;
    enqueue(std::move(op));
}

void RecoveryWriter::enqueue(Op op) {
    // A run that never changes a document never starts the thread.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    bool wasEmpty = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wasEmpty = queue_.empty();
        if (wasEmpty) firstQueued_ = std::chrono::steady_clock::now();
        queue_.push_back(std::move(op));
    }
    if (wasEmpty) wake_.notify_one();
}

void RecoveryWriter::flush() {
    if (!thread_.joinable()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    const std::uint64_t ticket = ++flushAsked_;
    wake_.notify_one();
    done_.wait(lock, [&] { return flushDone_ >= ticket; });
}

std::optional<std::string> RecoveryWriter::takeFailure() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<std::string> out = std::move(failure_);
    failure_.reset();
    return out;
}

std::uint64_t RecoveryWriter::bytesWritten() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytesWritten_;
}

void RecoveryWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !queue_.empty() || flushAsked_ > flushDone_; });
        if (stop_ && queue_.empty()) break;
        // Gather what follows the first change for a moment: a burst of
        // keystrokes then costs one write and one sync.
        wake_.wait_until(lock, firstQueued_ + syncDelay_, [&] { return stop_ || flushAsked_ > flushDone_; });
        std::deque<Op> batch;
        batch.swap(queue_);
        const std::uint64_t ticket = flushAsked_;
        lock.unlock();

        for (Op& op : batch) process(op);
        for (auto& [id, live] : live_) {
            if (live.dirty && !live.failed && ::fdatasync(live.fd.get()) != 0) fail(&live, systemError(folder_));
            live.dirty = false;
        }
        if (namesChanged_ && dir_.valid()) ::fsync(dir_.get());
        namesChanged_ = false;

        lock.lock();
        flushDone_ = std::max(flushDone_, ticket);
        done_.notify_all();
    }
    flushDone_ = flushAsked_;
    done_.notify_all();
}

void RecoveryWriter::process(Op& op) {
    switch (op.kind) {
    case Op::Begin:
        live_[op.id].basis = basisOf(op.fileName, op.madeOnFile, op.file);
        return;
    case Op::Base:
        if (auto it = live_.find(op.id); it != live_.end()) writeBase(it->second, op);
        return;
    case Op::Append:
        if (auto it = live_.find(op.id); it != live_.end() && !it->second.failed && it->second.fd.valid()) {
            if (!writeAll(it->second.fd.get(), op.bytes)) {
                fail(&it->second, systemError(folder_));
                return;
            }
            it->second.dirty = true;
            std::lock_guard<std::mutex> lock(mutex_);
            bytesWritten_ += op.bytes.size();
        }
        return;
    case Op::Remove:
        if (auto it = live_.find(op.id); it != live_.end()) {
            if (!it->second.name.empty()) {
                ::unlinkat(dir_.get(), it->second.name.c_str(), 0);
                namesChanged_ = true;
            }
            live_.erase(it);
        }
        return;
    }
}

bool RecoveryWriter::openFolder() {
    if (dir_.valid()) return true;
    OpenedFolder opened = openRecoveryFolder(folder_, true);
    if (!opened.fd.valid()) {
        fail(nullptr, opened.error);
        return false;
    }
    dir_ = std::move(opened.fd);
    return true;
}

void RecoveryWriter::writeBase(Live& live, const Op& op) {
    if (live.failed || !openFolder()) {
        live.failed = true;
        return;
    }
    // The new file is complete and synced under a name of its own before it
    // is renamed over the record, so a crash leaves either the old record or
    // the new one, never a mixture.
    std::string name = live.name.empty() ? uniqueStem(op.id) + std::string(recordSuffix) : live.name;
    UniqueFd fd;
    for (int attempt = 0; attempt < 8 && !fd.valid(); ++attempt) {
        const std::string part = name + ".new";
        fd.reset(
            ::openat(dir_.get(), part.c_str(), O_CREAT | O_EXCL | O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.valid() || errno != EEXIST) break;
        if (live.name.empty())
            name = uniqueStem(op.id) + std::string(recordSuffix);
        else
            ::unlinkat(dir_.get(), part.c_str(), 0);  // left by an earlier run of this writer
    }
    if (!fd.valid()) {
        fail(&live, systemError(folder_));
        return;
    }
    const std::string part = name + ".new";
    RecordHeader header;
    header.info = op.info;
    header.basis = live.basis;
    header.lastChangeMs = op.lastChangeMs;
    const std::string head = encodeHeader(header, op.bytes);
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || !writeAll(fd.get(), head) || !writeAll(fd.get(), op.bytes) ||
        ::fdatasync(fd.get()) != 0 || ::renameat(dir_.get(), part.c_str(), dir_.get(), name.c_str()) != 0) {
        fail(&live, systemError(folder_));
        ::unlinkat(dir_.get(), part.c_str(), 0);
        return;
    }
    live.fd = std::move(fd);
    live.name = name;
    live.dirty = false;
    namesChanged_ = true;
    std::lock_guard<std::mutex> lock(mutex_);
    bytesWritten_ += head.size() + op.bytes.size();
}

void RecoveryWriter::fail(Live* live, const std::string& why) {
    if (live) live->failed = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_) failure_ = why;
    }
    if (onFailure_) onFailure_(why);
}

}  // namespace recovery
