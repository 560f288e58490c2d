// SPDX-License-Identifier: GPL-3.0-or-later
// The help file's topics (its named anchors) that the editor asks the viewer for.
#pragma once

namespace help::topics {

inline constexpr const char* contents = "#Contents";      // Help > Contents, F1, the toolbar's Help button
inline constexpr const char* ftpAccounts = "#FTPACC";     // Help > FTP
inline constexpr const char* tagMenu = "#TagMenu";        // Help > HTML; the lower-case conversion questions
inline constexpr const char* toolbar = "#toolbar";        // Help > Toolbar
inline constexpr const char* dictionary = "#dictionary";  // Help > Dictionary; dictionary boxes; spell check
inline constexpr const char* scintilla = "#Scintilla";    // Help > Scintilla
inline constexpr const char* styles = "#stylelink";       // the Styles dialog
inline constexpr const char* ftpFiles = "#FTPfiles";      // the FTP account and file transfer windows
inline constexpr const char* bullet = "#bullet";          // the bullet list dialog
inline constexpr const char* image = "#Image";            // the image dialog
inline constexpr const char* table = "#Table";            // the table dialog
inline constexpr const char* linkText = "#linktext";      // the links and targets window
inline constexpr const char* frame = "#frame";            // the frame page builder
inline constexpr const char* contact = "#contact";        // the About box's link when the build names no maker address

}  // namespace help::topics
