// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer program: start, polling "Pathlet.ini", requests, the Help menu and the end.
#pragma once

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/BrowserView.h"
#include "viewer/ViewerRules.h"

namespace viewer {

// The browser module beside the program, and the function it exports.
inline constexpr const char* browserModuleName = "pathlet-browser.so";
inline constexpr const char* createBrowserViewSymbol = "pathletCreateBrowserView";

class ViewerPrompts;
class ViewerWindow;

struct ViewerOptions {
    // The folder of the viewer's program file, ending with "/"; "Pathlet.ini" and the help file lie there
    // unless the two folders below say otherwise (an installed copy).
    std::string programFolder;
    // The browser module to load.
    std::string browserModule;
    // The maker's web site; empty: the help file's contact section.
    std::string makerAddress;
    // The longest time between two polls of the file.
    int pollIntervalMs = 1000;
    // Where "Pathlet.ini" lies, and where the help file does; empty: the program folder.
    std::string settingsFolder;
    std::string dataFolder;
};

class Viewer : public QObject {
    Q_OBJECT
public:
    enum class StartResult { Running, NoHelpFile, NoBrowser, NoWindow };

    Viewer(ViewerOptions options, ViewerPrompts& prompts);
    ~Viewer() override;

    // Reads the file, opens the window on the help address at the topic, writes
    // LASTTIME "999" and HANDLE. Anything but Running: the viewer has ended
    // (the file untouched, except that a window that could not be opened
    // leaves the closing marks).
    StartResult start();

    // One look at the file: takes a request or ends on the quit mark.
    void poll();
    // Writes the closing values and geometry, closes the window and emits finished.
    void end();
    bool ended() const { return ended_; }

    std::string settingsFile() const {
        return (options_.settingsFolder.empty() ? options_.programFolder : options_.settingsFolder) +
               common::pathletini::fileName;
    }
    // The file URL of the help file.
    QUrl helpAddress() const { return helpAddress_; }
    // The help address followed directly by a topic.
    QUrl topicAddress(const std::string& topic) const;
    const std::string& currentTopic() const { return topic_; }
    ViewerWindow* window() const { return window_.get(); }
    common::browser::BrowserView* browser() const { return browser_.get(); }
    // Every address the viewer sent the browser view to, oldest first.
    const std::vector<QUrl>& shownAddresses() const { return shown_; }
    // The geometry that the end would store now.
    WindowGeometry currentGeometry() const;

    static const char* aboutText();

signals:
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(const QUrl& address);
    void connectWindow();
    void schedulePoll();
    void writeClosingMarks();
    // One locked rewrite of the file with the keys plan picks for what it finds there.
    void rewrite(const std::function<std::vector<common::ini::KeyValue>(const common::pathletini::PathletIni&)>& plan);

    ViewerOptions options_;
    ViewerPrompts& prompts_;
    StartSettings settings_;
    QUrl helpAddress_;
    QUrl makerAddress_;
    std::string topic_;
    std::unique_ptr<ViewerWindow> window_;
    std::unique_ptr<common::browser::BrowserView> browser_;  // its widget belongs to the window
    QTimer pollTimer_;
    bool pollQueued_ = false;
    bool ended_ = false;
    std::vector<QUrl> shown_;
    std::optional<UnstoredWrite> unstored_;
};

}  // namespace viewer
