// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures chosen by the user: the kinds the file boxes offer load, and hostile files give a clear "no".
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "PictureFixtures.h"
#include "authoring/PictureFile.h"
#include "support/TestSupport.h"

namespace authoring {

using authoring::loadPicture;
namespace pf = picturefixtures;

// Each row's bytes are written under its name and loaded back, and the size must match the one the
// bytes were made with. Most rows have unequal sides, so swapped width and height would show.
TEST(PictureFile, TheKindsTheFileBoxesOfferLoad) {
    testsupport::TempFolder folder;
    const struct {
        const char* name;
        std::string bytes;
        QSize size;
    } rows[] = {
        {"a.gif", pf::gif(5, 3), {5, 3}},
        {"a.bmp", pf::written(7, 4, "BMP"), {7, 4}},
        {"a.ico", pf::written(16, 16, "ICO"), {16, 16}},
        {"a.png", pf::written(9, 2, "PNG"), {9, 2}},
        {"a.jpg", pf::written(8, 8, "JPG"), {8, 8}},
        // The bytes tell the kind, not the name.
        {"gif-named.bmp", pf::gif(2, 6), {2, 6}},
    };
    for (const auto& r : rows) {
        const std::string path = folder.path() + r.name;
        testsupport::writeBytes(path, r.bytes);
        const auto picture = loadPicture(path);
        ASSERT_TRUE(picture.has_value()) << r.name;
        EXPECT_EQ(picture->size(), r.size) << r.name;
    }
    // The GIF's own colours, pixel by pixel.
    testsupport::writeBytes(folder.path() + "colours.gif", pf::gif(2, 1));
    // The fixture gives even pixels the first colour table entry and odd ones the second, so a 2 x
    // 1 picture is red, then blue.
    const auto two = loadPicture(folder.path() + "colours.gif");
    ASSERT_TRUE(two.has_value());
    EXPECT_EQ(QColor(two->pixel(0, 0)), QColor(Qt::red));
    EXPECT_EQ(QColor(two->pixel(1, 0)), QColor(Qt::blue));
}

TEST(PictureFile, HostileFilesAreTurnedAwayQuickly) {
    testsupport::TempFolder folder;
    const std::string good = pf::gif(40, 40);
    // The first 13 bytes of the good GIF stop just before its colour table, and the first 20 stop
    // at the comma that opens the image block. In huge.gif, bytes 6 to 9 hold the screen size and
    // 24 to 27 the image size; both become 0x7530, low byte first, so 30000 each way with data for
    // one pixel.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"empty.gif", ""},
        {"truncated.gif", good.substr(0, 20)},
        {"header only.gif", good.substr(0, 13)},
        {"huge.bmp", pf::bmpHeaderOnly(30000, 30000)},
        {"huge.gif", pf::gif(1, 1).replace(6, 4, "\x30\x75\x30\x75").replace(24, 4, "\x30\x75\x30\x75")},
        {"text.gif", "GIF? no, words"},
        {"nul.bmp", std::string(100, '\0')},
    };
    for (const auto& f : files) {
        testsupport::writeBytes(folder.path() + f.name, f.bytes);
        EXPECT_FALSE(loadPicture(folder.path() + f.name).has_value()) << f.name;
    }

    mkdir((folder.path() + "folder.gif").c_str(), 0700);
    EXPECT_FALSE(loadPicture(folder.path() + "folder.gif").has_value());
    EXPECT_FALSE(loadPicture(folder.path() + "missing.gif").has_value());
    EXPECT_FALSE(loadPicture("").has_value());

    // A FIFO nobody writes to would block a plain open; it is refused without waiting.
    const std::string fifo = folder.path() + "pipe.gif";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The load runs on its own thread so that a blocked open shows as a timeout. Both get() and
    // the future's destructor wait for that thread, so after a timeout a writer has to open the
    // FIFO, or the test itself would hang.
    auto loading = std::async(std::launch::async, [&] { return loadPicture(fifo).has_value(); });
    if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "loading a FIFO waited for a writer";
        const int writer = open(fifo.c_str(), O_WRONLY);  // lets the waiting read end
        if (writer >= 0) close(writer);
    }
    EXPECT_FALSE(loading.get());
}

}  // namespace authoring
