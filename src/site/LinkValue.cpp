// SPDX-License-Identifier: GPL-3.0-or-later
// What the value of a link or SRC points at: another server, this page, or a file of the site.
#include "site/LinkValue.h"

#include <vector>

#include "common/AsciiCase.h"

namespace site {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for anything but a hexadecimal digit, which percentDecoded() uses to leave a stray
// "%" alone.
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A scheme is a letter, then letters, digits, "+", "-" or ".", then ":",
// before any "/", "?" or "#".
bool hasScheme(std::string_view v) {
    // "mailto:x" has a scheme, while "a/b:c" has none because the "/" comes before the colon. A
    // single letter is enough, so "c:x" counts as one too.
    if (v.empty() || !isLetter(v[0])) return false;
    for (std::size_t i = 1; i < v.size(); ++i) {
        const char c = v[i];
        if (c == ':') return true;
        if (!isLetter(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

}  // namespace

std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a "%" among the last two characters is copied
        // as it is.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                // Skips the two digits; the loop's own step passes the "%". Decoded bytes are not
                // examined again, so "%2541" gives "%41".
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

LinkValue parseLinkValue(std::string_view value) {
    while (!value.empty() && isBlank(value.front())) value.remove_prefix(1);
    while (!value.empty() && isBlank(value.back())) value.remove_suffix(1);

    LinkValue link;
    if (hasScheme(value) || value.substr(0, 2) == "//") {
        link.kind = LinkValue::Kind::Remote;
        return link;
    }
    // The fragment is cut off before the query, because a "?" after "#" belongs to the fragment:
    // "a.htm#x?y" has the fragment "x?y" and no query.
    const std::size_t hash = value.find('#');
    if (hash != std::string_view::npos) {
        // Set even when nothing follows the "#", which tells "a.htm#" from "a.htm".
        link.hasFragment = true;
        link.fragment = std::string(value.substr(hash + 1));
        value = value.substr(0, hash);
    }
    const std::size_t query = value.find('?');
    if (query != std::string_view::npos) value = value.substr(0, query);
    if (value.empty()) {
        link.kind = LinkValue::Kind::SamePage;
        return link;
    }
    link.kind = LinkValue::Kind::Local;
    link.fromRoot = value.front() == '/';
    link.endsInSlash = value.back() == '/';
    // Decoded only after the cuts above, so "%23" and "%3F" become part of the path instead of
    // starting a fragment or query.
    link.path = percentDecoded(value);
    return link;
}

// Walks the page's folder and then the link's path, keeping a stack of parts. From "a/b",
// "../c.htm" drops "b" and gives "a/c.htm"; a path from the root skips the page's folder. Only the
// path is used, so the caller has to check for a Local value first.
std::optional<std::string> resolveLinkPath(std::string_view pageFolder, const LinkValue& link) {
    // The parts are views into pageFolder and link.path, which both outlive this call.
    std::vector<std::string_view> parts;
    const auto add = [&parts](std::string_view path) {
        std::size_t start = 0;
        while (start <= path.size()) {
            std::size_t end = path.find('/', start);
            if (end == std::string_view::npos) end = path.size();
            const std::string_view part = path.substr(start, end - start);
            if (part == "..") {
                // Fails as soon as a ".." has nothing to remove, even if later parts would lead
                // back into the folder.
                if (parts.empty()) return false;
                parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            start = end + 1;
        }
        return true;
    };
    if (!link.fromRoot && !add(pageFolder)) return std::nullopt;
    if (!add(link.path)) return std::nullopt;
    std::string out;
    for (std::string_view part : parts) {
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

bool isPageName(std::string_view path) {
    const auto endsWith = [path](std::string_view tail) {
        // The strict comparison means that a path of just ".htm" is not a page.
        return path.size() > tail.size() &&
               common::ascii::equalsIgnoringCase(path.substr(path.size() - tail.size()), tail);
    };
    return endsWith(".htm") || endsWith(".html");
}

// The result is a view into the argument and is valid only as long as that text. "a/b/c.htm" gives
// "a/b".
std::string_view folderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

}  // namespace site
