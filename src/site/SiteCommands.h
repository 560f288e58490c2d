// SPDX-License-Identifier: GPL-3.0-or-later
// The Site menu's commands: Check Site, Check Page and Publish Changed Files, with the one results window they share.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <string>

#include "documents/Documents.h"
#include "framework/CommandTable.h"
#include "framework/ModalLoops.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "ftp/Ftp.h"
#include "site/SiteCheck.h"
#include "site/SiteReport.h"
#include "windows/ChildWindows.h"

namespace site {

class SiteWindow;

class SiteCommands : public QObject {
    Q_OBJECT
public:
    // Publishing uses the FTP commands' selected account.
    SiteCommands(documents::Documents& documents, windows::ChildWindows& windows, framework::Prompter& prompter,
                 const framework::Settings& settings, framework::ModalLoops& loops, ftp::FtpCommands& ftp);
    ~SiteCommands() override;
    void registerCommands(framework::CommandTable& table);

    // Check Site: the folder chooser, starting at startFolder(); then the check.
    void checkSiteCommand(int active);
    // Where the folder chooser starts: the site folder checked last when the
    // active document (or the preview's) lies in it, otherwise that document's
    // folder; without one, the site folder checked last, or the document folder.
    std::string startFolder(int active) const;
    // Check Page: the document's current text, saved or not (the command takes
    // the active document, or the page of the active preview).
    void checkPage(documents::Document& document);
    // Check Site without the chooser.
    void checkSite(const std::string& folder);
    // Publish Changed Files: the selected FTP account confirmed (or its
    // password asked for), the site folder chosen as for Check Site, then the
    // publish with its own windows.
    void publishCommand(int active);

    // The results window while it is open, and its window number (-1 when closed).
    SiteWindow* window() const;
    int windowNumber() const;
    // The folder the last Check Site checked; Check Page counts links from "/"
    // from it when the page lies below it, and Publish publishes it.
    const std::string& siteFolder() const { return siteFolder_; }
    // Tests give the checks other limits.
    void setCheckOptions(const CheckOptions& options) { options_ = options; }

private:
    SiteWindow& showWindow(const std::string& title);
    void checkAgain();
    void open(const SiteProblem& problem);

    documents::Documents& documents_;
    windows::ChildWindows& windows_;
    framework::Prompter& prompter_;
    const framework::Settings& settings_;
    framework::ModalLoops& loops_;
    ftp::FtpCommands& ftp_;
    CheckOptions options_;
    QPointer<SiteWindow> window_;
    int number_ = -1;
    std::string siteFolder_;
    // What the window shows: a site (no page), or a page and its document.
    std::string checkedFolder_;
    std::string checkedPage_;
    QPointer<documents::Document> checkedDocument_;
    QMetaObject::Connection closing_;
};

std::unique_ptr<SiteCommands> installSite(framework::CommandTable& table, documents::Documents& documents,
                                          windows::ChildWindows& windows, framework::Prompter& prompter,
                                          const framework::Settings& settings, framework::ModalLoops& loops,
                                          ftp::FtpCommands& ftp);

}  // namespace site
