// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures read into memory first, checked, then decoded.
#include "authoring/PictureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace authoring {

namespace {

// The whole regular file, or nothing. Opened without blocking, so a FIFO or a
// device is turned away by its type instead of waiting for a writer.
std::optional<QByteArray> readRegularFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<QByteArray> out;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= largestPictureFile) {
        QByteArray bytes(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
        qsizetype have = 0;
        while (have < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + have, static_cast<std::size_t>(bytes.size() - have));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            have += n;
        }
        // A file that shrank while it was read gives what it held.
        bytes.truncate(have);
        if (!bytes.isEmpty()) out = std::move(bytes);
    }
    ::close(fd);
    return out;
}

}  // namespace

std::optional<QImage> loadPicture(const std::string& path) {
    std::optional<QByteArray> bytes = readRegularFile(path);
    if (!bytes) return std::nullopt;
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // The toolkit's own ceiling on the memory one picture may take, in MiB.
    reader.setAllocationLimit(static_cast<int>(mostPicturePixels * 4 / (1024 * 1024)) + 1);
    const QSize declared = reader.size();
    if (declared.isValid() &&
        static_cast<long long>(declared.width()) * static_cast<long long>(declared.height()) > mostPicturePixels)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

}  // namespace authoring
