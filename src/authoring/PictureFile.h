// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a picture file chosen by the user, safely whatever the file holds.
#pragma once

#include <QImage>
#include <optional>
#include <string>

namespace authoring {

// Files above this size are not read as pictures.
inline constexpr long long largestPictureFile = 64ll * 1024 * 1024;
// Pictures whose header declares more pixels than this are not decoded.
inline constexpr long long mostPicturePixels = 40ll * 1000 * 1000;

// The picture in the file, through the toolkit's image readers (GIF, BMP, ICO,
// PNG, JPEG and whatever others are installed), the kind told by the bytes.
// Nothing when the path is not a regular file (a folder, a FIFO, a device:
// they are never waited on), cannot be read, is empty or too large, declares
// too many pixels, or does not decode.
std::optional<QImage> loadPicture(const std::string& path);

}  // namespace authoring
