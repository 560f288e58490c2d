// SPDX-License-Identifier: GPL-3.0-or-later
// SSH host keys: their fingerprints, and what OpenSSH's known_hosts files say of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ftp {

// A server's public host key as SSH sends it: the key blob, whose first field
// names its type.
struct HostKey {
    std::string blob;
    bool empty() const { return blob.empty(); }
    // "ssh-ed25519", "ssh-rsa", "ecdsa-sha2-nistp256", ...; empty for a malformed blob.
    std::string type() const;
    bool operator==(const HostKey&) const = default;
};

// "SHA256:" and the unpadded base64 of the blob's SHA-256, as ssh-keygen -l prints it.
std::string hostKeyFingerprint(const HostKey& key);
// The kind as ssh-keygen -l names it: "ED25519", "RSA", "ECDSA", "DSA".
std::string hostKeyKind(const HostKey& key);

// The name under which known_hosts files list a server: "host" on port 22,
// "[host]:port" on any other.
std::string knownHostsName(std::string_view host, int port);

enum class HostKeyStatus {
    Unknown,  // no key of this type is listed for the server
    Known,    // this very key is listed for it
    Changed,  // another key of the same type is listed for it, and this one is not
    Revoked,  // the key is marked @revoked
};

// What known_hosts text (OpenSSH's form: plain and hashed names, wildcards and
// negations, @revoked lines) says of a key shown by host:port. Lines it cannot
// read are passed over; @cert-authority lines do not vouch for plain keys.
HostKeyStatus lookUpHostKey(std::string_view knownHosts, std::string_view host, int port, const HostKey& key);

// The keys the text lists for host:port, in its order (not the revoked ones).
std::vector<HostKey> knownHostKeys(std::string_view knownHosts, std::string_view host, int port);

// "name type base64" for one known_hosts line, without its line end.
std::string knownHostsLine(std::string_view host, int port, const HostKey& key);

// Adds the key for host:port at the end of the known_hosts file at path,
// creating the file when missing. False when it could not be written (the old
// file then stays as it was).
bool rememberHostKey(const std::string& path, std::string_view host, int port, const HostKey& key);

// Base64 of RFC 4648, with padding; decoding refuses anything else.
std::string base64Encode(std::string_view bytes);
bool base64Decode(std::string_view text, std::string& out);

}  // namespace ftp
