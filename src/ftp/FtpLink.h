// SPDX-License-Identifier: GPL-3.0-or-later
// The server address of an account as the user types it: "host", "host:port",
// "ftp://host[:port]/" or "ftps://host[:port]/" (TLS from the first byte).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ftp {

enum class LinkScheme { Ftp, Ftps, Sftp };

struct ServerLink {
    LinkScheme scheme = LinkScheme::Ftp;
    std::string host;  // an IPv6 address without its brackets
    int port = 21;
    // "host:port" as used to remember a server's certificate.
    std::string hostPort() const;
    // "ftp://host:port" with IPv6 addresses in brackets; no path.
    std::string baseUrl() const;
};

// Nothing for a link that names no usable server: an empty or unknown scheme,
// a user or password inside the link, a bad port, blanks or control characters.
// A path after the host is allowed and ignored: the start folder is the one the
// server puts the login in.
std::optional<ServerLink> parseLink(std::string_view link);

}  // namespace ftp
