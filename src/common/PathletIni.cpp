// The top-level keys of "Pathlet.ini" on the shared INI form, and its atomic rewrite.
#include "common/PathletIni.h"

#include <cerrno>
#include <sys/stat.h>

#include "common/SafeFile.h"

namespace pathletini {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// The INI form works on groups. The keys of this file stand before any group
// header, so the text is held behind an unnamed group header of its own: its
// keys are exactly the file's top-level keys (a header further down ends them,
// as it would in the file), and the header is dropped again when written.
constexpr std::string_view kTopHeader = "[]\n";
constexpr std::string_view kTopGroup = "";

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
    std::string bytes;
    if (safefile::readWholeFile(path, bytes)) return parse(bytes);
    PathletIni ini = parse({});
    struct stat st {};
    // Only a file that is not there starts empty; one that exists but cannot
    // be read must not be replaced by a file holding just the new keys.
    ini.unreadable_ = ::stat(path.c_str(), &st) == 0 || errno != ENOENT;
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

std::uint32_t parseHandle(std::string_view value) {
    std::uint64_t id = 0;
    std::size_t i = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        id = id * 10 + static_cast<std::uint64_t>(value[i] - '0');
        if (id > 0xFFFFFFFFu) return 0;
    }
    return static_cast<std::uint32_t>(id);
}

}  // namespace pathletini
