// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the links and targets commands, and the rules of Jump to Target.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace authoring {

// --- Jump to Target -------------------------------------------------------

// The name that the first in-page link of a line points at: the text after the
// first "#" that follows the first "<A HREF" (any case) up to the next double
// quote. Nothing when the line has no such link, or the name is empty.
std::optional<std::string> jumpLinkName(std::string_view line);

// Whether a line (as the editor's line reader gives it: with its line end and
// ten blanks) holds the target of `name`: an "<A NAME" (any case) whose first
// double quote lies less than 15 bytes after it, with `name` (exact case)
// beginning less than 5 bytes after that quote, so "Intro" also reaches
// "Introduction". Every "<A NAME" of the line is tried.
bool lineHoldsTarget(std::string_view line, std::string_view name);

// The start of the first line of `text` that holds the target of `name`, lines
// ending in LF, CR LF or a lone CR as the editing control counts them; nothing
// when no line does. Only lines holding an "<A NAME" are looked at.
std::optional<std::size_t> findTargetLine(std::string_view text, std::string_view name);

// --- Help Page, Help Section, Help Contents --------------------------------

// "<A HREF = \"#T\" >T</A><BR>\n"
std::string helpLinkLine(std::string_view target);
// A link line per target, then "<BR><BR>\n".
std::string helpContents(const std::vector<std::string>& targets);
// A new section under the fixed target "NewTarget", then the link lines.
std::string helpSection(const std::vector<std::string>& targets);
// A section per target, each followed by the link lines of all targets; empty
// without targets.
std::string helpPage(const std::vector<std::string>& targets);
// The length helpPage would have, computed without building it (the text grows
// with the square of the number of targets).
unsigned long long helpPageLength(const std::vector<std::string>& targets);
// The longest help page the command writes; more would not fit in memory for long.
inline constexpr unsigned long long longestHelpPage = 64ull * 1024 * 1024;

// --- The "Links and Targets" dialog -----------------------------------------

// "<A NAME=\"name\"></A><BR>"
std::string targetText(std::string_view name);

// The opening of a text or image link: the External field when it is filled (as
// typed when it starts with "<", else wrapped in "<A HREF=\"...\">"), otherwise
// the chosen page link as "<A HREF=\"#name\">"; nothing when there is neither.
std::optional<std::string> linkOpening(std::string_view external, const std::optional<std::string>& pageLink);

// True when the External field, not the page link, gives the opening.
bool externalGivesOpening(std::string_view external);

// opening + displayed text + "</A>"
std::string textLink(std::string_view opening, std::string_view displayed);

// What the Image tab of the dialog holds.
struct ImageLinkOptions {
    std::string opening;    // from linkOpening
    std::string image;      // the image's name, "/" paths
    std::string alt;        // text shown over the image
    int border = 0;         // 0 to 6
    std::string width;      // as typed
    std::string height;     // as typed
    std::string alignment;  // the chosen alignment item, e.g. "Align =\"LEFT\""
    std::string displayed;  // the link's displayed text
};
std::string imageLink(const ImageLinkOptions& options);

// The alignment items of the links dialog ("Align =\"LEFT\"" ...: no blank after "=").
const std::vector<std::string>& linkAlignments();
// The alignment items of the "Insert Image" dialog ("Align = \"LEFT\"" ...).
const std::vector<std::string>& imageAlignments();
// "0 Border" to "6 Border".
const std::vector<std::string>& borderItems();

// True when `text` is a number greater than 0: digits only, not all zeros.
bool holdsPositiveNumber(std::string_view text);

}  // namespace authoring
