// SPDX-License-Identifier: GPL-3.0-or-later
// Certificates the user chose to trust, remembered per server in "Orvel.ini".
#pragma once

#include <string>

#include "common/IniFile.h"
#include "framework/SettingsKeys.h"

namespace ftp {

inline constexpr const char* certificatesGroup = framework::settingskeys::ftp::certificates;

// The remembered SHA-256 fingerprint for "host:port", empty when there is none.
std::string rememberedFingerprint(const common::ini::IniDocument& doc, const std::string& hostPort);
bool rememberFingerprint(const std::string& settingsPath, const std::string& hostPort, const std::string& fingerprint);

// "AB:CD:..." from raw digest bytes.
std::string formatFingerprint(const unsigned char* digest, std::size_t size);

}  // namespace ftp
