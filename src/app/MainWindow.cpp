// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the main window from the menu, shortcut and toolbar tables and handles its close box.
#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

#include "app/StartupSettings.h"
#include "common/IniFile.h"
#include "common/QtText.h"
#include "documents/RecentFiles.h"
#include "framework/CommandTable.h"
#include "framework/MenuLayout.h"
#include "framework/ModalLoops.h"
#include "framework/Pictures.h"
#include "framework/Settings.h"
#include "framework/SettingsKeys.h"

namespace app {

MainWindow::MainWindow(framework::CommandTable& commands, const framework::ModalLoops& loops,
                       const framework::Settings& settings, const framework::Pictures& pictures,
                       std::function<bool()> closeAll)
    : commands_(commands), loops_(loops), settings_(settings), closeAll_(std::move(closeAll)) {
    setObjectName("mainWindow");
    setWindowTitle("Orvel");
    setWindowIcon(framework::Pictures::programIcon());

    buildMenus();
    // The menus show the check marks the command table keeps.
    connect(&commands_, &framework::CommandTable::checkedChanged, this, [this](int id, bool on) {
        if (QAction* a = action(id)) a->setChecked(on);
    });
    for (const auto& [id, a] : actions_)
        if (a->isCheckable()) a->setChecked(commands_.isChecked(id));
    buildShortcuts();
    buildToolbar(pictures);

    area_ = new QMdiArea(this);
    area_->setObjectName("mdiArea");
    area_->setFrameShape(QFrame::StyledPanel);
    area_->setFrameShadow(QFrame::Sunken);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(area_);
}

// Null for an id that has no menu item, so callers must check unless the menu table guarantees the
// item.
QAction* MainWindow::action(int id) const {
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void MainWindow::buildMenus() {
    std::vector<QMenu*> stack;
    for (const framework::MenuEntry& e : framework::menuTable()) {
        switch (e.kind) {
        case framework::MenuEntryKind::Menu: {
            QMenu* m = stack.empty() ? menuBar()->addMenu(e.caption) : stack.back()->addMenu(e.caption);
            m->setObjectName(QString("menu") + QString(e.caption).remove(' '));
            stack.push_back(m);
            break;
        }
        case framework::MenuEntryKind::EndMenu:
            if (stack.size() == 1 && stack.back()->title() == "Windows") windowsMenu_ = stack.back();
            stack.pop_back();
            break;
        case framework::MenuEntryKind::Separator:
            stack.back()->addSeparator();
            break;
        case framework::MenuEntryKind::Item:
        case framework::MenuEntryKind::CheckItem: {
            QAction* a = stack.back()->addAction(e.caption);
            a->setObjectName(QString("command%1").arg(e.id));
            a->setCheckable(e.kind == framework::MenuEntryKind::CheckItem);
            const int id = e.id;
            // Check marks follow the program's state, which the handler sets.
            connect(a, &QAction::triggered, this, [this, a, id] {
                if (a->isCheckable()) a->setChecked(commands_.isChecked(id));
                commands_.dispatch(id);
            });
            actions_[id] = a;
            break;
        }
        case framework::MenuEntryKind::RecentItems:
            for (int n = 1; n <= documents::RecentFiles::count; ++n) {
                const int id = framework::cmd::recentCommandOf(n);
                QAction* a = stack.back()->addAction(QString());
                a->setObjectName(QString("command%1").arg(id));
                connect(a, &QAction::triggered, this, [this, id] { commands_.dispatch(id); });
                actions_[id] = a;
            }
            break;
        }
    }
    connect(windowsMenu_, &QMenu::aboutToShow, this, &MainWindow::fillWindowList);
}

void MainWindow::updateRecentCaptions(const documents::RecentFiles& recent) {
    for (int n = 1; n <= documents::RecentFiles::count; ++n) {
        // An ampersand in a path must show as itself, not as a mnemonic.
        QString caption = common::qttext::toQString(recent.caption(n));
        caption.replace('&', "&&");
        action(framework::cmd::recentCommandOf(n))->setText(caption);
    }
}

void MainWindow::fillWindowList() {
    for (QAction* a : windowListActions_) {
        windowsMenu_->removeAction(a);
        a->deleteLater();
    }
    windowListActions_.clear();
    const auto list = area_->subWindowList();
    if (list.isEmpty()) return;
    windowListActions_.push_back(windowsMenu_->addSeparator());
    int n = 0;
    for (QMdiSubWindow* sub : list) {
        QString caption = sub->windowTitle();
        caption.replace('&', "&&");
        QAction* a = windowsMenu_->addAction(QString("%1 %2").arg(++n).arg(caption));
        a->setObjectName(QString("command%1").arg(framework::firstWindowListId + n - 1));
        a->setCheckable(true);
        a->setChecked(sub == area_->currentSubWindow());
        QPointer<QMdiSubWindow> target(sub);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target) area_->setActiveSubWindow(target);
        });
        windowListActions_.push_back(a);
    }
}

void MainWindow::buildShortcuts() {
    for (const framework::ShortcutEntry& s : framework::shortcutTable()) {
        auto* sc = new QShortcut(QKeySequence(QKeyCombination::fromCombined(s.qtKey)), this);
        sc->setObjectName(QString("shortcut%1").arg(s.id));
        sc->setContext(Qt::WindowShortcut);
        const int id = s.id;
        connect(sc, &QShortcut::activated, this, [this, id] { commands_.dispatch(id); });
    }
}

void MainWindow::buildToolbar(const framework::Pictures& pictures) {
    toolbar_ = addToolBar("Toolbar");
    toolbar_->setObjectName("toolBar");
    toolbar_->setMovable(false);
    toolbar_->setIconSize(QSize(24, 24));
    // The toolkit's button for the tools that do not fit has no name of its own.
    if (auto* more = toolbar_->findChild<QToolButton*>("qt_toolbar_ext_button"))
        more->setAccessibleName(tr("More tools"));
    int button = 0;
    for (const framework::ToolbarEntry& e : framework::toolbarTable()) {
        if (e.picture == framework::ToolbarPicture::Separator) {
            toolbar_->addSeparator();
            continue;
        }
        QAction* a = toolbar_->addAction(pictures.toolbarIcon(e), e.tooltip);
        a->setToolTip(e.tooltip);
        a->setObjectName(QString("toolButton%1").arg(++button));
        const int id = e.id;
        connect(a, &QAction::triggered, this, [this, id] { commands_.dispatch(id); });
    }
}

void MainWindow::placeFromSettings() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect display = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QRect avail = screen ? screen->availableGeometry() : display;
    const settings::Placement p = settings::placeMainWindow(settings_.storedGeometry, display.width(), display.height(),
                                                            avail.width(), avail.height());
    if (p.centred) {
        setGeometry(avail.x() + (avail.width() - p.width) / 2, avail.y() + (avail.height() - p.height) / 2, p.width,
                    p.height);
    } else {
        // The stored values are the inner geometry, so they go back in unchanged.
        setGeometry(p.x, p.y, p.width, p.height);
    }
}

void MainWindow::saveWindowGeometry() const {
    const QRect g = (isMinimized() || isMaximized() || isFullScreen()) ? normalGeometry() : geometry();
    namespace keys = framework::settingskeys;
    common::ini::writeIniValues(settings_.settingsFile, keys::windowGroup,
                                {{keys::windowX, std::to_string(g.x())},
                                 {keys::windowY, std::to_string(g.y())},
                                 {keys::windowWidth, std::to_string(g.width())},
                                 {keys::windowHeight, std::to_string(g.height())}});
}

void MainWindow::exitCommand() {
    if (closeAll_())
        quitSoon();
    else
        saveWindowGeometry();
}

void MainWindow::quitSoon() {
    // The quit happens after the handler that asked for it has returned.
    quitting_ = true;
    // quitting_ must be set before this signal, because a listener may close the window at once
    // and closeEvent accepts only when the flag is on.
    emit quitRequested();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (quitting_) {
        event->accept();
        return;
    }
    event->ignore();
    if (loops_.running()) return;
    if (closeAll_())
        quitSoon();
    else
        saveWindowGeometry();
}

}  // namespace app
