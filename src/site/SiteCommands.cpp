// SPDX-License-Identifier: GPL-3.0-or-later
// Check Site and Check Page from the menu to the results window, and opening a listed page at its line.
#include "site/SiteCommands.h"

#include <QMdiSubWindow>
#include <algorithm>

#include "common/PathParts.h"
#include "common/SafeFile.h"
#include "documents/Document.h"
#include "documents/Documents.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "ftp/Ftp.h"
#include "site/PublishWindow.h"
#include "site/SiteWindow.h"
#include "site/SiteWindowTexts.h"
#include "windows/ChildWindows.h"

namespace site {

namespace {

namespace texts = windowtexts;

// A folder as the check takes it: no "/" at the end, except for "/" itself.
std::string withoutSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool below(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    if (folder == "/") return path.size() > 1 && path[0] == '/';
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

std::string joined(const std::string& folder, const std::string& file) {
    if (file == ".") return folder;
    return folder == "/" ? "/" + file : folder + "/" + file;
}

}  // namespace

SiteCommands::SiteCommands(documents::Documents& documents, windows::ChildWindows& windows,
                           framework::Prompter& prompter, const framework::Settings& settings,
                           framework::ModalLoops& loops, ftp::FtpCommands& ftp)
    : documents_(documents), windows_(windows), prompter_(prompter), settings_(settings), loops_(loops), ftp_(ftp) {}

SiteCommands::~SiteCommands() = default;

void SiteCommands::registerCommands(framework::CommandTable& table) {
    table.add(framework::cmd::CheckSite, framework::Needs::Nothing, [this](int active) { checkSiteCommand(active); });
    // On a preview, its page is checked.
    table.add(framework::cmd::CheckPage, framework::Needs::Nothing, [this](int active) {
        documents::Document* d = documents_.find(active);
        if (const windows::ChildWindows::Preview* p = d ? nullptr : windows_.preview(active)) d = windows_.sourceOf(*p);
        if (d) checkPage(*d);
    });
    table.add(framework::cmd::PublishChangedFiles, framework::Needs::Nothing,
              [this](int active) { publishCommand(active); });
}

SiteWindow* SiteCommands::window() const { return windowNumber() >= 0 ? window_.data() : nullptr; }

int SiteCommands::windowNumber() const {
    // A window closed by its close box or Close All is gone from the child windows first.
    return window_ && windows_.isToolWindow(number_) ? number_ : -1;
}

SiteWindow& SiteCommands::showWindow(const std::string& title) {
    if (SiteWindow* w = window()) {
        windows_.setTitle(number_, title);
        windows_.activate(number_);
        w->setFocus();
        return *w;
    }
    auto* w = new SiteWindow(options_);
    connect(w, &SiteWindow::openAsked, this, &SiteCommands::open);
    connect(w, &SiteWindow::againAsked, this, &SiteCommands::checkAgain);
    window_ = w;
    number_ = windows_.addToolWindow(w, title);
    return *w;
}

std::string SiteCommands::startFolder(int active) const {
    std::string name;
    if (const documents::Document* d = documents_.find(active)) {
        if (!d->needsName()) name = d->fileName();
    } else if (const windows::ChildWindows::Preview* p = windows_.preview(active)) {
        name = p->fileName;
    }
    // A page of the site checked last starts at that site's folder, not at
    // the page's own folder below it.
    if (!name.empty()) return below(name, siteFolder_) ? siteFolder_ : withoutSlash(common::paths::folderPart(name));
    if (!siteFolder_.empty()) return siteFolder_;
    return withoutSlash(settings_.documentFolder);
}

void SiteCommands::checkSiteCommand(int active) {
    const std::string chosen = prompter_.folder(texts::chooseFolder, startFolder(active));
    if (chosen.empty()) return;
    checkSite(chosen);
}

void SiteCommands::checkSite(const std::string& folder) {
    disconnect(closing_);
    siteFolder_ = withoutSlash(folder);
    checkedFolder_ = siteFolder_;
    checkedPage_.clear();
    checkedDocument_ = nullptr;
    SiteWindow& w = showWindow(texts::siteTitle(siteFolder_));
    w.setAgainAvailable(true);
    w.startSite(siteFolder_);
}

void SiteCommands::checkPage(documents::Document& document) {
    const std::string& page = document.fileName();
    // Links from "/" count from the site last checked when the page is part
    // of it, otherwise from the page's own folder.
    checkedFolder_ = below(page, siteFolder_) ? siteFolder_ : withoutSlash(common::paths::folderPart(page));
    checkedPage_ = page;
    checkedDocument_ = &document;
    SiteWindow& w = showWindow(texts::pageTitle(page));
    w.setAgainAvailable(true);
    // Once the document has gone there is nothing of it to check again.
    disconnect(closing_);
    closing_ = connect(&document, &documents::Document::closing, this, [this] {
        if (SiteWindow* shown = window()) shown->setAgainAvailable(false);
    });
    w.startPage(checkedFolder_, page, document.text());
}

void SiteCommands::publishCommand(int active) {
    // The account first, as Transfer Files asks: without one there is nothing to choose a folder for.
    if (!ftp_.settleAccount()) return;
    const std::string chosen = prompter_.folder(texts::chooseFolder, startFolder(active));
    if (chosen.empty()) return;
    siteFolder_ = withoutSlash(chosen);
    // A copy: the account may change while the publish's windows are open.
    const ftp::SelectedAccount account = ftp_.selected();
    publishChangedFiles(PublishServices{settings_, prompter_, loops_}, account, siteFolder_);
}

void SiteCommands::checkAgain() {
    if (checkedPage_.empty()) {
        if (!checkedFolder_.empty()) checkSite(checkedFolder_);
        return;
    }
    if (checkedDocument_) checkPage(*checkedDocument_);
}

void SiteCommands::open(const SiteProblem& problem) {
    const SiteWindow* w = window();
    if (!w || !w->report()) return;
    const std::string path = joined(w->report()->folder, problem.file);
    documents::Document* d = nullptr;
    // Check Page's lines are lines of the document's text as it was checked.
    if (!checkedPage_.empty() && checkedDocument_ && path == checkedPage_) d = checkedDocument_;
    if (!d) d = documents_.findFile(path);
    if (!d) {
        // A folder, a link loop or a device has no page to show: its line says why.
        if (!common::safefile::regularFileSize(path)) return;
        d = documents_.openDocument(path);
        if (!d) return;  // told
    }
    windows_.activate(d->window());
    if (problem.line > 0 && d->lineCount() > 0) {
        const documents::Document::Position line =
            std::min<documents::Document::Position>(problem.line - 1, d->lineCount() - 1);
        d->goTo(d->lineStart(line));
    }
    d->control().setFocus();
}

std::unique_ptr<SiteCommands> installSite(framework::CommandTable& table, documents::Documents& documents,
                                          windows::ChildWindows& windows, framework::Prompter& prompter,
                                          const framework::Settings& settings, framework::ModalLoops& loops,
                                          ftp::FtpCommands& ftp) {
    auto commands = std::make_unique<SiteCommands>(documents, windows, prompter, settings, loops, ftp);
    commands->registerCommands(table);
    return commands;
}

}  // namespace site
