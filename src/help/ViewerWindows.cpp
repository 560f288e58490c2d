// SPDX-License-Identifier: GPL-3.0-or-later
// X11 requests on the viewer's window over xcb, each checked so an error never reaches Qt's own handler.
#include "help/ViewerWindows.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace help {

namespace {

// The 0 passed to xcb_intern_atom makes the server create a name it does not know, so
// XCB_ATOM_NONE means that the request failed. A valid atom therefore says nothing about the
// window manager's support, which windowManagerOffers looks up.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// The bytes of a window property; empty when the window or property is missing.
std::string property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
    xcb_generic_error_t* error = nullptr;
    // Taking the error here keeps it out of the event queue that Qt reads when the connection is
    // Qt's. The first 0 leaves the property in place, and 4096 counts units of four bytes, so at
    // most 16384 bytes are read.
    xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 4096), &error);
    std::string out;
    if (r) {
        out.assign(static_cast<const char*>(xcb_get_property_value(r)),
                   static_cast<std::size_t>(xcb_get_property_value_length(r)));
    }
    // xcb hands replies and errors over to the caller, to be released with free(), which accepts
    // the null pointer of whichever did not arrive.
    std::free(r);
    std::free(error);
    return out;
}

// The cookie must come from a "_checked" request. xcb_request_check waits until the server has
// dealt with it, so a null error means it was accepted.
bool succeeded(xcb_connection_t* c, xcb_void_cookie_t cookie) {
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    const bool ok = error == nullptr;
    std::free(error);
    return ok;
}

// Asking for the geometry gives the root of the screen the window is really on, and
// XCB_WINDOW_NONE when the window has vanished since it was checked.
xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t w) {
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), &error);
    const xcb_window_t root = g ? g->root : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
    std::free(g);
    std::free(error);
    return root;
}

void sendToRoot(xcb_connection_t* c, xcb_window_t root, xcb_window_t w, xcb_atom_t type,
                const std::vector<std::uint32_t>& data) {
    xcb_client_message_event_t ev;
    // Zeroing the event first means that data slots the caller does not fill are sent as 0.
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = type;
    // An event of format 32 has room for five values; further ones are dropped.
    for (std::size_t i = 0; i < data.size() && i < 5; ++i) ev.data.data32[i] = data[i];
    // The event names w but goes to the root window, where the two substructure masks deliver it
    // to the window manager.
    succeeded(
        c, xcb_send_event_checked(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                  reinterpret_cast<const char*>(&ev)));
}

bool windowManagerOffers(xcb_connection_t* c, xcb_window_t root, xcb_atom_t wanted) {
    const std::string list = property(c, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    // The property is a packed array of four-byte atoms: 12 bytes are read at offsets 0, 4 and 8,
    // and an incomplete tail is skipped. The copy avoids reading an atom from an address that may
    // not be aligned.
    for (std::size_t i = 0; i + sizeof(xcb_atom_t) <= list.size(); i += sizeof(xcb_atom_t)) {
        xcb_atom_t a;
        std::memcpy(&a, list.data() + i, sizeof a);
        if (a == wanted) return true;
    }
    return false;
}

}  // namespace

ViewerWindows::ViewerWindows() {
    // This is null without an application object or when Qt runs on another platform than X. A
    // connection found here stays Qt's: own_ remains false, so the destructor does not close it.
    if (auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        connection_ = x11->connection();
    if (connection_) return;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return;
    xcb_connection_t* own = xcb_connect(nullptr, nullptr);
    // xcb_connect does not return null on failure but a connection in an error state, which still
    // has to be released with xcb_disconnect.
    if (xcb_connection_has_error(own)) {
        xcb_disconnect(own);
        return;
    }
    connection_ = own;
    own_ = true;
}

ViewerWindows::~ViewerWindows() {
    if (own_) xcb_disconnect(connection_);
}

bool ViewerWindows::isViewerWindow(std::uint32_t id) const {
    if (!connection_ || id == 0) return false;
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, id), &error);
    const bool exists = a != nullptr;
    std::free(a);
    std::free(error);
    if (!exists) return false;
    // WM_CLASS holds the instance name and the class name, each ending with a zero byte.
    const std::string wmClass = property(connection_, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    // For the bytes "a", zero, "Pathlet", zero, the gap is at 1, the rest from 2 on is "Pathlet"
    // with its zero, and dropping that zero leaves the name to compare. Without the drop the
    // comparison would fail, as std::string counts the zero as a character.
    const std::size_t gap = wmClass.find('\0');
    if (gap == std::string::npos) return false;
    std::string className = wmClass.substr(gap + 1);
    if (!className.empty() && className.back() == '\0') className.pop_back();
    return className == viewerClass;
}

void ViewerWindows::bringToFront(std::uint32_t id) const {
    if (!connection_) return;
    xcb_connection_t* c = connection_;
    const xcb_window_t root = rootOf(c, id);
    if (root == XCB_WINDOW_NONE) return;
    const xcb_atom_t activate = atom(c, "_NET_ACTIVE_WINDOW");
    // The message is sent only when the window manager lists it in _NET_SUPPORTED; otherwise
    // nobody might act on it, and the window is raised directly instead.
    if (activate != XCB_ATOM_NONE && windowManagerOffers(c, root, activate)) {
        // Source 2: a request on the user's behalf, which window managers honour.
        sendToRoot(c, root, id, activate, {2, XCB_CURRENT_TIME, 0});
    } else {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        succeeded(c, xcb_configure_window_checked(c, id, XCB_CONFIG_WINDOW_STACK_MODE, &above));
        xcb_generic_error_t* error = nullptr;
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), &error);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        std::free(error);
        // The focus can only go to a window on screen; a minimised one is just raised.
        if (viewable) succeeded(c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME));
    }
    xcb_flush(c);
}

// Iconifying is left to the window manager, which acts on the message sent to the root window. The
// window's own state is not changed from here, so without a window manager nothing happens.
void ViewerWindows::minimise(std::uint32_t id) const {
    if (!connection_) return;
    const xcb_window_t root = rootOf(connection_, id);
    if (root == XCB_WINDOW_NONE) return;
    constexpr std::uint32_t iconicState = 3;
    sendToRoot(connection_, root, id, atom(connection_, "WM_CHANGE_STATE"), {iconicState});
    xcb_flush(connection_);
}

}  // namespace help
