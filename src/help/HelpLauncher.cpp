// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's help request: write it, then re-target a running viewer or start one.
#include "help/HelpLauncher.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include "common/QtText.h"
#include "framework/Prompter.h"
#include "help/HelpExchange.h"
#include "help/ViewerWindows.h"

namespace help {

namespace {

using common::qttext::toFileName;

}  // namespace

HelpLauncher::HelpLauncher(std::string folder, std::string settingsFolder, std::string programName,
                           framework::Prompter* prompter)
    : folder_(std::move(folder)),
      settingsFolder_(std::move(settingsFolder)),
      programName_(std::move(programName)),
      viewerProgram_(viewerProgram),
      prompter_(prompter) {}

void HelpLauncher::showTopic(const std::string& topic) {
    // The request is written before any window is looked for, so it is already in the file whether
    // a running viewer polls for it or a new one starts. The same pass yields the handle tested
    // below.
    const RequestFound found = recordRequest(settingsFolder_, topic, programName_);
    {
        // This block ends the lifetime of windows, and with it any X connection it opened itself,
        // before a new viewer is started.
        const ViewerWindows windows;
        if (windows.isViewerWindow(found.handle)) {
            windows.bringToFront(found.handle);
            // The editor does nothing else meanwhile, as the viewer takes the request.
            QThread::msleep(static_cast<unsigned long>(foregroundPause.count()));
            return;
        }
    }
    qint64 pid = 0;
    // A detached viewer keeps running when the editor ends. Its working directory is the program
    // folder.
    if (QProcess::startDetached(toFileName(viewerPath()), {}, toFileName(folder_), &pid)) {
        startedViewer_ = pid;
        return;
    }
    // Without a prompter the failure passes silently.
    if (prompter_)
        prompter_->message(found.title, "Can't find help file\n" + viewerPath(), framework::MessageIcon::Error,
                           framework::MessageButtons::Ok);
}

// The quit mark is written even when no X display can be reached. A handle of 0, or one that now
// names another program's window, leaves the windows untouched.
void HelpLauncher::release() {
    const std::uint32_t handle = recordQuit(settingsFolder_);
    const ViewerWindows windows;
    if (windows.isViewerWindow(handle)) windows.minimise(handle);
}

}  // namespace help
