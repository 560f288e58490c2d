// SPDX-License-Identifier: GPL-3.0-or-later
// Trusted certificates and the servers that encrypted before, remembered per server in "Orvel.ini".
#include "ftp/CertificateTrust.h"

namespace ftp {

std::string rememberedFingerprint(const common::ini::IniDocument& doc, const std::string& hostPort) {
    return doc.text(certificatesGroup, hostPort, "");
}

bool rememberFingerprint(const std::string& settingsPath, const std::string& hostPort, const std::string& fingerprint) {
    return common::ini::writeIniText(settingsPath, certificatesGroup, hostPort, fingerprint);
}

// Only the exact text "1" counts; a missing entry or any other value reads as false.
bool encryptedBefore(const common::ini::IniDocument& doc, const std::string& hostPort) {
    return doc.text(encryptedGroup, hostPort, "") == "1";
}

bool rememberEncrypted(const std::string& settingsPath, const std::string& hostPort) {
    return common::ini::writeIniText(settingsPath, encryptedGroup, hostPort, "1");
}

// CurlFtpSession::verify compares this text with the trusted fingerprint by plain string equality,
// so a change of letter case or separator would make fingerprints kept in the old form mismatch.
std::string formatFingerprint(const unsigned char* digest, std::size_t size) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        if (i) out += ':';
        // High half first, always two digits: 0x0F gives "0F", and a 32-byte digest gives 95
        // characters with its 31 colons.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

}  // namespace ftp
