// SPDX-License-Identifier: GPL-3.0-or-later
// Writing and reading body settings files.
#include "styles/BodySettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "common/SafeFile.h"

namespace styles {

namespace {

// What one line of the file holds, in the file's order.
enum class Field { size, borderWidth, decoration, weight, alignment, fore, back };

struct Slot {
    StyleElement element;
    Field field;
};

using E = StyleElement;

constexpr std::array<E, 5> linksAndBody{E::ALink, E::AVisited, E::AHover, E::AActive, E::Body};
constexpr std::array<E, 4> links{E::ALink, E::AVisited, E::AHover, E::AActive};
constexpr std::array<E, 6> headings{E::H1, E::H2, E::H3, E::H4, E::H5, E::H6};

// Lines 1 to 64; line 65 is the image name and line 66 its flag.
std::array<Slot, 64> fileSlots() {
    std::array<Slot, 64> slots{};
    std::size_t n = 0;
    auto add = [&](auto elements, Field field) {
        for (E e : elements) slots[n++] = Slot{e, field};
    };
    add(linksAndBody, Field::size);
    add(std::array{E::Hr}, Field::size);
    add(std::array{E::Hr}, Field::borderWidth);
    add(headings, Field::size);
    add(linksAndBody, Field::decoration);
    add(links, Field::weight);
    add(headings, Field::decoration);
    add(headings, Field::weight);
    add(headings, Field::alignment);
    add(linksAndBody, Field::fore);
    add(std::array{E::Hr}, Field::fore);
    add(linksAndBody, Field::back);
    add(std::array{E::Hr}, Field::back);
    add(headings, Field::fore);
    add(headings, Field::back);
    return slots;
}

const std::array<Slot, 64>& slots() {
    static const std::array<Slot, 64> table = fileSlots();
    return table;
}

int choiceCount(Field field) { return field == Field::alignment ? 3 : 5; }

int* choiceOf(StyleRule& r, Field field) {
    switch (field) {
    case Field::decoration:
        return &r.decoration;
    case Field::weight:
        return &r.weight;
    case Field::alignment:
        return &r.alignment;
    default:
        return nullptr;
    }
}

// A value on a line of its own: a line end inside it would shift every later line.
void appendLine(std::string& out, std::string_view value) {
    for (char c : value) out.push_back(c == '\r' || c == '\n' ? ' ' : c);
    out.append("\r\n");
}

// An optional minus sign and the leading digits; no digits give 0. Values too
// large for 64 bits stop growing, which keeps them outside every range.
std::int64_t leadingNumber(std::string_view line) {
    std::size_t i = 0;
    const bool negative = !line.empty() && line[0] == '-';
    if (negative) i = 1;
    std::int64_t value = 0;
    constexpr std::int64_t cap = std::int64_t{1} << 40;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        if (value < cap) value = value * 10 + (line[i] - '0');
    return negative ? -value : value;
}

// Splits text into lines ended by CR LF, LF or a lone CR.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    std::string_view next() {
        if (pos_ >= text_.size()) return {};
        std::size_t end = pos_;
        while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') ++end;
        const std::string_view line = text_.substr(pos_, end - pos_);
        pos_ = end;
        if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        return line;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The first 66 lines of the regular file at path, read no further than they
// reach, so a huge file costs no more than its first lines.
bool readLeadingLines(const std::string& path, std::string& out) {
    // O_NONBLOCK keeps a FIFO from waiting for a writer; it is then refused below.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
    if (fd.get() < 0) return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

    out.clear();
    std::size_t complete = 0;  // lines whose end has been read
    std::size_t scanned = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return true;
        out.append(buffer, static_cast<std::size_t>(got));
        // A CR at the very end may still be followed by its LF; count it later.
        for (; scanned + 1 < out.size() || (scanned < out.size() && out[scanned] == '\n'); ++scanned) {
            const char c = out[scanned];
            if (c == '\n' || (c == '\r' && out[scanned + 1] != '\n')) ++complete;
        }
        if (complete >= bodySettingsLineCount) return true;
    }
}

}  // namespace

std::string formatBodySettings(const StyleSet& set) {
    std::string out;
    for (const Slot& slot : slots()) {
        const StyleRule& r = set.rule(slot.element);
        switch (slot.field) {
        case Field::size:
            appendLine(out, r.size);
            break;
        case Field::borderWidth:
            appendLine(out, r.borderWidth);
            break;
        case Field::decoration:
            appendLine(out, std::to_string(r.decoration));
            break;
        case Field::weight:
            appendLine(out, std::to_string(r.weight));
            break;
        case Field::alignment:
            appendLine(out, std::to_string(r.alignment));
            break;
        case Field::fore:
            appendLine(out, std::to_string(r.foreColour));
            break;
        case Field::back:
            appendLine(out, std::to_string(r.backColour));
            break;
        }
    }
    appendLine(out, set.backgroundImage);
    appendLine(out, set.useBackgroundImage ? "1" : "0");
    return out;
}

void parseBodySettings(std::string_view text, StyleSet& set) {
    LineReader lines(text);
    for (const Slot& slot : slots()) {
        StyleRule& r = set.rule(slot.element);
        const std::string_view line = lines.next();
        switch (slot.field) {
        case Field::size:
            r.size.assign(line);
            break;
        case Field::borderWidth:
            r.borderWidth.assign(line);
            break;
        case Field::decoration:
        case Field::weight:
        case Field::alignment: {
            const std::int64_t v = leadingNumber(line);
            *choiceOf(r, slot.field) = v >= 0 && v < choiceCount(slot.field) ? static_cast<int>(v) : unsetChoice;
            break;
        }
        case Field::fore:
        case Field::back: {
            const std::int64_t v = leadingNumber(line);
            const framework::Colour c = v >= 0 && v <= 0xFFFFFF ? static_cast<framework::Colour>(v) : 0;
            (slot.field == Field::fore ? r.foreColour : r.backColour) = c;
            break;
        }
        }
    }
    set.backgroundImage.assign(lines.next());
    set.useBackgroundImage = leadingNumber(lines.next()) != 0;
}

bool saveBodySettings(const std::string& path, const StyleSet& set) {
    const std::string text = formatBodySettings(set);
    return common::safefile::writeFileSafely(path, text.data(), text.size());
}

bool loadBodySettings(const std::string& path, StyleSet& set) {
    std::string text;
    if (!readLeadingLines(path, text)) return false;
    parseBodySettings(text, set);
    return true;
}

std::string saveErrorText(std::string_view path) { return "Unable to save file\n" + std::string(path); }

std::string openErrorText(std::string_view path) { return "Unable to Open file\n" + std::string(path); }

std::string loadedPreviewPath(std::string_view programFolder, std::string_view imageName) {
    return std::string(programFolder) + std::string(imageName);
}

}  // namespace styles
