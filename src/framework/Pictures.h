// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures the program carries in its own data, loaded once at start-up.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <map>

#include "framework/MenuLayout.h"

namespace framework {

class Pictures {
public:
    // Toolbar pictures 0 to 15, frame layout pictures 42 to 45 (44 and 45 shrunk
    // to 40 x 40) and the placeholder 46.
    void load();
    QPixmap picture(int number) const;
    // A toolbar button's icon: the desktop theme's standard picture, or ours.
    QIcon toolbarIcon(const ToolbarEntry& entry) const;
    static QIcon programIcon();

private:
    std::map<int, QPixmap> pictures_;
};

}  // namespace framework
