// SPDX-License-Identifier: GPL-3.0-or-later
// Converting the bytes of a dictionary written in another character set to UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace spell {

// Converts text from one named character set to UTF-8 through iconv. A UTF-8
// source, or a character set iconv does not know, passes bytes through as they are.
class Utf8Converter {
public:
    Utf8Converter() = default;
    explicit Utf8Converter(std::string_view encoding);
    ~Utf8Converter();
    Utf8Converter(const Utf8Converter&) = delete;
    Utf8Converter& operator=(const Utf8Converter&) = delete;
    Utf8Converter(Utf8Converter&& other) noexcept;
    Utf8Converter& operator=(Utf8Converter&& other) noexcept;

    // True when bytes are changed on the way (the source is neither UTF-8 nor unknown).
    bool converts() const { return handle_ != nullptr; }
    // out = in in UTF-8. False (out empty) when in holds a sequence the source
    // character set does not have.
    bool convert(std::string_view in, std::string& out) const;

    // True for the names a dictionary uses for UTF-8 ("UTF-8", "utf8", ...).
    static bool isUtf8Name(std::string_view encoding);

private:
    void* handle_ = nullptr;  // an iconv_t, or null when bytes pass through
};

}  // namespace spell
