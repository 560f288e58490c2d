// SPDX-License-Identifier: GPL-3.0-or-later
// Showing a help topic: every part of the program asks through this interface.
#pragma once

#include <string>

namespace framework {

class HelpService {
public:
    virtual ~HelpService() = default;
    // Shows a topic of the help file ("#Contents", "#TagMenu", ...).
    virtual void showTopic(const std::string& topic) = 0;
};

}  // namespace framework
