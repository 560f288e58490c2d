// SPDX-License-Identifier: GPL-3.0-or-later
// The committed built-in pictures are what tools/drawpictures draws: pixel for pixel, the text files byte for byte.
#include <gtest/gtest.h>
#include <QColor>
#include <QImage>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "support/TestSupport.h"

// The pictures are compared pixel for pixel (decoded, the same size, every
// pixel the same colour and opacity), not byte for byte: a PNG's bytes also
// depend on the compression library that wrote it and its settings, which can
// change with no pixel changing, and the pictures are what must not drift.
// The resource list and the SVG icon are text and are compared byte for byte.

namespace framework {

namespace {

namespace fs = std::filesystem;

bool isPicture(const fs::path& p) { return p.extension() == ".png"; }
bool isDrawn(const fs::path& p) { return isPicture(p) || p.extension() == ".svg" || p.extension() == ".qrc"; }

// The drawn kinds of file under root, as paths relative to it.
std::set<std::string> drawnFilesUnder(const std::string& root) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && isDrawn(entry.path())) names.insert(fs::relative(entry.path(), root).string());
    return names;
}

// Empty when the two pictures have the same size and pixels; otherwise where they first differ.
std::string pixelDifference(const QImage& a, const QImage& b) {
    if (a.isNull() || b.isNull()) return a.isNull() ? "the first picture cannot be read" : "the second cannot be read";
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.width()) + "x" + std::to_string(a.height()) + " and " +
               std::to_string(b.width()) + "x" + std::to_string(b.height());
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if (x.pixel(col, row) != y.pixel(col, row))
                return "pixel (" + std::to_string(col) + ", " + std::to_string(row) +
                       "): " + QColor::fromRgba(x.pixel(col, row)).name(QColor::HexArgb).toStdString() + " and " +
                       QColor::fromRgba(y.pixel(col, row)).name(QColor::HexArgb).toStdString();
    return {};
}

QImage imageAt(const std::string& path) { return QImage(QString::fromStdString(path)); }

// Draws the whole set into `folder` (emptied first); false with the tool's output when it fails.
bool draw(const std::string& folder, std::string& output) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string log = folder + "drawpictures.log";
    const std::string command = "QT_QPA_PLATFORM=offscreen '" DRAWPICTURES "' '" + folder + "' > '" + log + "' 2>&1";
    const int status = std::system(command.c_str());
    output = testsupport::readBytes(log);
    fs::remove(log);
    return status == 0;
}

}  // namespace

TEST(DrawnPictures, TheCommittedPicturesAreWhatTheToolDraws) {
    const std::string drawn = DRAWN_PICTURES, committed = COMMITTED_PICTURES;
    std::string output;
    ASSERT_TRUE(draw(drawn, output)) << output;
    const std::set<std::string> names = drawnFilesUnder(drawn);
    ASSERT_FALSE(names.empty()) << output;
    EXPECT_EQ(drawnFilesUnder(committed), names) << "resources/ holds other pictures than the tool draws";
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        if (!fs::exists(committed + name)) continue;
        if (isPicture(name))
            EXPECT_EQ(pixelDifference(imageAt(drawn + name), imageAt(committed + name)), "")
                << "resources/" << name << " is not what tools/drawpictures draws (see " << drawn << name << ")";
        else
            EXPECT_EQ(testsupport::readBytes(drawn + name), testsupport::readBytes(committed + name))
                << "resources/" << name << " is not what tools/drawpictures writes";
    }
}

// The comparison itself: one changed pixel, or another size, is a difference;
// the same pixels written with other compression are not.
TEST(DrawnPictures, TheComparisonSeesEveryPixelButNotTheEncoding) {
    const QImage original = imageAt(COMMITTED_PICTURES "toolbar/pic00.png");
    ASSERT_FALSE(original.isNull());
    testsupport::TempFolder folder;
    const std::string recoded = folder.path() + "recoded.png";
    ASSERT_TRUE(original.save(QString::fromStdString(recoded), "PNG", 0));
    ASSERT_NE(testsupport::readBytes(recoded), testsupport::readBytes(COMMITTED_PICTURES "toolbar/pic00.png"))
        << "the fixture needs other bytes for the same pixels";
    EXPECT_EQ(pixelDifference(imageAt(recoded), original), "");

    QImage changed = original.convertToFormat(QImage::Format_ARGB32);
    const QRgb at = changed.pixel(changed.width() - 1, changed.height() - 1);
    changed.setPixel(changed.width() - 1, changed.height() - 1, at ^ 0x00000001u);
    EXPECT_NE(pixelDifference(changed, original), "");
    QImage clear = changed;
    clear.setPixel(clear.width() - 1, clear.height() - 1, at ^ 0xFF000000u);
    EXPECT_NE(pixelDifference(clear, original), "") << "opacity counts";
    EXPECT_NE(pixelDifference(original.copy(0, 0, original.width() - 1, original.height()), original), "");
}

}  // namespace framework
