// SPDX-License-Identifier: GPL-3.0-or-later
// Every group and key name of "Orvel.ini", declared once for the reader and every writer.
#pragma once

#include <string>

namespace framework::settingskeys {

inline constexpr const char* fileName = "Orvel.ini";

// Recent files, newest first: File1 to File<recentCount>.
inline constexpr const char* filesGroup = "Files";
inline constexpr int recentCount = 10;
inline std::string recentFileKey(int entry) { return "File" + std::to_string(entry); }

inline constexpr const char* tagsGroup = "Tags";
inline constexpr const char* tagCase = "TagCase";
inline constexpr const char* fileCase = "FileCase";

// Edit > Typing Aids, each 1 (on) or 0 (off).
inline constexpr const char* typingGroup = "Typing";
inline constexpr const char* closeTags = "CloseTags";
inline constexpr const char* showMatchingTag = "MatchingTag";
inline constexpr const char* offerNames = "OfferNames";

inline constexpr const char* colorsGroup = "Colors";
inline constexpr const char* viewSpace = "DefVWS";
inline constexpr const char* viewEol = "DefEOL";
inline constexpr const char* lineWrap = "DefWrap";
inline constexpr const char* backColour = "Back";
inline constexpr const char* fontName = "Font";
inline constexpr const char* textColour = "Color";
inline constexpr const char* fontSize = "Size";
inline constexpr const char* caretColour = "Caret";
inline constexpr const char* commentColour = "Comment";
inline constexpr const char* quoteColour = "Quote";
inline constexpr const char* tagColour = "Tag";

inline constexpr const char* spellingGroup = "Spelling";
inline constexpr const char* dictionary = "Dict";

// Site > Live Preview: 1 when previews follow typing.
inline constexpr const char* siteGroup = "Site";
inline constexpr const char* livePreview = "LivePreview";

inline constexpr const char* windowGroup = "Window";
inline constexpr const char* windowX = "DefX";
inline constexpr const char* windowY = "DefY";
inline constexpr const char* windowWidth = "DefWidth";
inline constexpr const char* windowHeight = "DefHeight";

// FTP users and accounts, and the certificates the user chose to trust.
namespace ftp {
inline constexpr const char* ftpUsers = "FTPUsers";  // the account chosen for transfers
inline constexpr const char* users = "Users";
inline constexpr const char* accounts = "Accounts";
inline constexpr const char* certificates = "FTPCertificates";
// "host:port" = 1 for each server that once encrypted a login: it must go on doing so.
inline constexpr const char* encrypted = "FTPEncrypted";
inline constexpr const char* user = "User";
inline constexpr const char* count = "Count";
inline constexpr const char* name = "Name";
inline constexpr const char* link = "Link";
inline constexpr const char* password = "Password";
inline constexpr const char* access = "Access";
inline constexpr const char* id = "ID";
inline constexpr const char* pass = "Pass";
inline constexpr const char* acc = "Acc";
}  // namespace ftp

}  // namespace framework::settingskeys
