// SPDX-License-Identifier: GPL-3.0-or-later
// Remote folders as lists of names, the texts the transfer window shows for them,
// and the checks that keep server-chosen names from changing what a path means.
#include "ftp/RemotePath.h"

#include <algorithm>

namespace ftp {

// Turns remote paths into lists of names and back, and decides which names may stand as a step in
// them. Working on lists means that a slash only matters where text is split or joined. Links are
// resolved purely on the names, without asking the server. The partial upload names are built and
// recognised from the same constants, and public addresses are put together from encoded steps.
RemoteFolder splitServerPath(std::string_view path) {
    RemoteFolder out;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        auto slash = path.find('/', pos);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view part = path.substr(pos, slash - pos);
        // Leading, doubled and trailing slashes make the empty parts: "/a//b/" gives {"a", "b"}.
        // ".." is kept as a name here; only resolveLinkTarget climbs.
        if (!part.empty() && part != ".") out.emplace_back(part);
        pos = slash + 1;
    }
    return out;
}

std::string folderText(const RemoteFolder& folder) {
    if (folder.empty()) return "/";
    std::string text;
    for (const auto& name : folder) {
        text += '/';
        text += name;
    }
    return text;
}

std::string locationText(const RemoteFolder& folder, std::string_view name) {
    // folderText gives "/" for the root, which would make "//name" here, so the root starts from
    // an empty text.
    std::string text = folder.empty() ? std::string() : folderText(folder);
    text += '/';
    text += name;
    return text;
}

RemoteFolder childFolder(const RemoteFolder& folder, const std::string& name) {
    RemoteFolder child = folder;
    child.push_back(name);
    return child;
}

bool isWithin(const RemoteFolder& path, const RemoteFolder& base) {
    // Whole names are compared, so {"site2"} is not within {"site"}. The size test must come
    // first, as std::equal reads as many names from path as base has.
    return path.size() >= base.size() && std::equal(base.begin(), base.end(), path.begin());
}

std::optional<RemoteFolder> resolveLinkTarget(const RemoteFolder& folder, std::string_view target) {
    if (target.empty()) return std::nullopt;
    // A relative target starts from the link's own folder: "../site" in {"a", "b"} drops "b" and
    // gives {"a", "site"}.
    RemoteFolder path = target.front() == '/' ? RemoteFolder{} : folder;
    std::size_t pos = 0;
    while (pos <= target.size()) {
        auto slash = target.find('/', pos);
        if (slash == std::string_view::npos) slash = target.size();
        const std::string_view step = target.substr(pos, slash - pos);
        pos = slash + 1;
        if (step.empty() || step == ".") continue;
        if (step == "..") {
            // Climbing above the root gives no folder, rather than staying at the root.
            if (path.empty()) return std::nullopt;
            path.pop_back();
        } else if (isAddressableRemoteName(step)) {
            path.emplace_back(step);
        } else {
            return std::nullopt;
        }
    }
    return path;
}

bool isAddressableRemoteName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '/' || c == '\0' || c == '\r' || c == '\n'; });
}

bool isSafeLocalName(std::string_view name) {
    // 255 bytes is the longest name Linux file systems take.
    if (!isAddressableRemoteName(name) || name.size() > 255) return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20. The
        // cast lets UTF-8 names through.
        const auto u = static_cast<unsigned char>(c);
        return c == '\\' || u < 0x20 || u == 0x7F;
    });
}

namespace {
constexpr std::string_view partPrefix = ".orvel-", partSuffix = ".part";
constexpr std::size_t partDigits = 12;
}  // namespace

std::string partialUploadName(std::uint64_t random) {
    static const char* hex = "0123456789abcdef";
    std::string name(partPrefix);
    // Takes the lowest four bits first, so 0x1a gives "a1" and ten zeros. Twelve digits use the
    // low 48 bits; the rest of the number has no effect.
    for (std::size_t i = 0; i < partDigits; ++i, random >>= 4) name += hex[random & 15];
    return name += partSuffix;
}

bool isPartialUploadName(std::string_view name) {
    // The exact length is checked first, which keeps the substr calls below within the name.
    if (name.size() != partPrefix.size() + partDigits + partSuffix.size()) return false;
    if (name.substr(0, partPrefix.size()) != partPrefix || name.substr(name.size() - partSuffix.size()) != partSuffix)
        return false;
    const std::string_view digits = name.substr(partPrefix.size(), partDigits);
    // Capital digits are refused, as partialUploadName writes small ones only.
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string lastCharacters(std::string_view text, std::size_t n) {
    return std::string(text.size() > n ? text.substr(text.size() - n) : text);
}

std::string escapePathStep(std::string_view step) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(step.size());
    for (char c : step) {
        // Without the cast a negative char would give a wrong index into hex. The two UTF-8 bytes
        // C3 A9 become "%C3%A9", and a slash within a step becomes "%2F".
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

std::string publicAddress(std::string_view access, const RemoteFolder& startFolder, const RemoteFolder& folder,
                          std::string_view name) {
    std::size_t skip = 0;
    if (folder.size() >= startFolder.size() && std::equal(startFolder.begin(), startFolder.end(), folder.begin()))
        skip = startFolder.size();
    // No slash is put between access and the first step, so access has to end in one. With start
    // folder {"www"}, folder {"www", "img"} and name "a b.png", "img/a%20b.png" is added to it.
    std::string address(access);
    for (std::size_t i = skip; i < folder.size(); ++i) {
        address += escapePathStep(folder[i]);
        address += '/';
    }
    address += escapePathStep(name);
    return address;
}

}  // namespace ftp
