// SPDX-License-Identifier: GPL-3.0-or-later
// Every problem text of the site check, in one place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace site::texts {

// `attribute` is the attribute's name as the page writes it, upper-cased
// ("HREF", "SRC"); `value` is its value as written. Values are shown clipped
// and with control bytes replaced, so that every text stays on one line.

// SRC "images/a.gif": no such file
std::string missingFile(std::string_view attribute, std::string_view value);
// HREF "Page2.htm": only "page2.htm" exists (letter case differs)
std::string letterCase(std::string_view attribute, std::string_view value, std::string_view actual);
// HREF "news/": a folder without index.htm or index.html
std::string folderLink(std::string_view attribute, std::string_view value);
// HREF "../other/x.htm": outside the site folder
std::string outsideSite(std::string_view attribute, std::string_view value);
// HREF "faq.htm#Intro": no target "Intro" in faq.htm
std::string missingTarget(std::string_view attribute, std::string_view value, std::string_view name,
                          std::string_view page);
// HREF "#Top": no target "Top" in this page
std::string missingTargetHere(std::string_view attribute, std::string_view value, std::string_view name);
// HREF "http://example.org/": not checked
std::string remote(std::string_view attribute, std::string_view value);

// <p> unknown attribute "bar"  (in libtidy's manner, from libtidy's attribute table)
std::string unknownAttribute(std::string_view element, std::string_view name);
// 812 more markup problems not listed
std::string moreMarkup(std::size_t count);
// Why libtidy's reading of a page was given up:
// markup check stopped at line 4000 after 10 s; links not checked
// markup check stopped at line 4000: nested too deeply; links not checked
// markup check stopped at line 4000: out of memory; links not checked
enum class StopReason { Time, Depth, Memory };
std::string markupStopped(StopReason why, std::int64_t milliseconds, int line);

// Whole files and folders.
std::string cannotRead(std::string_view reason);                     // cannot be read: Permission denied
std::string folderCannotRead(std::string_view reason);               // folder cannot be read: Permission denied
std::string binaryPage();                                            // binary file (it holds NUL bytes), not checked
std::string pageTooLarge(std::uint64_t bytes, std::uint64_t limit);  // 50 MB, larger than 16 MB: not checked
std::string notRegularFile();                                        // not a regular file, not checked
std::string linkLoop();                                              // symbolic link loop
std::string brokenLink();                                            // symbolic link to nothing
std::string linkedFolder();                                          // symbolic link to a folder, not followed
std::string folderSeenBefore();                    // the same folder as one searched before, not searched again
std::string unlinked();                            // no other page links here
std::string checkFailed(std::string_view reason);  // the check could not finish: Cannot allocate memory

// A value as the texts show it.
std::string shown(std::string_view value);

}  // namespace site::texts
