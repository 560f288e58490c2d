// SPDX-License-Identifier: GPL-3.0-or-later
// Key presses through the XTEST extension, matched to the key events the program receives.
#include "support/XKeys.h"

#include <gtest/gtest.h>
#include <xcb/xtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <cstdlib>

namespace testsupport {

namespace {

// Types on a real X server through a connection separate from Qt's and waits until the program has
// received the result. The constructor copies the keyboard mapping, keyFor() searches it for a
// key, type() and press() wrap that key in its modifiers, and send() injects the events. An event
// filter on the application counts key releases, and send() runs the event loop until the count
// has risen by the number it sent. The focus must therefore be on a widget of this program before
// keys are sent.
constexpr std::uint32_t shiftSym = 0xffe1;    // Shift_L
constexpr std::uint32_t controlSym = 0xffe3;  // Control_L
constexpr int deadlineMs = 10000;

// Counts the key releases the application hands to the focus widget: each one
// the server delivers reaches it once, first. (A press that a shortcut takes
// never reaches it; its release does.)
class KeyCounter : public QObject {
public:
    // A filter on the application object sees events before their receivers do.
    explicit KeyCounter(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }
    ~KeyCounter() override { qApp->removeEventFilter(this); }
    long releases = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // An unaccepted key event travels on to parent widgets, so only its arrival at the focus
        // widget counts. Repeats of a held key would add releases that send() never injected.
        if (e->type() == QEvent::KeyRelease && watched->isWidgetType() && !static_cast<QKeyEvent*>(e)->isAutoRepeat() &&
            watched == QApplication::focusWidget())
            ++releases;
        // The event is only watched and goes on to its receiver.
        return false;
    }
};

std::uint32_t keysymOf(const std::string& name) {
    static const std::pair<const char*, std::uint32_t> named[] = {
        {"Return", 0xff0d}, {"Tab", 0xff09},   {"Escape", 0xff1b}, {"BackSpace", 0xff08},
        {"Left", 0xff51},   {"Right", 0xff53}, {"Up", 0xff52},     {"Down", 0xff54},
        {"Home", 0xff50},   {"End", 0xff57},   {"space", 0x20},    {"Delete", 0xffff},
    };
    for (const auto& [n, sym] : named)
        if (name == n) return sym;
    // Printable ASCII characters have keysyms equal to their codes, so 'a' is 0x61.
    if (name.size() == 1) return static_cast<unsigned char>(name[0]);
    ADD_FAILURE() << "no key named " << name;
    return 0;
}

}  // namespace

XKeys::XKeys() {
    c_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c_)) return;
    const xcb_setup_t* setup = xcb_get_setup(c_);
    first_ = setup->min_keycode;
    // Both ends are included: keycodes 8 to 255 make 248.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto* r =
        xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, first_, static_cast<uint8_t>(count)), nullptr);
    if (!r) return;
    perCode_ = r->keysyms_per_keycode;
    const xcb_keysym_t* s = xcb_get_keyboard_mapping_keysyms(r);
    // The symbols lie inside the reply, so they are copied before it is freed.
    syms_.assign(s, s + xcb_get_keyboard_mapping_keysyms_length(r));
    free(r);
    // keyFor() reads first_, perCode_ and syms_, so the modifiers can be looked up only from here
    // on.
    shift_ = keyFor(shiftSym).code;
    control_ = keyFor(controlSym).code;
    counter_ = new KeyCounter(qApp);
    ok_ = shift_ && control_;
}

XKeys::~XKeys() {
    delete counter_;
    if (c_) xcb_disconnect(c_);
}

// The table holds perCode_ symbols for each keycode in turn, column 0 plain and column 1 with
// Shift. With first_ 8 and perCode_ 7, a match at index 211 is row 30, column 1: keycode 38 with
// Shift. A code of 0 means that no key was found.
XKeys::Key XKeys::keyFor(std::uint32_t keysym) const {
    // A key that gives the symbol on its own first, one that needs Shift after.
    for (int column = 0; column < 2 && column < perCode_; ++column)
        for (std::size_t i = 0; i * static_cast<std::size_t>(perCode_) < syms_.size(); ++i)
            if (syms_[i * static_cast<std::size_t>(perCode_) + static_cast<std::size_t>(column)] == keysym)
                return {static_cast<xcb_keycode_t>(first_ + i), column == 1};
    return {};
}

void XKeys::send(const std::vector<std::pair<xcb_keycode_t, bool>>& events, const std::string& what) {
    auto* counter = static_cast<KeyCounter*>(counter_);
    long releases = 0;
    for (const auto& e : events) releases += e.second ? 0 : 1;
    // The target is fixed before anything is sent. With 12 releases counted so far, a shifted
    // letter brings two more, so the wait ends at 14; if only 13 arrive, the failure message says
    // 1 of 2.
    const long expected = counter->releases + releases;
    for (const auto& [code, down] : events)
        xcb_test_fake_input(c_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // A round trip: the server has taken every event in.
    free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    QElapsedTimer clock;
    clock.start();
    while (counter->releases < expected) {
        if (clock.elapsed() > deadlineMs) {
            ADD_FAILURE() << "the key releases of " << what << " did not reach the focused widget within " << deadlineMs
                          << " ms (" << counter->releases - (expected - releases) << " of " << releases << " arrived)";
            return;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // One more pass handles events that the last release caused.
    QApplication::processEvents();
}

void XKeys::type(const std::string& text) {
    for (char ch : text) {
        // The cast keeps characters above 127 from becoming negative and so turning into huge
        // keysyms.
        const std::uint32_t sym = ch == '\n'   ? keysymOf("Return")
                                  : ch == '\t' ? keysymOf("Tab")
                                               : static_cast<unsigned char>(ch);
        const Key k = keyFor(sym);
        if (!k.code) {
            ADD_FAILURE() << "the keyboard has no key for '" << ch << "'";
            return;
        }
        std::vector<std::pair<xcb_keycode_t, bool>> events;
        if (k.shift) events.push_back({shift_, true});
        events.push_back({k.code, true});
        events.push_back({k.code, false});
        if (k.shift) events.push_back({shift_, false});
        // Each character is waited for before the next is sent, so a failure names the one that
        // got lost.
        send(events, std::string("'") + ch + "'");
    }
}

void XKeys::press(const std::string& keyName, bool control) {
    const Key k = keyFor(keysymOf(keyName));
    if (!k.code) {
        ADD_FAILURE() << "the keyboard has no key " << keyName;
        return;
    }
    // Modifiers go down before the key and come up after it in reverse order. Ctrl with "s" gives
    // four events, two of them releases; "S" adds Shift by itself on a keyboard where the capital
    // needs it.
    std::vector<std::pair<xcb_keycode_t, bool>> events;
    if (control) events.push_back({control_, true});
    if (k.shift) events.push_back({shift_, true});
    events.push_back({k.code, true});
    events.push_back({k.code, false});
    if (k.shift) events.push_back({shift_, false});
    if (control) events.push_back({control_, false});
    send(events, (control ? "Ctrl+" : "") + keyName);
}

}  // namespace testsupport
