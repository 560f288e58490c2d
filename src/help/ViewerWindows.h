// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer's window as the editor sees it on the X server: is HANDLE the viewer, bring it forward, minimise it.
#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace help {

class ViewerWindows {
public:
    // Talks over Qt's own X connection when Qt runs on X; otherwise over a
    // connection of its own to $DISPLAY. Without an X display nothing can be
    // checked and no window counts as the viewer's.
    ViewerWindows();
    ~ViewerWindows();
    ViewerWindows(const ViewerWindows&) = delete;
    ViewerWindows& operator=(const ViewerWindows&) = delete;

    bool connected() const { return connection_ != nullptr; }

    // True when id names an existing window that belongs to the help viewer
    // (its WM_CLASS class is "Pathlet"). Window ids are reused, so an id left
    // in the file by a viewer that has gone may name any other program's window.
    bool isViewerWindow(std::uint32_t id) const;

    // Asks the window manager to activate the window when it offers that
    // (_NET_ACTIVE_WINDOW); with no window manager, raises it and gives it the focus.
    void bringToFront(std::uint32_t id) const;
    // Asks the window manager to iconify the window (WM_CHANGE_STATE).
    void minimise(std::uint32_t id) const;

    static constexpr const char* viewerClass = "Pathlet";

private:
    xcb_connection_t* connection_ = nullptr;
    bool own_ = false;
};

}  // namespace help
