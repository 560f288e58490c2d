// SPDX-License-Identifier: GPL-3.0-or-later
// The Site menu's commands: Check Site, Check Page and Publish Changed Files, with the one results window they share.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <string>

#include "site/SiteCheck.h"
#include "site/SiteReport.h"

class ChildWindows;
class CommandTable;
class Document;
class Documents;
class ModalLoops;
class Prompter;
struct Settings;

namespace ftp {
class FtpCommands;
}

namespace site {

class SiteWindow;

class SiteCommands : public QObject {
    Q_OBJECT
public:
    // Publishing uses the FTP commands' selected account.
    SiteCommands(Documents& documents, ChildWindows& windows, Prompter& prompter, const Settings& settings,
                 ModalLoops& loops, ftp::FtpCommands& ftp);
    ~SiteCommands() override;
    void registerCommands(CommandTable& table);

    // Check Site: the folder chooser, starting at startFolder(); then the check.
    void checkSiteCommand(int active);
    // Where the folder chooser starts: the site folder checked last when the
    // active document (or the preview's) lies in it, otherwise that document's
    // folder; without one, the site folder checked last, or the document folder.
    std::string startFolder(int active) const;
    // Check Page: the document's current text, saved or not (the command takes
    // the active document, or the page of the active preview).
    void checkPage(Document& document);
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

    Documents& documents_;
    ChildWindows& windows_;
    Prompter& prompter_;
    const Settings& settings_;
    ModalLoops& loops_;
    ftp::FtpCommands& ftp_;
    CheckOptions options_;
    QPointer<SiteWindow> window_;
    int number_ = -1;
    std::string siteFolder_;
    // What the window shows: a site (no page), or a page and its document.
    std::string checkedFolder_;
    std::string checkedPage_;
    QPointer<Document> checkedDocument_;
    QMetaObject::Connection closing_;
};

std::unique_ptr<SiteCommands> installSite(CommandTable& table, Documents& documents, ChildWindows& windows,
                                          Prompter& prompter, const Settings& settings, ModalLoops& loops,
                                          ftp::FtpCommands& ftp);

}  // namespace site
