// SPDX-License-Identifier: GPL-3.0-or-later
// The iconv wrapper that turns dictionary bytes into UTF-8.
#include "spell/Utf8Converter.h"

#include <iconv.h>
#include <cerrno>
#include <utility>

#include "common/AsciiCase.h"

namespace spell {

namespace {

// Dictionary files name a few character sets in ways iconv does not know.
std::string iconvName(std::string_view encoding) {
    // Upper-cased for the comparison only; a name without an alias goes to iconv in its own
    // spelling.
    const std::string u = common::ascii::toUpper(encoding);
    if (u == "MICROSOFT-CP1251") return "CP1251";
    if (u == "TIS620-2533") return "TIS-620";
    return std::string(encoding);
}

iconv_t handleOf(void* h) { return static_cast<iconv_t>(h); }

}  // namespace

bool Utf8Converter::isUtf8Name(std::string_view encoding) {
    const std::string u = common::ascii::toUpper(encoding);
    return u == "UTF-8" || u == "UTF8";
}

Utf8Converter::Utf8Converter(std::string_view encoding) {
    if (encoding.empty() || isUtf8Name(encoding)) return;
    const iconv_t h = iconv_open("UTF-8", iconvName(encoding).c_str());
    // iconv_open reports failure as -1, not null. Leaving handle_ null makes convert() copy bytes
    // and keeps the destructor from closing a bad handle.
    if (h != reinterpret_cast<iconv_t>(-1)) handle_ = h;
}

Utf8Converter::~Utf8Converter() {
    if (handle_) iconv_close(handleOf(handle_));
}

// The source is left null, so just one object closes the descriptor.
Utf8Converter::Utf8Converter(Utf8Converter&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Utf8Converter& Utf8Converter::operator=(Utf8Converter&& other) noexcept {
    if (this != &other) {
        if (handle_) iconv_close(handleOf(handle_));
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

bool Utf8Converter::convert(std::string_view in, std::string& out) const {
    if (!handle_) {
        out.assign(in);
        return true;
    }
    const iconv_t h = handleOf(handle_);
    iconv(h, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
    // No single-byte or East Asian set needs more than four UTF-8 bytes a byte.
    out.resize(in.size() * 4 + 4);
    // iconv's signature wants a non-const pointer, though it only reads the input.
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    while (srcLeft > 0) {
        if (iconv(h, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) {
                const std::size_t used = out.size() - dstLeft;
                out.resize(out.size() * 2);
                // resize() may have moved the buffer, so dst is rebuilt from the count of bytes
                // written. src and srcLeft already stand past the converted input, and the loop
                // goes on from there.
                dst = out.data() + used;
                dstLeft = out.size() - used;
                continue;
            }
            // Reached for an invalid sequence as well as for one cut off at the end of the input.
            out.clear();
            return false;
        }
    }
    // Writes out anything iconv still holds back after the last input byte.
    if (iconv(h, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
        out.clear();
        return false;
    }
    out.resize(out.size() - dstLeft);
    return true;
}

}  // namespace spell
