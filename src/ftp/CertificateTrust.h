// SPDX-License-Identifier: GPL-3.0-or-later
// Trusted certificates and the servers that encrypted before, remembered per server in "Orvel.ini".
#pragma once

#include <string>

#include "common/IniFile.h"
#include "framework/SettingsKeys.h"

namespace ftp {

inline constexpr const char* certificatesGroup = framework::settingskeys::ftp::certificates;

// The remembered SHA-256 fingerprint for "host:port", empty when there is none.
std::string rememberedFingerprint(const common::ini::IniDocument& doc, const std::string& hostPort);
bool rememberFingerprint(const std::string& settingsPath, const std::string& hostPort, const std::string& fingerprint);

inline constexpr const char* encryptedGroup = framework::settingskeys::ftp::encrypted;

// Whether "host:port" encrypted a login before (from then on it must), and
// remembering that it did.
bool encryptedBefore(const common::ini::IniDocument& doc, const std::string& hostPort);
bool rememberEncrypted(const std::string& settingsPath, const std::string& hostPort);

// "AB:CD:..." from raw digest bytes.
std::string formatFingerprint(const unsigned char* digest, std::size_t size);

}  // namespace ftp
