// SPDX-License-Identifier: GPL-3.0-or-later
// Byte-exact loading and saving of editor text: blocks read straight into the control's buffer by several threads,
// line starts found as they arrive, and the buffer's two halves written as they lie.
#include "documents/EditorFile.h"

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "common/Charsets.h"
#include "common/SafeFile.h"
#include "documents/Document.h"
#include "documents/LineStarts.h"
#include "documents/LoadBudget.h"
#include "framework/LongWork.h"

namespace documents {

namespace {

// Whether the memory holds a file of `size` bytes with lines as found so far.
using Fits = std::function<bool(std::uint64_t size, std::uint64_t longest, std::uint64_t lines)>;

// One block of the file: where it lies, what was read of it and its line starts.
struct Block {
    std::uint64_t start = 0;
    std::uint64_t size = 0;
    std::uint64_t got = 0;  // less than size only where the file ended early
    std::vector<std::uint32_t> starts;
    std::uint64_t longest = 0;  // of the lines wholly inside the block
    bool done = false;
};

// Reads a file's bytes into the room the document gave, block by block, on as
// many threads as asked, each taking the next block, reading it straight into
// its place and finding its line starts while the bytes are still in the cache.
// The blocks are looked at in order as soon as they are done, so a line too
// long or a file too large for the memory stops the reading early.
class BlockReader {
public:
    BlockReader(int fd, char* room, std::uint64_t size, const FileWork& how, Fits fits)
        : fd_(fd), room_(room), size_(size), fits_(std::move(fits)) {
        const std::uint64_t block = std::max<std::uint64_t>(how.block, 1);
        for (std::uint64_t at = 0; at < size; at += block)
            blocks_.push_back(Block{at, std::min(block, size - at), 0, {}, 0, false});
        unsigned most = how.threads ? how.threads : std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
        threads_ = size > how.severalThreadsFrom ? std::max(1u, most) : 1u;
        threads_ = static_cast<unsigned>(std::min<std::size_t>(threads_, std::max<std::size_t>(1, blocks_.size())));
    }

    // On the work's thread; returns when every block is read or the reading stopped.
    void run(framework::LongWork::Progress& progress) {
        std::vector<std::thread> helpers;
        for (unsigned i = 1; i < threads_; ++i) helpers.emplace_back([this, &progress] { readBlocks(progress); });
        readBlocks(progress);
        for (std::thread& t : helpers) t.join();
        if (!stopped_) finishLines();
    }

    int error() const { return error_; }
    ReadResult refused() const { return refused_; }
    std::uint64_t length() const { return length_; }
    std::uint64_t longest() const { return longest_; }
    std::uint64_t lineStartCount() const { return lines_; }

    // The line starts, block by block, for the control.
    std::vector<Document::Loading::LineStarts> lineStarts() const {
        std::vector<Document::Loading::LineStarts> out;
        for (const Block& b : blocks_) {
            if (b.start >= length_) break;
            if (!b.starts.empty())
                out.push_back({static_cast<Document::Position>(b.start), b.starts.data(), b.starts.size()});
        }
        return out;
    }

private:
    // A block's line starts that find no room stop the reading as a file too
    // large for the memory (on a helper thread nothing else would catch it).
    void readBlocks(framework::LongWork::Progress& progress) {
        try {
            readEachBlock(progress);
        } catch (const std::bad_alloc&) {
            stop(ReadResult::TooLargeForMemory);
        }
    }

    void readEachBlock(framework::LongWork::Progress& progress) {
        for (;;) {
            const std::size_t k = next_.fetch_add(1);
            if (k >= blocks_.size() || stopped_.load() || progress.cancelled()) return;
            Block& b = blocks_[k];
            char* p = room_ + b.start;
            while (b.got < b.size) {
                const ssize_t n = ::pread(fd_, p + b.got, b.size - b.got, static_cast<off_t>(b.start + b.got));
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    stop(ReadResult::CannotOpen, errno);
                    return;
                }
                if (n == 0) break;  // the file is shorter than it was
                b.got += static_cast<std::uint64_t>(n);
            }
            b.starts.resize(linestarts::count(p, b.got));
            linestarts::find(p, b.got, b.starts.data());
            for (std::size_t i = 1; i < b.starts.size(); ++i)
                b.longest = std::max(b.longest, linestarts::lineLength(p, b.starts[i - 1], b.starts[i]));
            progress.advance(b.got);
            settle(k);
        }
    }

    void stop(ReadResult why, int error = 0) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stopped_) return;
        refused_ = why;
        error_ = error;
        stopped_ = true;
    }

    // Takes the blocks done so far in order: the lines they show so far must
    // fit (the line ends at block borders are counted exactly afterwards).
    void settle(std::size_t k) {
        const std::lock_guard<std::mutex> lock(mutex_);
        blocks_[k].done = true;
        while (!stopped_ && settled_ < blocks_.size() && blocks_[settled_].done) {
            const Block& b = blocks_[settled_++];
            if (b.starts.empty()) {
                open_ += b.got;
            } else {
                seenLongest_ = std::max({seenLongest_, open_ + b.starts.front(), b.longest});
                open_ = b.got - b.starts.back();
            }
            seenLines_ += b.starts.size();
            // A line end counted in a line's length is at most two bytes.
            const std::uint64_t longest = std::max(seenLongest_, open_);
            if (longest > loadbudget::longestLine + 2) {
                refused_ = ReadResult::LineTooLong;
                stopped_ = true;
            } else if (!fits_(size_, longest > 2 ? longest - 2 : 0, seenLines_)) {
                refused_ = ReadResult::TooLargeForMemory;
                stopped_ = true;
            }
            // A file that ended early ends the text here.
            if (b.got < b.size) break;
        }
    }

    // The text's length, the CR LF pairs split between blocks, the longest line and the count.
    void finishLines() {
        length_ = 0;
        for (const Block& b : blocks_) {
            length_ = b.start + b.got;
            if (b.got < b.size) break;
        }
        std::uint64_t previous = 0;  // the start of the line that runs into the next block
        lines_ = 0;
        longest_ = 0;
        for (std::size_t k = 0; k < blocks_.size() && blocks_[k].start < length_; ++k) {
            Block& b = blocks_[k];
            // A CR ending the block before and an LF beginning this one: one
            // line end, whose start the block before counted at its end.
            if (k > 0 && linestarts::crLfAcross(room_[b.start - 1], room_[b.start])) {
                Block& before = blocks_[k - 1];
                if (!before.starts.empty() && before.start + before.starts.back() == b.start) {
                    before.starts.pop_back();
                    --lines_;
                    previous = before.starts.empty() ? previousBefore(k - 1) : before.start + before.starts.back();
                }
            }
            if (!b.starts.empty()) {
                longest_ = std::max(
                    {longest_, linestarts::lineLength(room_, previous, b.start + b.starts.front()), b.longest});
                previous = b.start + b.starts.back();
            }
            lines_ += b.starts.size();
        }
        longest_ = std::max(longest_, length_ - previous);
        if (longest_ > loadbudget::longestLine)
            refused_ = ReadResult::LineTooLong;
        else if (!fits_(size_, longest_, lines_))
            refused_ = ReadResult::TooLargeForMemory;
    }

    // The last line start before block k, or 0.
    std::uint64_t previousBefore(std::size_t k) const {
        while (k-- > 0)
            if (!blocks_[k].starts.empty()) return blocks_[k].start + blocks_[k].starts.back();
        return 0;
    }

    const int fd_;
    char* const room_;
    const std::uint64_t size_;
    const Fits fits_;
    std::vector<Block> blocks_;
    unsigned threads_ = 1;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    std::size_t settled_ = 0;
    std::uint64_t open_ = 0;  // bytes since the last line start of the settled blocks
    std::uint64_t seenLongest_ = 0;
    std::uint64_t seenLines_ = 0;
    ReadResult refused_ = ReadResult::Loaded;
    int error_ = 0;
    std::uint64_t length_ = 0;
    std::uint64_t longest_ = 0;
    std::uint64_t lines_ = 0;
};

void runWork(const FileWork& how, framework::LongWork::Kind kind, const std::string& path,
             framework::LongWork::Progress& progress, const std::function<void()>& work) {
    framework::WorkInPlace here;
    (how.work ? *how.work : static_cast<framework::LongWork&>(here)).run(kind, path, progress, work);
}

// A file whose size says nothing (one of the system's own, which tell 0) is
// read to its end first and then handed over as one block.
ReadResult readUnsized(Document::Loading& loading, int fd, const Fits& fits, common::safefile::Failure* failure) {
    std::string bytes;
    std::vector<char> buf(std::size_t{1} << 16);
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (failure) *failure = common::safefile::Failure{errno, false};
            return ReadResult::CannotOpen;
        }
        if (n == 0) break;
        bytes.append(buf.data(), static_cast<std::size_t>(n));
        if (!fits(bytes.size(), 0, 0)) return ReadResult::TooLargeForMemory;
    }
    std::vector<std::uint32_t> starts(linestarts::count(bytes.data(), bytes.size()));
    linestarts::find(bytes.data(), bytes.size(), starts.data());
    std::uint64_t longest = 0, previous = 0;
    for (std::uint32_t s : starts) {
        longest = std::max(longest, linestarts::lineLength(bytes.data(), previous, s));
        previous = s;
    }
    longest = std::max<std::uint64_t>(longest, bytes.size() - previous);
    if (longest > loadbudget::longestLine) return ReadResult::LineTooLong;
    if (!fits(bytes.size(), longest, starts.size())) return ReadResult::TooLargeForMemory;
    char* room = loading.room(bytes.size(), loadbudget::typingRoom(bytes.size()));
    if (!room) return ReadResult::TooLargeForMemory;
    if (!bytes.empty()) std::memcpy(room, bytes.data(), bytes.size());
    std::vector<Document::Loading::LineStarts> lines;
    if (!starts.empty()) lines.push_back({0, starts.data(), starts.size()});
    return loading.commit(bytes.size(), lines) ? ReadResult::Loaded : ReadResult::TooLargeForMemory;
}

}  // namespace

// The estimate of free memory can be wrong (an address-space limit, memory
// taken by others meanwhile): when the control then finds no room, the load is
// refused as one that cannot fit, and the program goes on.
ReadResult readEditorFile(Document& document, const std::string& path, std::optional<std::uint64_t> available,
                          common::safefile::Failure* failure, const FileWork& how) try {
    Document::Loading loading(document);
    std::uint64_t size = 0;
    const int fd = common::safefile::openForReading(path, size, failure);
    if (fd < 0) return ReadResult::CannotOpen;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } const closer{fd};
    // A plain text's styles are never written, so they take no memory.
    const bool styled = document.isHtml();
    const Fits fits = [&](std::uint64_t s, std::uint64_t longest, std::uint64_t lines) {
        return !available || loadbudget::fits(loadbudget::bytesNeeded(s, longest, lines, styled), *available);
    };
    if (!fits(size, 0, 0)) return ReadResult::TooLargeForMemory;
    ReadResult result = ReadResult::Loaded;
    if (size == 0) {
        result = readUnsized(loading, fd, fits, failure);
    } else {
        char* room = loading.room(size, loadbudget::typingRoom(size));
        if (!room) return ReadResult::TooLargeForMemory;
        BlockReader reader(fd, room, size, how, fits);
        framework::LongWork::Progress progress(size);
        runWork(how, framework::LongWork::Kind::Opening, path, progress, [&] { reader.run(progress); });
        if (progress.cancelled()) return ReadResult::Cancelled;
        if (reader.refused() == ReadResult::CannotOpen) {
            if (failure) *failure = common::safefile::Failure{reader.error(), false};
            return ReadResult::CannotOpen;
        }
        if (reader.refused() != ReadResult::Loaded) return reader.refused();
        result =
            loading.commit(reader.length(), reader.lineStarts()) ? ReadResult::Loaded : ReadResult::TooLargeForMemory;
    }
    if (result == ReadResult::Loaded) {
        // Shown in UTF-8, or in the single-byte set of a page in an older one.
        document.setCharset(common::chooseCharset(document.textInPlace(), document.isHtml()));
        loading.finish();
    }
    return result;
} catch (const std::bad_alloc&) {
    return ReadResult::TooLargeForMemory;
}

bool writeEditorFile(const Document& document, const std::string& path, common::safefile::Failure* failure,
                     const FileWork& how) {
    if (path.size() <= 4) return false;
    // The writing thread reads the buffer where it lies: nothing may move or
    // change it meanwhile.
    const Document::Pin pin(document);
    const auto [before, after] = document.halves();
    std::vector<common::safefile::Piece> pieces;
    for (const std::string_view half : {before, after})
        if (!half.empty()) pieces.push_back({half.data(), half.size()});
    framework::LongWork::Progress progress(before.size() + after.size());
    bool written = false;
    common::safefile::Failure why;
    runWork(how, framework::LongWork::Kind::Saving, path, progress, [&] {
        std::uint64_t told = 0;
        written = common::safefile::writeFileSafely(path, pieces, common::safefile::Links::Follow, &why,
                                                    [&](std::uint64_t done) {
                                                        progress.advance(done - told);
                                                        told = done;
                                                        return !progress.cancelled();
                                                    });
    });
    if (!written && failure) *failure = why;
    return written;
}

}  // namespace documents
