// SPDX-License-Identifier: GPL-3.0-or-later
// Small picture files for the picture tests: made here, byte by byte or through the toolkit's writers.
#pragma once

#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <string>

namespace authoring::picturefixtures {

inline void put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A GIF of width x height pixels in two colours (the toolkit reads GIF but
// does not write it). Every pixel code follows a clear code, so the codes stay
// three bits wide and no dictionary is needed.
inline std::string gif(unsigned width, unsigned height) {
    std::string out = "GIF89a";
    put16(out, width);
    put16(out, height);
    out += static_cast<char>(0x80);  // a global colour table of 2 entries
    out += '\0';
    out += '\0';
    out += std::string("\xFF\x00\x00\x00\x00\xFF", 6);  // red, blue
    out += ',';
    put16(out, 0);
    put16(out, 0);
    put16(out, width);
    put16(out, height);
    out += '\0';
    out += '\2';  // minimum code size
    std::string data;
    std::uint32_t bits = 0;
    int count = 0;
    const auto code = [&](unsigned c) {
        bits |= c << count;
        count += 3;
        while (count >= 8) {
            data += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    for (unsigned p = 0; p < width * height; ++p) {
        code(4);  // clear
        code(p % 2);
    }
    code(5);  // end
    if (count > 0) data += static_cast<char>(bits & 0xFF);
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        out += static_cast<char>(block.size());
        out += block;
    }
    out += '\0';
    out += ';';
    return out;
}

// A BMP header claiming width x height pixels of 24 bits, followed by no pixels.
inline std::string bmpHeaderOnly(std::uint32_t width, std::uint32_t height) {
    std::string out = "BM";
    put32(out, 54 + width * 3 * height);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, width);
    put32(out, height);
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, 0);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    return out;
}

// A picture of that size written by the toolkit in `format` ("BMP", "PNG", "JPG", "ICO").
inline std::string written(int width, int height, const char* format) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

}  // namespace authoring::picturefixtures
