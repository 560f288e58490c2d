// SPDX-License-Identifier: GPL-3.0-or-later
// The "Loading Dictionary" progress window of the foreground load.
#pragma once

#include <QWidget>
#include <cstdint>

class QProgressBar;

namespace spell {

class LoadingWindow : public QWidget {
    Q_OBJECT
public:
    // The bar runs from 0 to size bytes.
    LoadingWindow(QWidget* parent, std::uint64_t size);
    void setProgress(std::uint64_t bytes);
    QProgressBar* bar() const { return bar_; }

private:
    QProgressBar* bar_;
    int shift_ = 0;  // sizes past the bar's int range are scaled down by this many bits
};

}  // namespace spell
