// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery writer's thread: record files made beside their final name, renamed into place, appended and synced.
#include "recovery/RecoveryWriter.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <vector>

#include "common/OwnLinks.h"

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

// A base copied from the document's file goes this far between looks at the queue.
constexpr std::uint64_t kCopyStep = std::uint64_t{64} << 20;

std::int64_t modifiedNs(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

BaseIdentity baseIdentityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size), modifiedNs(st)};
}

// The file still holds the bytes it held with identity `file`. A new name of
// the file changes its status-change time, nothing else.
bool sameBytes(const FileIdentity& file, const struct stat& st) {
    return file.device == static_cast<std::uint64_t>(st.st_dev) &&
           file.inode == static_cast<std::uint64_t>(st.st_ino) && file.size == static_cast<std::uint64_t>(st.st_size) &&
           file.modifiedNs == modifiedNs(st);
}

bool inMyGroups(gid_t gid) {
    if (gid == ::getegid()) return true;
    const int n = ::getgroups(0, nullptr);
    if (n <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(n));
    const int got = ::getgroups(n, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// Whether a save will replace the file by a new one (leaving a link of ours
// with the old bytes) rather than write into it: the safe writer writes in
// place where the owner and group could not be given to a new file, or no
// file can be added to the folder the file is in.
bool saveReplaces(const std::string& fileName, const struct stat& st) {
    const uid_t me = ::geteuid();
    if (me != 0 && (st.st_uid != me || !inMyGroups(st.st_gid))) return false;
    char* real = ::realpath(fileName.c_str(), nullptr);
    if (!real) return false;
    std::string folder(real);
    std::free(real);
    folder.resize(folder.rfind('/'));
    if (folder.empty()) folder = "/";
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace

RecoveryWriter::RecoveryWriter(std::string folder, std::chrono::milliseconds syncDelay, Reports reports)
    : folder_(std::move(folder)), syncDelay_(syncDelay), reports_(std::move(reports)) {
    // Bases linked to the user's files here are not the user's names of them.
    common::safefile::addOwnLinkFolder(folder_);
    common::safefile::addOwnLinkFolder(folder_ + "/" + std::string(damagedFolderName));
}

RecoveryWriter::~RecoveryWriter() {
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    common::safefile::removeOwnLinkFolder(folder_ + "/" + std::string(damagedFolderName));
    common::safefile::removeOwnLinkFolder(folder_);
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

RecoveryWriter::RecordId RecoveryWriter::beginOnFile(const RecordInfo& info, std::int64_t timeMs,
                                                     const FileIdentity& file) {
    const RecordId id = nextId_++;
    Op op;
    op.kind = Op::BeginOnFile;
    op.id = id;
    op.fileName = info.fileName;
    op.madeOnFile = true;
    op.file = file;
    op.info = info;
    op.lastChangeMs = timeMs;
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

bool RecoveryWriter::takeBaseWanted(RecordId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    return baseWanted_.erase(id) > 0;
}

RecoveryWriter::BaseWay RecoveryWriter::baseWay(RecordId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = ways_.find(id);
    return it == ways_.end() ? BaseWay::None : it->second;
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
        wake_.wait(lock, [&] { return stop_ || !queue_.empty() || flushAsked_ > flushDone_ || copyPending_; });
        if (stop_ && queue_.empty()) break;
        // Gather what follows the first change for a moment: a burst of
        // keystrokes then costs one write and one sync. A base being copied
        // goes on meanwhile instead.
        if (!copyPending_)
            wake_.wait_until(lock, firstQueued_ + syncDelay_, [&] { return stop_ || flushAsked_ > flushDone_; });
        std::deque<Op> batch;
        batch.swap(queue_);
        const std::uint64_t ticket = flushAsked_;
        lock.unlock();

        for (Op& op : batch) process(op);
        bool copying = false;
        for (auto& [id, live] : live_) {
            if (!live.copying) continue;
            copyStep(live);
            copying = copying || live.copying != nullptr;
        }
        for (auto& [id, live] : live_) {
            if (live.dirty && !live.failed && ::fdatasync(live.fd.get()) != 0) fail(&live, systemError(folder_));
            live.dirty = false;
        }
        if (namesChanged_ && dir_.valid()) ::fsync(dir_.get());
        namesChanged_ = false;
        checkSharedBases();
        // Recording works again once something was written and no record is
        // left failing: the next failure is a new episode, told again.
        if (!healthy_ && wroteInBatch_ &&
            std::none_of(live_.begin(), live_.end(), [](const auto& l) { return l.second.failed; }))
            healthy_ = true;
        wroteInBatch_ = false;

        lock.lock();
        copyPending_ = copying;
        if (!copying) flushDone_ = std::max(flushDone_, ticket);
        done_.notify_all();
    }
    lock.unlock();
    // A base still being copied never became a record.
    for (auto& [id, live] : live_)
        if (live.copying) dropSeparateBase(live);
    lock.lock();
    flushDone_ = flushAsked_;
    done_.notify_all();
}

void RecoveryWriter::process(Op& op) {
    switch (op.kind) {
    case Op::Begin:
        live_[op.id].id = op.id;
        live_[op.id].basis = basisOf(op.fileName, op.madeOnFile, op.file);
        return;
    case Op::BeginOnFile: {
        Live& live = live_[op.id];
        live.id = op.id;
        beginOnFile(live, op);
        return;
    }
    case Op::Base:
        if (auto it = live_.find(op.id); it != live_.end()) writeBase(it->second, op);
        return;
    case Op::Append:
        if (auto it = live_.find(op.id); it != live_.end()) {
            Live& live = it->second;
            if (live.copying) {
                live.held += op.bytes;
                return;
            }
            if (live.failed || !live.fd.valid()) return;
            if (!writeAll(live.fd.get(), op.bytes)) {
                fail(&live, systemError(folder_));
                return;
            }
            live.dirty = true;
            wroteInBatch_ = true;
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
            dropSeparateBase(it->second);
            live_.erase(it);
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            baseWanted_.erase(op.id);
            ways_.erase(op.id);
        }
        return;
    }
}

bool RecoveryWriter::openFolder() {
    if (dir_.valid()) return true;
    OpenedFolder opened = openRecoveryFolder(folder_, true);
    if (!opened.fd.valid()) {
        lastFolderError_ = opened.error;
        return false;
    }
    dir_ = std::move(opened.fd);
    return true;
}

// A new part file "<stem>.orvr.new", locked; name becomes "<stem>.orvr" (or
// stays the record's name when it has one).
bool RecoveryWriter::openPart(Live& live, std::string& name, UniqueFd& fd) {
    name = live.name.empty() ? uniqueStem(live.id) + std::string(recordSuffix) : live.name;
    for (int attempt = 0; attempt < 8 && !fd.valid(); ++attempt) {
        const std::string part = name + ".new";
        fd.reset(
            ::openat(dir_.get(), part.c_str(), O_CREAT | O_EXCL | O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.valid() || errno != EEXIST) break;
        if (live.name.empty())
            name = uniqueStem(live.id) + std::string(recordSuffix);
        else
            ::unlinkat(dir_.get(), part.c_str(), 0);  // left by an earlier run of this writer
    }
    if (!fd.valid()) return false;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        ::unlinkat(dir_.get(), (name + ".new").c_str(), 0);
        fd.reset();
        return false;
    }
    return true;
}

void RecoveryWriter::beginOnFile(Live& live, const Op& op) {
    // The base is the file's bytes as they were when the text was: nothing
    // reads the whole file for a digest.
    live.basis.madeOnFile = true;
    if (!openFolder()) {
        fail(&live, lastFolderError_);
        return;
    }
    UniqueFd from(::open(op.fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    // A name added or taken away (the base of an earlier record, linked and
    // gone again) changes the file's status time, not its bytes.
    if (!from.valid() || ::fstat(from.get(), &st) != 0 || !S_ISREG(st.st_mode) || !sameBytes(*op.file, st)) {
        // Changed since the text was loaded or saved: only the text itself will do.
        wantBase(live, true);
        return;
    }
    std::string name;
    if (!openPart(live, name, live.part)) {
        fail(&live, systemError(folder_));
        return;
    }
    live.pendingName = name;
    live.baseName = baseNameFor(name);
    if (makeBase(live, op, from.get(), st) && live.copying) live.copying->from = std::move(from);
}

bool RecoveryWriter::makeBase(Live& live, const Op& op, int from, const struct stat& st) {
    RecordHeader header;
    header.info = op.info;
    header.basis = live.basis;
    header.lastChangeMs = op.lastChangeMs;
    const FileIdentity& file = *op.file;
    const char* base = live.baseName.c_str();

    // A clone shares the file's blocks until either is written: as cheap as
    // a link, and nothing done to the file later reaches it.
    UniqueFd to(::openat(dir_.get(), base, O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!to.valid()) {
        fail(&live, systemError(folder_));
        dropSeparateBase(live);
        return false;
    }
    struct stat after {};
    if (::ioctl(to.get(), FICLONE, from) == 0) {
        if (::fstat(from, &after) != 0 || !sameBytes(file, after) || ::fdatasync(to.get()) != 0 ||
            ::fstat(to.get(), &after) != 0) {
            dropSeparateBase(live);
            wantBase(live, true);
            return false;
        }
        live.baseFd = std::move(to);
        live.baseIdentity = baseIdentityOf(after);
        setWay(live.id, BaseWay::Clone);
        header.separateBase = live.baseIdentity;
        finishOnFile(live, header);
        return true;
    }

    // A link: the save replaces the document's file by a new one, and the
    // link keeps the old bytes. Only for a file that has no other name of the
    // user's, which a save would write into.
    struct stat folderSt {};
    const bool sameFileSystem = ::fstat(dir_.get(), &folderSt) == 0 && folderSt.st_dev == st.st_dev;
    if (sameFileSystem &&
        st.st_nlink <= 1 + common::safefile::ownLinkCount(static_cast<std::uint64_t>(st.st_dev),
                                                          static_cast<std::uint64_t>(st.st_ino)) &&
        saveReplaces(op.fileName, st)) {
        to.reset();
        ::unlinkat(dir_.get(), base, 0);
        const std::string self = "/proc/self/fd/" + std::to_string(from);
        if (::linkat(AT_FDCWD, self.c_str(), dir_.get(), base, AT_SYMLINK_FOLLOW) == 0) {
            if (::fstat(from, &after) != 0 || !sameBytes(file, after)) {
                dropSeparateBase(live);
                wantBase(live, true);
                return false;
            }
            live.baseFd.reset(::dup(from));
            live.baseIdentity = baseIdentityOf(after);
            live.baseShared = true;
            setWay(live.id, BaseWay::Link);
            header.separateBase = live.baseIdentity;
            finishOnFile(live, header);
            return true;
        }
        to.reset(::openat(dir_.get(), base, O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!to.valid()) {
            fail(&live, systemError(folder_));
            dropSeparateBase(live);
            return false;
        }
    }

    // A copy, made in steps between the other records' work. Its room is
    // taken first, so a disk without it fails at once.
    if (int err = ::posix_fallocate(to.get(), 0, static_cast<off_t>(file.size));
        err != 0 && err != EOPNOTSUPP && err != EINVAL) {
        errno = err;
        fail(&live, systemError(folder_));
        dropSeparateBase(live);
        return false;
    }
    live.baseFd = std::move(to);
    live.copying = std::make_unique<Copying>();
    live.copying->file = file;
    live.copying->header = header;
    return true;
}

void RecoveryWriter::copyStep(Live& live) {
    Copying& c = *live.copying;
    const std::uint64_t size = c.file.size;
    std::uint64_t budget = kCopyStep;
    std::vector<char> buffer;
    while (budget > 0 && c.done < size) {
        const std::size_t want = static_cast<std::size_t>(std::min(budget, size - c.done));
        ssize_t n = 0;
        if (!c.plainCopy) {
            loff_t in = static_cast<loff_t>(c.done), out = static_cast<loff_t>(c.done);
            n = ::copy_file_range(c.from.get(), &in, live.baseFd.get(), &out, want, 0);
            if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                c.plainCopy = true;
                continue;
            }
        } else {
            if (buffer.empty()) buffer.resize(std::size_t{1} << 20);
            n = ::pread(c.from.get(), buffer.data(), std::min(want, buffer.size()), static_cast<off_t>(c.done));
            if (n > 0) {
                ssize_t put = 0;
                while (put < n) {
                    const ssize_t w = ::pwrite(live.baseFd.get(), buffer.data() + put,
                                               static_cast<std::size_t>(n - put), static_cast<off_t>(c.done) + put);
                    if (w < 0 && errno == EINTR) continue;
                    if (w <= 0) {
                        n = -1;
                        break;
                    }
                    put += w;
                }
            }
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            fail(&live, systemError(folder_));
            dropSeparateBase(live);
            return;
        }
        if (n == 0) break;  // the file became shorter: its identity tells below
        c.done += static_cast<std::uint64_t>(n);
        budget -= static_cast<std::uint64_t>(n);
    }
    if (c.done < size && budget == 0) return;  // more next time

    struct stat after {};
    if (c.done != size || ::fstat(c.from.get(), &after) != 0 || !sameBytes(c.file, after)) {
        dropSeparateBase(live);
        wantBase(live, true);
        return;
    }
    if (::fdatasync(live.baseFd.get()) != 0 || ::fstat(live.baseFd.get(), &after) != 0) {
        fail(&live, systemError(folder_));
        dropSeparateBase(live);
        return;
    }
    RecordHeader header = c.header;
    live.copying.reset();
    live.baseIdentity = baseIdentityOf(after);
    header.separateBase = live.baseIdentity;
    setWay(live.id, BaseWay::FileCopy);
    finishOnFile(live, header);
}

// The base is in place: the record (header, then the journal that waited)
// becomes visible under its name.
void RecoveryWriter::finishOnFile(Live& live, const RecordHeader& header) {
    const std::string name = live.pendingName;
    const std::string part = name + ".new";
    const std::string head = encodeHeader(header, {});
    // The base's name reaches the disk before the record that needs it.
    if (::fsync(dir_.get()) != 0 || !writeAll(live.part.get(), head) || !writeAll(live.part.get(), live.held) ||
        ::fdatasync(live.part.get()) != 0 || ::renameat(dir_.get(), part.c_str(), dir_.get(), name.c_str()) != 0) {
        fail(&live, systemError(folder_));
        dropSeparateBase(live);
        return;
    }
    const std::size_t written = head.size() + live.held.size();
    live.held = std::string();
    live.pendingName.clear();
    live.fd = std::move(live.part);
    live.name = name;
    live.dirty = false;
    namesChanged_ = true;
    wroteInBatch_ = true;
    std::lock_guard<std::mutex> lock(mutex_);
    bytesWritten_ += written;
}

// Forgets the record's separate base (and a record still being made with it).
void RecoveryWriter::dropSeparateBase(Live& live) {
    if (!live.baseName.empty() && dir_.valid()) {
        ::unlinkat(dir_.get(), live.baseName.c_str(), 0);
        namesChanged_ = true;
    }
    if (live.part.valid()) {
        ::unlinkat(dir_.get(), (live.pendingName + ".new").c_str(), 0);
        live.part.reset();
    }
    live.pendingName.clear();
    live.baseName.clear();
    live.baseFd.reset();
    live.baseShared = false;
    live.copying.reset();
    live.held = std::string();
}

void RecoveryWriter::writeBase(Live& live, const Op& op) {
    if (!openFolder()) {
        fail(&live, lastFolderError_);
        return;
    }
    // The text was made on the file's bytes that the separate base holds (or
    // is being copied from): the record keeps their digest when the separate
    // base goes.
    FileBasis basis = live.basis;
    if (basis.madeOnFile && !basis.digestKnown && (live.copying || live.baseFd.valid())) {
        const int from = live.copying ? live.copying->from.get() : live.baseFd.get();
        const auto unchanged = [&] {
            struct stat st {};
            if (::fstat(from, &st) != 0) return false;
            return live.copying ? sameBytes(live.copying->file, st) : baseIdentityOf(st) == live.baseIdentity;
        };
        if (unchanged()) {
            const std::optional<Digest> digest = digestOfFile(from);
            if (digest && unchanged()) {
                basis.digestKnown = true;
                basis.digest = *digest;
            }
        }
    }
    // The text supersedes a base that is still being copied.
    if (live.copying) dropSeparateBase(live);
    // The new file is complete and synced under a name of its own before it
    // is renamed over the record, so a crash leaves either the old record or
    // the new one, never a mixture.
    std::string name;
    UniqueFd fd;
    if (!openPart(live, name, fd)) {
        fail(&live, systemError(folder_));
        return;
    }
    const std::string part = name + ".new";
    RecordHeader header;
    header.info = op.info;
    header.basis = basis;
    header.lastChangeMs = op.lastChangeMs;
    const std::string head = encodeHeader(header, op.bytes);
    if (!writeAll(fd.get(), head) || !writeAll(fd.get(), op.bytes) || ::fdatasync(fd.get()) != 0 ||
        ::renameat(dir_.get(), part.c_str(), dir_.get(), name.c_str()) != 0) {
        fail(&live, systemError(folder_));
        ::unlinkat(dir_.get(), part.c_str(), 0);
        return;
    }
    live.basis = basis;
    dropSeparateBase(live);
    live.fd = std::move(fd);
    live.name = name;
    live.dirty = false;
    live.failed = false;
    namesChanged_ = true;
    wroteInBatch_ = true;
    setWay(live.id, BaseWay::Inline);
    std::lock_guard<std::mutex> lock(mutex_);
    baseWanted_.erase(live.id);
    bytesWritten_ += head.size() + op.bytes.size();
}

// A linked base is the document's file itself: when another program writes
// into the file, the base no longer holds the text's start, and the document
// is asked for its text.
void RecoveryWriter::checkSharedBases() {
    for (auto& [id, live] : live_) {
        if (!live.baseShared || !live.baseFd.valid()) continue;
        struct stat st {};
        if (::fstat(live.baseFd.get(), &st) == 0 && baseIdentityOf(st) == live.baseIdentity) continue;
        live.baseShared = false;
        wantBase(live, true);
    }
}

void RecoveryWriter::fail(Live* live, const std::string& why) {
    if (live) {
        live->failed = true;
        // Tried again with a fresh base at the document's next change.
        wantBase(*live, false);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_) failure_ = why;
    }
    if (!healthy_) return;
    healthy_ = false;
    if (reports_.failed) reports_.failed(why);
}

void RecoveryWriter::wantBase(Live& live, bool tell) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        baseWanted_.insert(live.id);
    }
    if (tell && reports_.baseWanted) reports_.baseWanted(live.id);
}

void RecoveryWriter::setWay(RecordId id, BaseWay way) {
    std::lock_guard<std::mutex> lock(mutex_);
    ways_[id] = way;
}

}  // namespace recovery
