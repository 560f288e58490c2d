// Reads the start-up settings and applies the main window's placement rules.
#include "app/Settings.h"

#include <cstdio>

// Turns the parsed settings document into one start-up structure, decides from the stored geometry
// where the main window opens, and formats colours as hex text. Each value that is absent falls
// back to a default, so an empty document still gives a complete result. None of the functions
// keeps state or writes anything back.
StartupSettings settings::readStartupSettings(const ini::IniDocument& doc) {
    StartupSettings s;
    if (doc.hasGroup("Files")) {
        for (int n = 1; n <= 10; ++n)
            s.recentFiles[n - 1] = doc.text("Files", "File" + std::to_string(n), "");
    }
    s.fileCase = doc.number("Tags", "FileCase", 0);
    s.tagCase = doc.number("Tags", "TagCase", 0);

    EditorSettings& e = s.editor;
    // A default-constructed copy supplies the fallbacks, so the defaults live only in the
    // EditorSettings declaration.
    const EditorSettings d;
    e.viewSpace = doc.number(colorsGroup, "DefVWS", d.viewSpace);
    e.viewEol = doc.number(colorsGroup, "DefEOL", d.viewEol);
    e.lineWrap = doc.number(colorsGroup, "DefWrap", d.lineWrap);
    e.backColour = doc.number(colorsGroup, "Back", d.backColour);
    e.fontName = doc.text(colorsGroup, "Font", d.fontName);
    e.textColour = doc.number(colorsGroup, "Color", d.textColour);
    e.fontSize = doc.number(colorsGroup, "Size", d.fontSize);
    e.caretLineColour = doc.number(colorsGroup, "Caret", d.caretLineColour);
    e.commentColour = doc.number(colorsGroup, "Comment", d.commentColour);
    e.quoteColour = doc.number(colorsGroup, "Quote", d.quoteColour);
    e.tagColour = doc.number(colorsGroup, "Tag", d.tagColour);

    s.dictionary = doc.text("Spelling", "Dict", "None");

    s.window.height = doc.number("Window", "DefHeight", 0);
    s.window.width = doc.number("Window", "DefWidth", 0);
    s.window.x = doc.number("Window", "DefX", 0);
    s.window.y = doc.number("Window", "DefY", 0);
    return s;
}

settings::Placement settings::placeMainWindow(const WindowGeometry& stored, int displayWidth, int displayHeight) {
    Placement p;
    // Also covers a missing entry, which was read as 0: 99 becomes 300, while 100 is kept.
    p.height = stored.height < 100 ? 300 : stored.height;
    p.width = stored.width < 100 ? 600 : stored.width;
    // Compare in 64 bits: a stored value near the 32-bit limit must not wrap.
    const long long x = static_cast<long long>(stored.x) > static_cast<long long>(displayWidth) - 100 ? 0 : stored.x;
    const long long y = static_cast<long long>(stored.y) > static_cast<long long>(displayHeight) - 100 ? 0 : stored.y;
    // The stored position counts only when both coordinates are above zero. On a display 1920
    // wide, x = 1820 is kept, but 1821 becomes 0 and the window is centred.
    p.centred = !(x > 0 && y > 0);
    p.x = static_cast<int>(x);
    p.y = static_cast<int>(y);
    return p;
}

std::string colour::toHtmlHex(Colour c) {
    // Six digits and the terminator fit, as each component is masked to 0..255. For example,
    // 15658751 is red 255, green 238, blue 238 and gives "FFEEEE".
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", red(c), green(c), blue(c));
    return buf;
}
