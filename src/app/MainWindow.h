// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: menu bar, shortcuts, toolbar and the MDI area of document windows.
#pragma once

#include <QMainWindow>
#include <functional>
#include <map>

#include "documents/RecentFiles.h"
#include "framework/CommandTable.h"
#include "framework/ModalLoops.h"
#include "framework/Pictures.h"
#include "framework/Settings.h"

class QAction;
class QMdiArea;
class QMenu;
class QToolBar;

namespace app {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int windowNumber = 2;
    static constexpr int mdiAreaControl = 34;

    // Menus, shortcuts and toolbar dispatch through `commands`; `closeAll`
    // closes every child window (asking first) and tells whether all closed.
    MainWindow(framework::CommandTable& commands, const framework::ModalLoops& loops,
               const framework::Settings& settings, const framework::Pictures& pictures,
               std::function<bool()> closeAll);

    QMdiArea* mdiArea() const { return area_; }
    QAction* action(int id) const;
    // Captions "n - entry" of the ten recent-file items.
    void updateRecentCaptions(const documents::RecentFiles& recent);
    // Opens at the stored geometry, with the placement rules applied.
    void placeFromSettings();
    // Writes the current position and inner size to group "Window" in one write.
    void saveWindowGeometry() const;
    // Exit: closes every document (asking first); ends the program when all closed.
    void exitCommand();

signals:
    // Every document has closed on Exit or the close box: the event loop should end.
    void quitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildShortcuts();
    void buildToolbar(const framework::Pictures& pictures);
    void fillWindowList();
    void quitSoon();

    framework::CommandTable& commands_;
    const framework::ModalLoops& loops_;
    const framework::Settings& settings_;
    std::function<bool()> closeAll_;
    QMdiArea* area_;
    QToolBar* toolbar_ = nullptr;
    QMenu* windowsMenu_ = nullptr;
    std::map<int, QAction*> actions_;
    std::vector<QAction*> windowListActions_;
    bool quitting_ = false;
};

}  // namespace app
