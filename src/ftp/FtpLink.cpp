// SPDX-License-Identifier: GPL-3.0-or-later
// The server address of an account as the user types it.
#include "ftp/FtpLink.h"

#include <algorithm>

namespace ftp {
namespace {

// Turns the server text a user typed into scheme, host and port, and builds address strings from
// those parts. parseLink trims blanks, strips the scheme, cuts the rest at the first slash and
// splits what stands before it into host and port. A failed check returns nothing, so the caller
// gets no half-filled link. hostPort and baseUrl put back the IPv6 brackets that parsing took off.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // The text alone is folded to lower case, so the prefix must be given in lower case to
        // match.
        if (c != prefix[i]) return false;
    }
    return true;
}

bool validHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

}  // namespace

std::string ServerLink::hostPort() const {
    // A colon in the host marks an IPv6 address. Brackets keep its groups apart from the port:
    // "::1" with port 21 gives "[::1]:21".
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string ServerLink::baseUrl() const {
    const char* prefix = scheme == LinkScheme::Ftps ? "ftps://" : scheme == LinkScheme::Sftp ? "sftp://" : "ftp://";
    return prefix + hostPort();
}

std::optional<ServerLink> parseLink(std::string_view link) {
    while (!link.empty() && link.front() == ' ') link.remove_prefix(1);
    while (!link.empty() && link.back() == ' ') link.remove_suffix(1);
    ServerLink out;
    if (startsWithNoCase(link, "ftp://")) {
        link.remove_prefix(6);
    } else if (startsWithNoCase(link, "ftps://")) {
        out.scheme = LinkScheme::Ftps;
        out.port = 990;
        link.remove_prefix(7);
    } else if (startsWithNoCase(link, "sftp://")) {
        out.scheme = LinkScheme::Sftp;
        out.port = 22;
        link.remove_prefix(7);
    } else if (link.find("://") != std::string_view::npos) {
        return std::nullopt;
    }
    const auto slash = link.find('/');
    std::string_view authority = link.substr(0, slash);
    if (authority.find('@') != std::string_view::npos) return std::nullopt;
    std::string_view portText;
    bool portGiven = false;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        // The brackets are left out: in "[::1]:2121" close is 4, so three characters from position
        // 1 give "::1".
        out.host = std::string(authority.substr(1, close - 1));
        if (out.host.empty() ||
            !std::all_of(out.host.begin(), out.host.end(), [](char c) { return validHostChar(c) || c == ':'; }))
            return std::nullopt;
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            portText = rest.substr(1);
            portGiven = true;
        }
    } else {
        // The first colon ends the host, so an IPv6 address without brackets fails: "fe80::1"
        // leaves ":1" as the port, which is not all digits.
        const auto colon = authority.find(':');
        out.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            portGiven = true;
        }
        if (out.host.empty() || !std::all_of(out.host.begin(), out.host.end(), validHostChar)) return std::nullopt;
    }
    if (portGiven) {
        // At most five digits get through, so std::stoi sees no more than 99999 and cannot throw.
        if (portText.empty() || portText.size() > 5 ||
            !std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        out.port = std::stoi(std::string(portText));
        if (out.port < 1 || out.port > 65535) return std::nullopt;
    }
    if (slash != std::string_view::npos) {
        // The path is dropped, yet a blank or control character in it still refuses the link. The
        // unsigned cast keeps bytes from 0x80 up from counting as negative and being refused too.
        const std::string_view path = link.substr(slash);
        if (std::any_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20; }))
            return std::nullopt;
    }
    return out;
}

}  // namespace ftp
