// SPDX-License-Identifier: GPL-3.0-or-later
// Every problem text of the site check, in one place.
#include "site/SiteTexts.h"

#include <cstdio>

#include "site/SiteReport.h"

namespace site {

// Builds the one-line English messages of the site check. formatProblem puts a problem's file and,
// when its line is above 0, the line number in front of its text, as in "a.htm:12: text" or
// "a.htm: text". The functions in texts write that text: those about a link begin with the
// attribute and its quoted value, composed by link(), and strings quoted from a page pass through
// shown(), which clips them and replaces control bytes. Nothing is shared between calls; each one
// returns a new string.
std::string formatProblem(const SiteProblem& p) {
    std::string out = p.file;
    if (p.line > 0) out += ":" + std::to_string(p.line);
    return out + ": " + p.text;
}

namespace texts {

namespace {

// Counted in bytes, without the three dots that shown() adds after a clipped value.
constexpr std::size_t longestShown = 160;

std::string quoted(std::string_view value) { return "\"" + shown(value) + "\""; }

std::string link(std::string_view attribute, std::string_view value) {
    return std::string(attribute) + " " + quoted(value);
}

std::string megabytes(std::uint64_t bytes) {
    char buffer[32];
    const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
    // A whole number of megabytes and anything from 100 MB up go without a decimal: 52428800 bytes
    // give "50 MB", 1572864 give "1.5 MB".
    if (bytes % (1024 * 1024) == 0 || mb >= 100)
        std::snprintf(buffer, sizeof buffer, "%.0f MB", mb);
    else
        std::snprintf(buffer, sizeof buffer, "%.1f MB", mb);
    return buffer;
}

}  // namespace

std::string shown(std::string_view value) {
    std::string out;
    const std::size_t n = value.size() > longestShown ? longestShown : value.size();
    // Three more than the bytes copied, for the dots of a clipped value.
    out.reserve(n + 3);
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned, because where char is signed the bytes from 0x80 up would be negative, fall
        // below 0x20 and turn UTF-8 letters into question marks.
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c == '\t' || c == '\n' || c == '\r')
            out += ' ';
        else if (c < 0x20 || c == 0x7f)
            out += '?';
        else
            out += static_cast<char>(c);
    }
    // A value of 160 bytes is shown whole; one of 161 gets its first 160 and then the dots.
    if (n < value.size()) out += "...";
    return out;
}

std::string missingFile(std::string_view attribute, std::string_view value) {
    return link(attribute, value) + ": no such file";
}

std::string letterCase(std::string_view attribute, std::string_view value, std::string_view actual) {
    return link(attribute, value) + ": only " + quoted(actual) + " exists (letter case differs)";
}

std::string folderLink(std::string_view attribute, std::string_view value) {
    return link(attribute, value) + ": a folder without index.htm or index.html";
}

std::string outsideSite(std::string_view attribute, std::string_view value) {
    return link(attribute, value) + ": outside the site folder";
}

std::string missingTarget(std::string_view attribute, std::string_view value, std::string_view name,
                          std::string_view page) {
    return link(attribute, value) + ": no target " + quoted(name) + " in " + shown(page);
}

std::string missingTargetHere(std::string_view attribute, std::string_view value, std::string_view name) {
    return link(attribute, value) + ": no target " + quoted(name) + " in this page";
}

std::string remote(std::string_view attribute, std::string_view value) {
    return link(attribute, value) + ": not checked";
}

std::string unknownAttribute(std::string_view element, std::string_view name) {
    return "<" + shown(element) + "> unknown attribute " + quoted(name);
}

std::string moreMarkup(std::size_t count) { return std::to_string(count) + " more markup problems not listed"; }

// The time counts only for StopReason::Time; with the other two reasons milliseconds is ignored.
std::string markupStopped(StopReason why, std::int64_t milliseconds, int line) {
    std::string out = "markup check stopped at line " + std::to_string(line);
    switch (why) {
    case StopReason::Time: {
        char seconds[32];
        // Whole seconds go without a decimal: 10000 ms read as "10 s", 2500 ms as "2.5 s".
        std::snprintf(seconds, sizeof seconds, milliseconds % 1000 == 0 ? "%.0f" : "%.1f",
                      static_cast<double>(milliseconds) / 1000.0);
        out += " after " + std::string(seconds) + " s";
        break;
    }
    case StopReason::Depth:
        out += ": nested too deeply";
        break;
    case StopReason::Memory:
        out += ": out of memory";
        break;
    }
    // The ending is shared by all three reasons, so the reader learns that the page's links were
    // left out too.
    return out + "; links not checked";
}

std::string cannotRead(std::string_view reason) { return "cannot be read: " + std::string(reason); }

std::string folderCannotRead(std::string_view reason) { return "folder cannot be read: " + std::string(reason); }

std::string binaryPage() { return "binary file (it holds NUL bytes), not checked"; }

std::string pageTooLarge(std::uint64_t bytes, std::uint64_t limit) {
    return megabytes(bytes) + ", larger than " + megabytes(limit) + ": not checked";
}

std::string notRegularFile() { return "not a regular file, not checked"; }

std::string linkLoop() { return "symbolic link loop"; }

std::string brokenLink() { return "symbolic link to nothing"; }

std::string linkedFolder() { return "symbolic link to a folder, not followed"; }

std::string folderSeenBefore() { return "the same folder as one searched before, not searched again"; }

std::string unlinked() { return "no other page links here"; }

std::string checkFailed(std::string_view reason) { return "the check could not finish: " + std::string(reason); }

}  // namespace texts
}  // namespace site
