// SPDX-License-Identifier: GPL-3.0-or-later
// SSH host keys: their fingerprints, and what OpenSSH's known_hosts files say of them.
#include "ftp/KnownHosts.h"

#include <array>
#include <cstdint>

#include "common/AsciiCase.h"
#include "common/SafeFile.h"
#include "ftp/Digests.h"

namespace ftp {

namespace {

// Answers what known_hosts text says of a server's key, and adds keys to such a file. Lookups run
// through forEachLineFor, which splits each line, matches its host field, decodes the key and
// hands it to a visitor; lookUpHostKey and knownHostKeys differ only in what their visitors
// collect. Writing goes the other way, with the same server name form and the same base64 that the
// lookup reads. Nothing is kept between calls, so each lookup goes through the text anew.
constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The index in the alphabet above: 'a' gives 26, '0' gives 52. '=' gives -1 like any foreign
// character, so base64Decode deals with padding before it asks.
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The blank-separated fields of a line; the last one keeps the rest of the line.
std::vector<std::string_view> fields(std::string_view line, std::size_t most) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    // Each field ends at its blank, and text after the last wanted field is left out. The views
    // point into the line, which forEachLineFor relies on to find where a marker ends.
    while (out.size() < most) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size()) break;
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        out.push_back(line.substr(start, i - start));
    }
    return out;
}

// OpenSSH's wildcard match: "*" any run, "?" any one character.
bool wildcardMatch(std::string_view text, std::string_view pattern) {
    // starP and starT remember the latest "*" and where its run ends. On a mismatch the run grows
    // by one character and matching resumes behind the star: for "a.b.com" against "*.com" the run
    // grows from nothing to "a.b" before ".com" fits.
    std::size_t t = 0, p = 0, starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Pattern left over here means the text ended too early: "ab" does not match "abc".
    return p == pattern.size();
}

// "|1|salt|hash": the HMAC-SHA1 of the name under the salt.
bool hashedNameMatches(std::string_view entry, const std::string& name) {
    // The caller has already seen the leading "|1|", so three characters are there to skip.
    const std::string_view rest = entry.substr(3);
    const auto bar = rest.find('|');
    if (bar == std::string_view::npos) return false;
    std::string salt, hash;
    if (!base64Decode(rest.substr(0, bar), salt) || !base64Decode(rest.substr(bar + 1), hash)) return false;
    return hash == digest::hmacSha1(salt, name);
}

// Whether the host field of a line names the server: one of its comma-separated
// patterns matches and none of its negated ones does.
bool hostFieldMatches(std::string_view field, const std::string& name) {
    // A hashed field holds one name without wildcards, so it is compared whole and not split at
    // commas.
    if (field.substr(0, 3) == "|1|") return hashedNameMatches(field, name);
    bool matched = false;
    std::size_t pos = 0;
    while (pos <= field.size()) {
        auto comma = field.find(',', pos);
        if (comma == std::string_view::npos) comma = field.size();
        std::string_view item = field.substr(pos, comma - pos);
        pos = comma + 1;
        const bool negated = !item.empty() && item.front() == '!';
        if (negated) item.remove_prefix(1);
        if (item.empty()) continue;
        // The name comes in lower case from forEachLineFor, so the pattern must be lowered too.
        const std::string pattern = common::ascii::toLower(item);
        if (wildcardMatch(name, pattern)) {
            // A negated match decides at once, whatever the order:
            // "*.example.org,!ftp.example.org" does not name ftp.example.org. A field with nothing
            // but negated patterns matches no server.
            if (negated) return false;
            matched = true;
        }
    }
    return matched;
}

// Other stands for any "@" word except "@revoked". Both visitors pass over it, so such a line
// neither vouches for a key nor counts as a changed one.
enum class Marker { None, Revoked, Other };

struct Line {
    Marker marker = Marker::None;
    HostKey key;
};

// The lines of the text that name the server and carry a readable key.
template <typename Visit>
void forEachLineFor(std::string_view text, std::string_view host, int port, Visit visit) {
    const std::string name = knownHostsName(common::ascii::toLower(host), port);
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Files with CR LF line ends would otherwise carry the CR into the last field and spoil
        // its base64.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto parts = fields(line, 4);
        if (parts.empty() || parts[0].front() == '#') continue;
        Line entry;
        if (parts[0].front() == '@') {
            entry.marker = parts[0] == "@revoked" ? Marker::Revoked : Marker::Other;
            // A marker moves the fields along by one, so the line is split again from just behind
            // it. After this, parts[0] is the host field in either case.
            parts = fields(line.substr(parts[0].data() + parts[0].size() - line.data()), 4);
        }
        if (parts.size() < 3 || !hostFieldMatches(parts[0], name)) continue;
        // The type written on the line must equal the one inside the blob. A malformed blob gives
        // an empty type, which no field equals, so it is dropped here as well.
        if (!base64Decode(parts[2], entry.key.blob) || entry.key.type() != parts[1]) continue;
        visit(entry);
    }
}

}  // namespace

// The blob opens with a four-byte length, highest byte first, then the type: 00 00 00 0B is 11,
// the length of "ssh-ed25519". The size check comes first because the later blob.size() - 4 would
// wrap around on a shorter blob.
std::string HostKey::type() const {
    if (blob.size() < 4) return {};
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length = (length << 8) | static_cast<unsigned char>(blob[i]);
    if (length == 0 || length > blob.size() - 4 || length > 64) return {};
    return blob.substr(4, length);
}

std::string hostKeyFingerprint(const HostKey& key) {
    // 32 bytes of digest give 44 characters, the last of them "=", so 43 remain.
    std::string text = base64Encode(digest::sha256(key.blob));
    while (!text.empty() && text.back() == '=') text.pop_back();
    return "SHA256:" + text;
}

std::string hostKeyKind(const HostKey& key) {
    const std::string type = key.type();
    if (type == "ssh-ed25519") return "ED25519";
    if (type == "ssh-rsa") return "RSA";
    if (type == "ssh-dss") return "DSA";
    if (type.rfind("ecdsa-sha2-", 0) == 0) return "ECDSA";
    // A type not listed above is shown whole in capitals; a malformed key gives an empty text.
    return common::ascii::toUpper(type);
}

std::string knownHostsName(std::string_view host, int port) {
    if (port == 22) return std::string(host);
    return "[" + std::string(host) + "]:" + std::to_string(port);
}

HostKeyStatus lookUpHostKey(std::string_view knownHosts, std::string_view host, int port, const HostKey& key) {
    bool known = false, revoked = false, sameType = false;
    const std::string type = key.type();
    forEachLineFor(knownHosts, host, port, [&](const Line& line) {
        if (line.marker == Marker::Revoked) {
            // A revoked line counts only for the very key it holds. It does not set sameType, so a
            // different key of that type is not reported as changed on its account.
            revoked = revoked || line.key == key;
        } else if (line.marker == Marker::None) {
            known = known || line.key == key;
            sameType = sameType || line.key.type() == type;
        }
    });
    // The order matters: a key both listed and revoked is Revoked, and a listed key is Known even
    // if other keys of its type stand beside it.
    if (revoked) return HostKeyStatus::Revoked;
    if (known) return HostKeyStatus::Known;
    return sameType ? HostKeyStatus::Changed : HostKeyStatus::Unknown;
}

std::vector<HostKey> knownHostKeys(std::string_view knownHosts, std::string_view host, int port) {
    std::vector<HostKey> keys;
    forEachLineFor(knownHosts, host, port, [&](const Line& line) {
        if (line.marker == Marker::None) keys.push_back(line.key);
    });
    return keys;
}

std::string knownHostsLine(std::string_view host, int port, const HostKey& key) {
    return knownHostsName(host, port) + " " + key.type() + " " + base64Encode(key.blob);
}

bool rememberHostKey(const std::string& path, std::string_view host, int port, const HostKey& key) {
    std::string text;
    // The file is written back whole, so a failed read must stop here, or the new line alone would
    // replace the old entries.
    if (common::safefile::regularFileSize(path) && !common::safefile::readWholeFile(path, text)) return false;
    // Without this, the new entry would run on from an unfinished last line and both would be
    // unreadable.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += knownHostsLine(host, port, key) + "\n";
    return common::safefile::writeFileSafely(path, text.data(), text.size());
}

std::string base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16 |
                                static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                static_cast<unsigned char>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) out += alphabet[(v >> shift) & 63];
    }
    // One byte left over gives two characters and "==", two bytes give three and "=".
    if (i < bytes.size()) {
        std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// When it returns false, out may hold the groups decoded so far, so callers must not use it then.
bool base64Decode(std::string_view text, std::string& out) {
    out.clear();
    if (text.size() % 4 != 0) return false;
    std::array<int, 4> q{};
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padding counts only in the last two places of the last group; elsewhere '=' falls
            // through and is refused.
            if (c == '=' && last && k >= 2) {
                ++pad;
                q[k] = 0;
                continue;
            }
            if (pad) return false;  // data after padding
            q[k] = base64Value(c);
            if (q[k] < 0) return false;
        }
        const std::uint32_t v = static_cast<std::uint32_t>(q[0] << 18 | q[1] << 12 | q[2] << 6 | q[3]);
        out += static_cast<char>((v >> 16) & 0xff);
        if (pad < 2) out += static_cast<char>((v >> 8) & 0xff);
        if (pad < 1) out += static_cast<char>(v & 0xff);
    }
    return true;
}

}  // namespace ftp
