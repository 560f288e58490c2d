// SPDX-License-Identifier: GPL-3.0-or-later
// The top-level keys of "Pathlet.ini" on the shared INI form, and its atomic rewrite.
#include "common/PathletIni.h"

#include <sys/stat.h>
#include <cerrno>

#include "common/FileLock.h"
#include "common/SafeFile.h"

namespace common::pathletini {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// The INI form works on groups. The keys of this file stand before any group
// header, so the text is held behind an unnamed group header of its own: its
// keys are exactly the file's top-level keys (a header further down ends them,
// as it would in the file), and the header is dropped again when written.
constexpr std::string_view kTopHeader = "[]\n";
constexpr std::string_view kTopGroup = "";

std::int64_t nanoseconds(const struct timespec& t) { return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

// The file's stamp now; nothing when it cannot be looked at.
std::optional<FileStamp> stampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return FileStamp{};
        return std::nullopt;
    }
    return FileStamp{true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::int64_t>(st.st_size), nanoseconds(st.st_mtim)};
}

}  // namespace

PathletIni PathletIni::parse(std::string_view bytes) {
    PathletIni ini;
    if (bytes.substr(0, kBom.size()) == kBom) {
        ini.bom_ = true;
        bytes.remove_prefix(kBom.size());
    }
    std::string held(kTopHeader);
    held.append(bytes);
    ini.doc_ = ini::IniDocument::parse(held);
    return ini;
}

PathletIni PathletIni::read(const std::string& path) {
    // A stamp taken before and after the read names the bytes read only when
    // both agree: the other program may replace the file in between.
    const std::optional<FileStamp> before = stampOf(path);
    std::string bytes;
    const bool readable = safefile::readWholeFile(path, bytes);
    const std::optional<FileStamp> after = stampOf(path);
    PathletIni ini = parse(readable ? bytes : std::string());
    if (before && before == after) ini.stamp_ = before;
    // Only a file that is not there starts empty; one that exists but cannot
    // be read must not be replaced by a file holding just the new keys.
    if (!readable) {
        struct stat st {};
        ini.unreadable_ = ::stat(path.c_str(), &st) == 0 || errno != ENOENT;
    }
    return ini;
}

std::optional<std::string> PathletIni::value(std::string_view key) const { return doc_.value(kTopGroup, key); }

std::string PathletIni::text(std::string_view key, std::string_view fallback) const {
    return doc_.text(kTopGroup, key, fallback);
}

std::int32_t PathletIni::number(std::string_view key, std::int32_t fallback) const {
    return doc_.number(kTopGroup, key, fallback);
}

bool PathletIni::set(const std::vector<ini::KeyValue>& values) {
    if (!doc_.set(kTopGroup, values)) return false;
    if (!values.empty()) changed_ = true;
    return true;
}

std::string PathletIni::serialize() const {
    std::string out = doc_.serialize();
    out.erase(0, kTopHeader.size());
    if (bom_) out.insert(0, kBom);
    return out;
}

bool PathletIni::close(const std::string& path) {
    if (!changed_) return true;
    if (unreadable_) return false;
    const std::string out = serialize();
    if (!safefile::writeFileSafely(path, out.data(), out.size())) return false;
    changed_ = false;
    return true;
}

bool update(const std::string& path, const std::function<void(PathletIni&)>& change) {
    // Without the lock in time the rewrite goes ahead all the same (see the header).
    const filelock::FileLock lock(path + lockSuffix, lockWait);
    PathletIni ini = PathletIni::read(path);
    change(ini);
    return ini.close(path);
}

std::uint32_t parseHandle(std::string_view value) {
    std::uint64_t id = 0;
    std::size_t i = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        id = id * 10 + static_cast<std::uint64_t>(value[i] - '0');
        if (id > 0xFFFFFFFFu) return 0;
    }
    return static_cast<std::uint32_t>(id);
}

}  // namespace common::pathletini
