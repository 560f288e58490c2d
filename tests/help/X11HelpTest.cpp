// SPDX-License-Identifier: GPL-3.0-or-later
// Editor and real help viewer as two processes on a real X server: start, re-targeting, quitting, foreign windows.
#include <xcb/xcb.h>
#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/PathletIni.h"
#include "framework/CommandIds.h"
#include "help/Help.h"
#include "help/HelpExchange.h"
#include "help/HelpLauncher.h"
#include "help/ViewerWindows.h"
#include "support/OrvelFixture.h"

namespace help {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// How often the viewer looks at "Pathlet.ini" by itself.
constexpr std::chrono::milliseconds viewerPoll = 1s;

// The test's own view of the X server.
class XServer {
public:
    // A null display name makes xcb use the DISPLAY variable. xcb_connect returns an object even
    // on failure, so ok() has to be checked before other calls.
    XServer() : c_(xcb_connect(nullptr, nullptr)) {}
    ~XServer() {
        for (xcb_window_t w : made_) xcb_destroy_window(c_, w);
        // Requests are buffered on the client side, so they are flushed before the connection
        // closes.
        xcb_flush(c_);
        xcb_disconnect(c_);
    }
    bool ok() const { return !xcb_connection_has_error(c_); }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }

    // The 0 asks the server to create the atom if it does not exist yet. The result is 0 if no
    // reply comes.
    xcb_atom_t atom(const char* name) {
        auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        free(r);
        return a;
    }
    // Reads at most 4096 four-byte units, 16384 bytes. A missing property, another type or a
    // window that has gone gives an empty string. Taking the error here keeps it out of the
    // connection's event queue.
    std::string property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
        xcb_generic_error_t* e = nullptr;
        auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, name, type, 0, 4096), &e);
        std::string out;
        if (r) out.assign(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
        free(r);
        free(e);
        return out;
    }
    // Returns the first 32-bit value of the property, or 0 when there are fewer than four bytes.
    // Callers use 0 to mean "not set".
    uint32_t cardinal(xcb_window_t w, const char* name, xcb_atom_t type = XCB_ATOM_CARDINAL) {
        const std::string v = property(w, atom(name), type);
        uint32_t n = 0;
        if (v.size() >= 4) memcpy(&n, v.data(), 4);
        return n;
    }
    // The server answers a request about a destroyed window with an error and no reply, so a
    // missing reply means that the window is gone.
    bool exists(xcb_window_t w) {
        xcb_generic_error_t* e = nullptr;
        auto* a = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), &e);
        const bool there = a != nullptr;
        free(a);
        free(e);
        return there;
    }
    bool viewable(xcb_window_t w) {
        xcb_generic_error_t* e = nullptr;
        auto* a = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), &e);
        // Viewable is more than mapped: the window's ancestors must be mapped too. A minimised
        // window does not count.
        const bool v = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        free(a);
        free(e);
        return v;
    }
    xcb_window_t focus() {
        auto* r = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
        const xcb_window_t w = r ? r->focus : 0;
        free(r);
        return w;
    }
    // Place among the root's children, bottom first; -1 when not a child of the root.
    int stackPlace(xcb_window_t w) {
        // The server lists children from bottom to top, so a larger index is higher in the stack.
        // A window manager that puts a window into a frame takes it off this list, so the places
        // are compared only in tests without one.
        auto* r = xcb_query_tree_reply(c_, xcb_query_tree(c_, root()), nullptr);
        int place = -1;
        if (r) {
            const xcb_window_t* kids = xcb_query_tree_children(r);
            for (int i = 0; i < xcb_query_tree_children_length(r); ++i)
                if (kids[i] == w) place = i;
        }
        free(r);
        return place;
    }
    // Position on the root and inner size.
    QRect geometry(xcb_window_t w) {
        // The geometry reply gives a position relative to the parent, which may be a window
        // manager's frame. Only its size is used, and the window's own corner (0, 0) is translated
        // to the root for the position.
        auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
        auto* t = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root(), 0, 0), nullptr);
        QRect r;
        if (g && t) r = QRect(t->dst_x, t->dst_y, g->width, g->height);
        free(g);
        free(t);
        return r;
    }
    xcb_window_t makeWindow(const std::string& instance, const std::string& cls, int x, int y) {
        const xcb_window_t w = xcb_generate_id(c_);
        const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, s->root, x, y, 300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          s->root_visual, 0, nullptr);
        // WM_CLASS holds two strings, each ended by a zero byte: "pathlet" and "Pathlet" make 7 +
        // 1 + 7 + 1 = 16 bytes. The zeros are added as characters, since a "\0" literal would
        // append nothing. The property is set before mapping, so a window manager sees the class
        // at once.
        const std::string wmClass = instance + '\0' + cls + '\0';
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(wmClass.size()), wmClass.data());
        xcb_map_window(c_, w);
        xcb_flush(c_);
        made_.push_back(w);
        return w;
    }
    void destroy(xcb_window_t w) {
        xcb_destroy_window(c_, w);
        xcb_flush(c_);
        // Taken off the list so that the destructor does not destroy the same id a second time.
        std::erase(made_, w);
        free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));  // a round trip
    }
    void raiseAndFocus(xcb_window_t w) {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c_, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_PARENT, w, XCB_CURRENT_TIME);
        // The server handles one connection's requests in order, so waiting for this reply means
        // that the raise and the focus change have been carried out. The reply itself is not
        // needed.
        free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    void place(xcb_window_t w, int x, int y, int width, int height) {
        // The values must stand in the order of the mask's bits: x, y, width, height.
        const uint32_t v[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(width),
                              static_cast<uint32_t>(height)};
        xcb_configure_window(
            c_, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, v);
        free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

private:
    xcb_connection_t* c_;
    std::vector<xcb_window_t> made_;
};

// A killed child that has not been reaped still has its /proc entry, so states Z and X count as
// ended. The state letter is two places after the closing bracket: in "1234 (pathlet) S" the
// bracket is at index 13 and the S at 15. The last bracket is used because the program name may
// contain one.
bool processRunning(qint64 pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' && line[close + 2] != 'X';
}

// Waits while the event loop runs; true when done() came true in time.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    // The condition is tested before the clock, so it is tried at least once and also after the
    // last pause. The wait runs in steps of 20 ms and may overrun the limit by about one step.
    while (!done()) {
        if (Clock::now() > end) return false;
        QTest::qWait(20);
    }
    return true;
}

class X11HelpTest : public testsupport::OrvelFixture {
protected:
    void SetUp() override {
        testsupport::OrvelFixture::SetUp();
        ASSERT_TRUE(x.ok());
        namespace fs = std::filesystem;
        // The viewer, its browser module and the help page must lie in the program folder before a
        // request is made, since the launcher looks for the viewer beside the editor.
        for (const char* file : {PATHLET_PROGRAM, PATHLET_BROWSER_MODULE, HELP_FILE})
            fs::copy_file(file, folder.path() + fs::path(file).filename().string());
        ASSERT_TRUE(startOrvel());
    }
    void TearDown() override {
        // The viewers are ended while orvel still exists, because the launcher's pid is read
        // through it.
        for (qint64 pid : viewers())
            if (processRunning(pid)) ::kill(static_cast<pid_t>(pid), SIGKILL);
        if (wm_ > 0) {
            ::kill(wm_, SIGTERM);
            // The window manager is a child that nobody reaps, so this wait relies on
            // processRunning counting a zombie as ended.
            waitUntil([&] { return !processRunning(wm_); }, 5s);
        }
        testsupport::OrvelFixture::TearDown();
    }
    // Collects viewers that a test started itself and the one the current launcher started last.
    std::vector<qint64> viewers() {
        std::vector<qint64> all = byHand_;
        if (help::HelpLauncher* l = orvel ? orvel->helpLauncher() : nullptr; l && l->startedViewer() > 0)
            all.push_back(l->startedViewer());
        return all;
    }
    std::string key(const char* name) {
        return common::pathletini::PathletIni::parse(testsupport::readBytes(programFile("Pathlet.ini")))
            .text(name, "<absent>");
    }
    void setKeys(const std::vector<common::ini::KeyValue>& values) {
        auto ini = common::pathletini::PathletIni::read(programFile("Pathlet.ini"));
        ini.set(values);
        ini.close(programFile("Pathlet.ini"));
    }
    uint32_t handle() { return common::pathletini::parseHandle(key("HANDLE")); }
    help::HelpLauncher& launcher() { return *orvel->helpLauncher(); }

    // A viewer started by the first request, running and marked in the file.
    qint64 startViewerByRequest(int command = framework::cmd::HelpContentsTopic) {
        dispatch(command);
        EXPECT_TRUE(prompter.calls.empty());
        // The two conditions together mean that the viewer has taken the request and stored its
        // window. Either alone could be left over from an earlier state of the file. The 30
        // seconds are only an upper limit.
        EXPECT_TRUE(waitUntil([&] { return key("LASTTIME") == "999" && handle() != 0; }, 30s))
            << testsupport::readBytes(programFile("Pathlet.ini"));
        return launcher().startedViewer();
    }
    bool viewerEnds(qint64 pid, std::chrono::milliseconds limit) {
        return waitUntil([&] { return !processRunning(pid); }, limit);
    }
    bool startWindowManager() {
        wm_ = fork();
        if (wm_ == 0) {
            // The argument list is variadic, so its end mark must be a real null pointer of type
            // char*.
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            // Reached only if openbox could not be run. _exit leaves the forked copy without
            // running the test program's exit handlers or flushing its buffered output a second
            // time.
            _exit(127);
        }
        // A window manager announces itself through this root property, so a non-zero value means
        // that it is ready for requests.
        return waitUntil([&] { return x.cardinal(x.root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW) != 0; }, 10s);
    }

    XServer x;
    std::vector<qint64> byHand_;
    pid_t wm_ = 0;
};

bool haveOpenbox() { return QStandardPaths::findExecutable("openbox").size() > 0; }

}  // namespace

TEST_F(X11HelpTest, FirstRequestStartsTheViewerWhichMarksItselfAtOnce) {
    const qint64 pid = startViewerByRequest();
    ASSERT_GT(pid, 0);
    const uint32_t id = handle();
    EXPECT_TRUE(help::ViewerWindows().isViewerWindow(id));
    // The window's own process id is compared with the pid of the started process, so a HANDLE
    // that names some other window of the viewer's class would fail here.
    EXPECT_EQ(x.cardinal(id, "_NET_WM_PID"), static_cast<uint32_t>(pid)) << "HANDLE is the started viewer's window";
    EXPECT_EQ(x.property(id, x.atom("_NET_WM_NAME"), x.atom("UTF8_STRING")), "Orvel V3.0");
    EXPECT_EQ(key("LASTHELP"), "#Contents");
    // The mark in the file can come before the window is shown, so the position is read only after
    // this wait.
    EXPECT_TRUE(waitUntil([&] { return x.viewable(id); }, 10s));
    EXPECT_EQ(x.geometry(id), QRect(100, 200, 500, 300)) << "the default place without stored geometry";
    EXPECT_TRUE(processRunning(pid));
}

TEST_F(X11HelpTest, SecondRequestBringsTheViewerForwardAndIsTakenWithinASecond) {
    const qint64 pid = startViewerByRequest();
    const uint32_t id = handle();
    ASSERT_TRUE(waitUntil([&] { return x.viewable(id); }, 10s));
    const xcb_window_t other = x.makeWindow("other", "Other", 50, 150);
    // The other window is put on top and given the focus first. Otherwise the viewer might already
    // be in front and the checks below would prove nothing.
    x.raiseAndFocus(other);
    ASSERT_GT(x.stackPlace(other), x.stackPlace(id));

    // Without the pause dispatch returns at once, so the raised window is checked first and the
    // wait below measures the viewer's own polling.
    launcher().foregroundPause = 0ms;
    dispatch(framework::cmd::HelpFtp);
    EXPECT_EQ(x.focus(), id) << "no window manager: the editor raises the viewer and gives it the focus";
    EXPECT_GT(x.stackPlace(id), x.stackPlace(other));
    ASSERT_TRUE(waitUntil([&] { return key("LASTTIME") == "999"; }, testsupport::generousBound(viewerPoll)));
    EXPECT_EQ(key("LASTHELP"), "#FTPACC");
    EXPECT_EQ(launcher().startedViewer(), pid) << "no second viewer";
    EXPECT_EQ(handle(), id);

    // With the full two-second pause the request has been taken by the time the editor goes on.
    launcher().foregroundPause = 2000ms;
    dispatch(framework::cmd::HelpScintilla);
    // No wait is needed: the pause of 2000 ms is longer than the viewer's poll of 1 s, so LASTTIME
    // has gone from 50 back to 999 before dispatch returns.
    EXPECT_EQ(key("LASTTIME"), "999");
    EXPECT_EQ(key("LASTHELP"), "#Scintilla");
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(X11HelpTest, TwoRequestsBeforeAPollLeaveTheLater) {
    startViewerByRequest();
    // Written straight to the file, without the launcher. The file has one LASTHELP, so the second
    // request replaces the first. If a poll falls between the two, the second sets LASTTIME to 50
    // again and is taken at the next poll.
    help::recordRequest(folder.path(), "#Image", "orvel");
    help::recordRequest(folder.path(), "#Table", "orvel");
    // Which request wins is the point here, not how fast it is taken.
    EXPECT_TRUE(waitUntil([&] { return key("LASTTIME") == "999"; }, 5s));
    EXPECT_EQ(key("LASTHELP"), "#Table");
}

TEST_F(X11HelpTest, QuitMarkWrittenByHandEndsTheViewerWithItsGeometry) {
    const qint64 pid = startViewerByRequest();
    const uint32_t id = handle();
    ASSERT_TRUE(waitUntil([&] { return x.viewable(id); }, 10s));
    x.place(id, 150, 120, 640, 480);
    // Gives the viewer time to learn of its new place and size before the quit mark makes it store
    // them.
    QTest::qWait(300);
    setKeys({{"LASTTIME", "666"}});
    // 666 is the request to quit and 000 the viewer's answer. By then it has also cleared the
    // topic and the handle and stored the geometry, so the checks below need no waits of their
    // own.
    ASSERT_TRUE(waitUntil([&] { return key("LASTTIME") == "000"; }, testsupport::generousBound(viewerPoll)));
    EXPECT_EQ(key("LASTHELP"), "");
    EXPECT_EQ(key("HANDLE"), "0");
    EXPECT_EQ(key("WinX") + "," + key("WinY") + "," + key("WinW") + "," + key("WinH"), "150,120,640,480");
    EXPECT_TRUE(viewerEnds(pid, 10s));

    // The next request starts a new viewer at the stored place.
    dispatch(framework::cmd::HelpToolbar);
    // The old viewer left 000 and a HANDLE of 0, so 999 with a non-zero handle can come only from
    // the new one.
    ASSERT_TRUE(waitUntil([&] { return key("LASTTIME") == "999" && handle() != 0; }, 30s));
    EXPECT_NE(launcher().startedViewer(), pid);
    ASSERT_TRUE(waitUntil([&] { return x.viewable(handle()); }, 10s));
    EXPECT_EQ(x.geometry(handle()), QRect(150, 120, 640, 480));
}

TEST_F(X11HelpTest, EditorEndWithoutAViewerWritesTheQuitMarkAndAViewerStartedLaterRuns) {
    // The shutdown comes before any viewer exists, so the mark 666 stays in the file for the
    // viewer started below to find.
    orvel->shutdown();
    EXPECT_EQ(key("LASTTIME"), "666");
    qint64 pid = 0;
    ASSERT_TRUE(QProcess::startDetached(QString::fromStdString(programFile("pathlet")), {},
                                        QString::fromStdString(folder.path()), &pid));
    // The launcher knows nothing of this process, so its pid is noted here for TearDown to kill.
    byHand_.push_back(pid);
    ASSERT_TRUE(waitUntil([&] { return key("LASTTIME") == "999" && handle() != 0; }, 30s));
    // A viewer that still went by the old quit mark would end at its next poll
    // instead of taking a request.
    help::recordRequest(folder.path(), "#Image", "orvel");
    EXPECT_TRUE(waitUntil([&] { return key("LASTTIME") == "999"; }, testsupport::generousBound(viewerPoll)))
        << "the viewer overwrote the old quit mark and runs on";
    EXPECT_EQ(key("LASTHELP"), "#Image");
    EXPECT_TRUE(processRunning(pid));
}

TEST_F(X11HelpTest, EditorEndTellsARunningViewerToQuit) {
    const qint64 pid = startViewerByRequest();
    orvel->shutdown();
    // Shutdown writes 666 and the viewer replaces it with 000 at its next poll. The handle goes to
    // 0 at the end of a viewer, so a later request does not aim at a dead window.
    ASSERT_TRUE(waitUntil([&] { return key("LASTTIME") == "000"; }, testsupport::generousBound(viewerPoll)))
        << key("LASTTIME");
    EXPECT_EQ(key("HANDLE"), "0");
    EXPECT_TRUE(viewerEnds(pid, 10s));
}

TEST_F(X11HelpTest, AWindowThatIsNotTheViewersIsNeverTouched) {
    // This window has the viewer's class but is gone, while the next one exists with another
    // class. Each therefore fails a different part of the check on HANDLE.
    const xcb_window_t gone = x.makeWindow("pathlet", "Pathlet", 10, 10);
    x.destroy(gone);
    const xcb_window_t foreign = x.makeWindow("xterm", "XTerm", 60, 60);
    const xcb_window_t top = x.makeWindow("top", "Top", 70, 70);
    // The foreign window now lies below another that has the focus, so raising or focusing it by
    // mistake would show.
    x.raiseAndFocus(top);
    const struct {
        const char* name;
        xcb_window_t id;
    } rows[] = {{"another program's window", foreign}, {"a window that has gone", gone}};
    for (const auto& r : rows) {
        setKeys({{"HANDLE", std::to_string(r.id)}});
        // Measured anew in each round. Places count from the bottom, so a viewer window opening on
        // top does not shift this number.
        const int below = x.stackPlace(foreign);
        dispatch(framework::cmd::HelpHtml);
        EXPECT_EQ(x.focus(), top) << r.name;
        EXPECT_EQ(x.stackPlace(foreign), below) << r.name;
        const qint64 pid = launcher().startedViewer();
        EXPECT_GT(pid, 0) << r.name << ": a new viewer is started instead";
        // HANDLE already holds the id set above, so only a different non-zero value shows that the
        // new viewer has registered itself.
        ASSERT_TRUE(waitUntil([&] { return key("LASTTIME") == "999" && handle() != 0 && handle() != r.id; }, 30s));
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        ASSERT_TRUE(viewerEnds(pid, 10s));
    }
    // At the end the foreign window is not minimised either.
    setKeys({{"HANDLE", std::to_string(foreign)}});
    orvel->shutdown();
    // Minimising would unmap the window, so being viewable shows that the editor's end left it
    // alone.
    EXPECT_TRUE(x.viewable(foreign));
    EXPECT_EQ(key("LASTTIME"), "666");
}

TEST_F(X11HelpTest, WithAWindowManagerTheViewerIsActivatedAndMinimised) {
    if (!haveOpenbox()) GTEST_SKIP() << "openbox is not installed";
    ASSERT_TRUE(startWindowManager());

    // The window requests on windows of known classes.
    const xcb_window_t probe = x.makeWindow("pathlet", "Pathlet", 300, 300);
    ASSERT_TRUE(waitUntil([&] { return x.viewable(probe); }, 5s));
    const help::ViewerWindows windows;
    ASSERT_TRUE(windows.isViewerWindow(probe));
    windows.minimise(probe);
    // WM_STATE has a type of the same name, so the atom is passed as both name and type. Its first
    // value is 3 for an iconic window.
    EXPECT_TRUE(waitUntil([&] { return x.cardinal(probe, "WM_STATE", x.atom("WM_STATE")) == 3; }, 5s))
        << "iconic after WM_CHANGE_STATE";
    windows.bringToFront(probe);
    // The window manager updates this root property in its own time after the request, so it is
    // polled instead of read once.
    EXPECT_TRUE(waitUntil([&] { return x.cardinal(x.root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW) == probe; }, 5s));

    // The whole exchange: re-targeting activates the viewer; the editor's end minimises it and it quits.
    const qint64 pid = startViewerByRequest();
    const uint32_t id = handle();
    ASSERT_TRUE(waitUntil([&] { return x.viewable(id); }, 10s));
    const xcb_window_t other = x.makeWindow("other", "Other", 40, 40);
    // Takes the activation away from the viewer, so that the dictionary request has something to
    // change. bringToFront acts on a window of another class too, which leaves the class check to
    // isViewerWindow and its callers.
    windows.bringToFront(other);
    ASSERT_TRUE(waitUntil([&] { return x.cardinal(x.root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW) == other; }, 5s));
    launcher().foregroundPause = 0ms;
    dispatch(framework::cmd::HelpDictionary);
    EXPECT_TRUE(waitUntil([&] { return x.cardinal(x.root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW) == id; }, 5s));
    EXPECT_TRUE(waitUntil([&] { return key("LASTTIME") == "999" && key("LASTHELP") == "#dictionary"; },
                          testsupport::generousBound(viewerPoll)));

    orvel->shutdown();
    // The quit mark still has to be taken at a poll, so the viewer must go on reading the file
    // while its window is minimised.
    ASSERT_TRUE(waitUntil([&] { return key("LASTTIME") == "000"; }, testsupport::generousBound(viewerPoll)));
    EXPECT_TRUE(viewerEnds(pid, 10s));

    // Whatever a minimised window reported, the next viewer opens as a normal window on screen.
    ASSERT_TRUE(startOrvel());
    dispatch(framework::cmd::HelpContentsTopic);
    ASSERT_TRUE(waitUntil([&] { return key("LASTTIME") == "999" && handle() != 0; }, 30s));
    const uint32_t next = handle();
    ASSERT_TRUE(waitUntil([&] { return x.viewable(next); }, 10s));
    const QRect g = x.geometry(next);
    // The window manager has a say in the final place, so the test sets bounds instead of exact
    // numbers: the corner within 1280 by 1024 and a size of at least 200 by 120. A place stored
    // from a minimised window must not carry the new one off the screen.
    EXPECT_TRUE(QRect(0, 0, 1280, 1024).contains(g.topLeft())) << g.x() << "," << g.y();
    EXPECT_GE(g.width(), 200);
    EXPECT_GE(g.height(), 120);
}

}  // namespace help
