// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the start-up settings and applies the main window's placement rules.
#include "app/StartupSettings.h"

#include <algorithm>

namespace app {

namespace keys = framework::settingskeys;

// Each read passes its own fallback for a missing key. Apart from livePreview the numbers are
// taken as stored, so range rules such as those of placeMainWindow are applied by whoever uses
// them.
StartupSettings settings::readStartupSettings(const common::ini::IniDocument& doc) {
    StartupSettings s;
    if (doc.hasGroup(keys::filesGroup)) {
        // Keys count from 1 and the array from 0, so entry 1 lands at index 0. The loop bound is
        // also the array's size. Without the group the names stay empty.
        for (int n = 1; n <= keys::recentCount; ++n)
            s.recentFiles[static_cast<std::size_t>(n - 1)] = doc.text(keys::filesGroup, keys::recentFileKey(n), "");
    }
    s.fileCase = doc.number(keys::tagsGroup, keys::fileCase, 0);
    s.tagCase = doc.number(keys::tagsGroup, keys::tagCase, 0);

    // A default-constructed object supplies the fallbacks, so the defaults are kept in one place,
    // the struct itself.
    const framework::TypingAidSettings t;
    s.typing.closeTags = doc.number(keys::typingGroup, keys::closeTags, t.closeTags);
    s.typing.showMatchingTag = doc.number(keys::typingGroup, keys::showMatchingTag, t.showMatchingTag);
    s.typing.offerNames = doc.number(keys::typingGroup, keys::offerNames, t.offerNames);

    framework::EditorSettings& e = s.editor;
    const framework::EditorSettings d;
    const char* colors = keys::colorsGroup;
    e.viewSpace = doc.number(colors, keys::viewSpace, d.viewSpace);
    e.viewEol = doc.number(colors, keys::viewEol, d.viewEol);
    e.lineWrap = doc.number(colors, keys::lineWrap, d.lineWrap);
    e.backColour = doc.number(colors, keys::backColour, d.backColour);
    e.fontName = doc.text(colors, keys::fontName, d.fontName);
    e.textColour = doc.number(colors, keys::textColour, d.textColour);
    e.fontSize = doc.number(colors, keys::fontSize, d.fontSize);
    e.caretLineColour = doc.number(colors, keys::caretColour, d.caretLineColour);
    e.commentColour = doc.number(colors, keys::commentColour, d.commentColour);
    e.quoteColour = doc.number(colors, keys::quoteColour, d.quoteColour);
    e.tagColour = doc.number(colors, keys::tagColour, d.tagColour);

    s.dictionary = doc.text(keys::spellingGroup, keys::dictionary, "None");
    // Any nonzero number counts as on and becomes 1, so a stored 5 or -1 reads as 1.
    s.livePreview = doc.number(keys::siteGroup, keys::livePreview, 0) != 0 ? 1 : 0;

    s.window.height = doc.number(keys::windowGroup, keys::windowHeight, 0);
    s.window.width = doc.number(keys::windowGroup, keys::windowWidth, 0);
    s.window.x = doc.number(keys::windowGroup, keys::windowX, 0);
    s.window.y = doc.number(keys::windowGroup, keys::windowY, 0);
    return s;
}

settings::Placement settings::placeMainWindow(const framework::WindowGeometry& stored, int displayWidth,
                                              int displayHeight, int availableWidth, int availableHeight) {
    Placement p;
    // Sizes under 100 are replaced, not raised to 100: a stored height of 99 opens at 300, while
    // 100 is kept.
    p.height = stored.height < 100 ? 300 : stored.height;
    p.width = stored.width < 100 ? 600 : stored.width;
    // A window larger than the desktop's room costs memory for nothing and, at
    // the toolkit's limits, overflows inside it.
    p.width = std::min(p.width, std::max(100, availableWidth));
    // The inner max keeps the limit at 100 or more even if the desktop reports no room, so the
    // result never becomes zero or negative.
    p.height = std::min(p.height, std::max(100, availableHeight));
    // Compare in 64 bits: a stored value near the 32-bit limit must not wrap.
    const long long x = static_cast<long long>(stored.x) > static_cast<long long>(displayWidth) - 100 ? 0 : stored.x;
    // At least 100 pixels must remain between the position and the display's far edge. With a
    // height of 1080, y = 980 is kept and 981 becomes 0.
    const long long y = static_cast<long long>(stored.y) > static_cast<long long>(displayHeight) - 100 ? 0 : stored.y;
    // Both coordinates must be positive to be used. A single zero, negative or rejected one
    // centres the window: x = 1900 on a 1920-wide display becomes 0, so even a good y is ignored.
    p.centred = !(x > 0 && y > 0);
    // The cast loses nothing, as the value is either 0 or the stored 32-bit number.
    p.x = static_cast<int>(x);
    p.y = static_cast<int>(y);
    return p;
}

}  // namespace app
