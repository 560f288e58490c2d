// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window: 356 by 40, centred, above the program's other windows, a bar and a close box.
#include "spell/LoadingWindow.h"

#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <limits>

namespace spell {

LoadingWindow::LoadingWindow(QWidget* parent, std::uint64_t size)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName("loadingDictionary");
    setWindowTitle("Loading Dictionary");
    setFixedSize(356, 40);
    while ((size >> shift_) > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) ++shift_;
    bar_ = new QProgressBar(this);
    bar_->setObjectName("loadingBar");
    bar_->setGeometry(10, 10, 340, 20);
    // A size of 3 GiB, 3221225472, is past int's 2147483647, so shift_ becomes 1 and the range
    // ends at 1610612736. A size of 0 gives the range 0 to 0, which Qt shows as a busy bar.
    bar_->setRange(0, static_cast<int>(size >> shift_));
    bar_->setValue(0);
    // move() places the top left corner, so half the window's own size comes off the screen's
    // centre.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void LoadingWindow::setProgress(std::uint64_t bytes) {
    // Scaled by the same shift as the range. The minimum is taken before the cast, so a count past
    // the given size leaves the bar full and still fits an int.
    const int v =
        static_cast<int>(std::min<std::uint64_t>(bytes >> shift_, static_cast<std::uint64_t>(bar_->maximum())));
    if (v != bar_->value()) bar_->setValue(v);
}

}  // namespace spell
