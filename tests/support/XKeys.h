// SPDX-License-Identifier: GPL-3.0-or-later
// Real key presses on the test's X server (XTEST), each waited for until the program has handled it.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QObject;

namespace testsupport {

// A keyboard on the X server named by DISPLAY. Each key goes to the server as
// a real press and release, as the user's would; a call returns once the
// program has handled every key event it sent (or fails the test saying which
// key did not arrive).
class XKeys {
public:
    XKeys();
    ~XKeys();
    XKeys(const XKeys&) = delete;
    XKeys& operator=(const XKeys&) = delete;

    bool ok() const { return ok_; }

    // Types the characters of `text` (printable ASCII, "\n" for Return,
    // "\t" for Tab), with Shift where the keyboard needs it.
    void type(const std::string& text);
    // Presses one key by its X name ("Escape", "BackSpace", "Left", "End", "z"),
    // with Control held for `control`.
    void press(const std::string& keyName, bool control = false);

private:
    struct Key {
        xcb_keycode_t code = 0;
        bool shift = false;
    };
    Key keyFor(std::uint32_t keysym) const;
    void send(const std::vector<std::pair<xcb_keycode_t, bool>>& events, const std::string& what);

    xcb_connection_t* c_ = nullptr;
    bool ok_ = false;
    xcb_keycode_t first_ = 0;
    int perCode_ = 0;
    std::vector<std::uint32_t> syms_;
    xcb_keycode_t shift_ = 0;
    xcb_keycode_t control_ = 0;
    QObject* counter_ = nullptr;
};

}  // namespace testsupport
